list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/analytics_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics_sdk_init.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribution_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribution_tracker.cpp)
