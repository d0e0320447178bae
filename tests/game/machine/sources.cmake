list(APPEND GAME_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/camera_follow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloth_detector_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gem_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/obstacles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prop_templates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/washing_machine_test.cpp)
