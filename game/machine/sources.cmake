list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/camera_follow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloth_detector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/obstacles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/props.cpp
  ${CMAKE_CURRENT_LIST_DIR}/washing_machine_controller.cpp)
