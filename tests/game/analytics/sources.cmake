list(APPEND GAME_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/analytics_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics_sdk_init_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribution_tracker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delivered_boot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progression_events_test.cpp)
