list(APPEND GAME_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/finish_flow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/finish_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multipliers_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stored_win_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/victory_zone_test.cpp)
