list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lose_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pause_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_appearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_toggle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win_screen.cpp)
