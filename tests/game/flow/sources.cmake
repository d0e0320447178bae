list(APPEND GAME_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/course_bounds_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/determinism_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/every_attempt_ends_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_controller_order_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_controller_test.cpp)
