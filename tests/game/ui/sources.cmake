list(APPEND GAME_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pause_control_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_bar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restart_button_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens_test.cpp)
list(APPEND GAME_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ui_controller_test.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/hud_screenshots.cmake)
