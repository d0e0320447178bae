list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/multipliers_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/victory_zone.cpp)
