# What `cmake --install` puts under the prefix: the game, its libraries, its content, the files a
# desktop needs to list it, and the engine as a CMake package (find_package(washer_engine)).
include(CMakePackageConfigHelpers)

set(WASHER_APP_ID org.washer.Washer)
# The day this version was released, for the AppStream metadata (kept here, not taken from the
# clock, so two builds of one version are alike).
set(WASHER_RELEASE_DATE 2027-01-05)

# The engine's libraries, exported; the rest are the game's own and have no development files.
set(_engine_targets)
foreach(dir IN LISTS WASHER_ENGINE_DIRS)
  string(REPLACE "/" "_" target ${dir})
  if(TARGET ${target})
    list(APPEND _engine_targets ${target})
  endif()
endforeach()
set(_game_targets washer_app)
foreach(target framework framework_data framework_util framework_pools framework_haptics
    framework_audio washer_game)
  if(TARGET ${target})
    list(APPEND _game_targets ${target})
  endif()
endforeach()

install(TARGETS ${_engine_targets} EXPORT washer_engine_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/washer)
install(TARGETS ${_game_targets}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP)
install(TARGETS washer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/washer/engine
  COMPONENT development FILES_MATCHING PATTERN "*.h")

install(EXPORT washer_engine_targets NAMESPACE washer:: FILE washer_engineTargets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/washer_engine COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/washer_engineConfig.cmake.in
  ${PROJECT_BINARY_DIR}/washer_engineConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/washer_engine)
# Before 1.0 a minor version may change what the engine's headers declare.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/washer_engineConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/washer_engineConfig.cmake
  ${PROJECT_BINARY_DIR}/washer_engineConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/washer_engine COMPONENT development)

# The content, with the licences of what in it is not ours.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/washer
  COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/assets/LICENSES.md
  ${PROJECT_SOURCE_DIR}/assets/fonts/OFL.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${_packaging}/${WASHER_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
configure_file(${_packaging}/${WASHER_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/${WASHER_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${WASHER_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT runtime)
foreach(size 16 32 48 64 128 256)
  install(FILES ${_packaging}/icons/${size}x${size}/washer.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${WASHER_APP_ID}.png COMPONENT runtime)
endforeach()
install(FILES ${_packaging}/icons/washer.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${WASHER_APP_ID}.svg COMPONENT runtime)

# The manual page is the program's own --help and --version, through help2man.
find_program(WASHER_HELP2MAN help2man)
if(WASHER_HELP2MAN)
  set(_man ${PROJECT_BINARY_DIR}/washer.6)
  add_custom_command(OUTPUT ${_man}
    COMMAND ${WASHER_HELP2MAN} --no-info --section 6 --source "washer ${PROJECT_VERSION}"
      --name "tap to fling a washing machine through the level" --output ${_man} $<TARGET_FILE:washer>
    DEPENDS washer
    COMMENT "Writing the manual page from washer --help")
  add_custom_target(washer_man ALL DEPENDS ${_man})
  install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT runtime)
else()
  message(STATUS "help2man not found: no manual page (scripts/setup.sh installs it)")
endif()

if(WASHER_TESTS)
  add_subdirectory(tests/install)
endif()
