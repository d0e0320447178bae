list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/game_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prefab_keeper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stored_progress.cpp)
