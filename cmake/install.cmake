# `cmake --install` and the .deb (`cpack -G DEB` in the build folder): both games,
# their read-only data under share/<game>/, desktop entries, icons and AppStream data.
# An installed game finds its data at <program folder>/../share/<game>/ and keeps the
# player's files in $XDG_DATA_HOME/<game>/ (platform/folders.h), so the programs'
# folder must be one level under the prefix.
set(GAME_INSTALL_BINDIR bin CACHE STRING "Folder of the game programs under the prefix: bin or games")
set_property(CACHE GAME_INSTALL_BINDIR PROPERTY STRINGS bin games)
if(NOT GAME_INSTALL_BINDIR MATCHES "^(bin|games)$")
  message(FATAL_ERROR "GAME_INSTALL_BINDIR must be bin or games (the games look for ../share/<game>/)")
endif()

set(GAME_ICON_DIR ${CMAKE_BINARY_DIR}/cmake/icons)
set(GAME_DESKTOP_DIR ${CMAKE_BINARY_DIR}/cmake/desktop)

# ---- The egg game ----------------------------------------------------------------------
if(TARGET zubroll)
  add_custom_command(
    OUTPUT ${GAME_ICON_DIR}/zubroll.stamp
    COMMAND zrart --icons ${GAME_ICON_DIR}/zubroll
    COMMAND ${CMAKE_COMMAND} -E touch ${GAME_ICON_DIR}/zubroll.stamp
    DEPENDS zrart
    COMMENT "Drawing the egg game's desktop icons"
    VERBATIM)
  add_custom_target(zubroll_icons ALL DEPENDS ${GAME_ICON_DIR}/zubroll.stamp)

  install(TARGETS zubroll RUNTIME DESTINATION ${GAME_INSTALL_BINDIR})
  set(share share/zubroll)
  install(DIRECTORY ${ZUBROLL_DIR}/ZRData/ DESTINATION ${share}/ZRData
          FILES_MATCHING PATTERN "*.bmp" PATTERN "*.wav")
  set(files)
  foreach(n RANGE 1 5)
    list(APPEND files ${ZUBROLL_DIR}/ZRSound/ZRBGM${n}.WAV)
  endforeach()
  install(FILES ${files} DESTINATION ${share}/ZRSound)
  # The shipped sets compiled from their text apart from the build folder's, whose
  # EDIT.EGG the player of the build folder may have changed since.
  set(shipped ${CMAKE_BINARY_DIR}/cmake/zubroll-shipped)
  set(files)
  foreach(pair easy:EASY.EGS normal:NORMAL.EGS hard:HARD.EGS classic:CLASSIC.EGG edit:EDIT.EGG)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 text)
    list(GET pair 1 f)
    set(src ${CMAKE_SOURCE_DIR}/zubroll/stages/${text}.stages)
    add_custom_command(
      OUTPUT ${shipped}/${f}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${shipped}
      COMMAND zubroll-stage compile ${src} ${shipped}/${f}
      DEPENDS zubroll-stage ${src}
      VERBATIM)
    list(APPEND files ${shipped}/${f})
  endforeach()
  add_custom_target(zubroll_shipped_stages ALL DEPENDS ${files})
  install(FILES ${files} DESTINATION ${share}/ZRStage)
  # The title's attract replays (the names SetupFolder knows).
  set(files)
  foreach(f EASY01 EASY09 EASY13 EASY16 HARD05 HARD07 NORMAL03 NORMAL14)
    list(APPEND files ${ZUBROLL_DIR}/ZRReplay/${f}.RPY)
  endforeach()
  install(FILES ${files} DESTINATION ${share}/ZRReplay)
endif()

# ---- The space game --------------------------------------------------------------------
if(TARGET kreelor)
  add_custom_command(
    OUTPUT ${GAME_ICON_DIR}/kreelor.stamp
    COMMAND kreelor_art --icons ${GAME_ICON_DIR}/kreelor
    COMMAND ${CMAKE_COMMAND} -E touch ${GAME_ICON_DIR}/kreelor.stamp
    DEPENDS kreelor_art
    COMMENT "Drawing the space game's desktop icons"
    VERBATIM)
  add_custom_target(kreelor_icons ALL DEPENDS ${GAME_ICON_DIR}/kreelor.stamp)
  # The first-start settings and high score, apart from the build folder's, which the
  # player of the build folder has written since.
  set(defaults ${CMAKE_BINARY_DIR}/cmake/kreelor-defaults)
  add_custom_command(
    OUTPUT ${defaults}/kreel.cfg ${defaults}/hiscore.dat
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${defaults}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${defaults}
    COMMAND kreelor_sound --defaults ${defaults}
    DEPENDS kreelor_sound
    COMMENT "Writing the space game's shipped settings and high score"
    VERBATIM)
  add_custom_target(kreelor_shipped_defaults ALL DEPENDS ${defaults}/kreel.cfg ${defaults}/hiscore.dat)

  install(TARGETS kreelor RUNTIME DESTINATION ${GAME_INSTALL_BINDIR})
  set(files ${KREELOR_DIR}/kreel.tlb ${KREELOR_DIR}/kreel.slb ${KREELOR_DIR}/kreel.txt
            ${defaults}/kreel.cfg ${defaults}/hiscore.dat)
  foreach(n RANGE 1 6)
    list(APPEND files ${KREELOR_DIR}/kreel${n}.chr)
  endforeach()
  foreach(m ship1 ship2 ship3 ship4 ship5 ship6 ship7 ship8 ship9 ship10 ship11 ship12 ship13 ship14 ship15
            ship16 ship17 ship18 ship19 ship20 ship21 ship22 ship23 ship24 ship docker turret1 turret2 pickup
            laser1 laser2 laser3 screen)
    list(APPEND files ${KREELOR_DIR}/${m}.3do)
  endforeach()
  install(FILES ${files} DESTINATION share/kreelor)
endif()

# ---- Desktop entries, icons, AppStream data ------------------------------------------
foreach(game zubroll kreelor)
  if(NOT TARGET ${game})
    continue()
  endif()
  install(DIRECTORY ${GAME_ICON_DIR}/${game}/ DESTINATION share/icons/hicolor
          FILES_MATCHING PATTERN "*.png")
  file(GLOB metainfo ${CMAKE_SOURCE_DIR}/${game}/desktop/*.metainfo.xml)
  install(FILES ${metainfo} DESTINATION share/metainfo)
  # Exec names the installed program by its full path, known only at install time
  # (`cmake --install --prefix` and the package's /usr both set it then).
  set(template ${CMAKE_SOURCE_DIR}/${game}/desktop/${game}.desktop.in)
  install(CODE "
    set(exe \"\${CMAKE_INSTALL_PREFIX}/${GAME_INSTALL_BINDIR}/${game}\")
    if(exe MATCHES \" \")
      set(GAME_EXEC \"\\\"\${exe}\\\"\")
    else()
      set(GAME_EXEC \"\${exe}\")
    endif()
    set(GAME_TRYEXEC \"\${exe}\")
    # One file per destination: installs into other prefixes may run at the same time.
    string(MD5 key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(made \"${GAME_DESKTOP_DIR}/\${key}/${game}.desktop\")
    configure_file(\"${template}\" \"\${made}\" @ONLY)
    file(INSTALL \"\${made}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
    file(REMOVE_RECURSE \"${GAME_DESKTOP_DIR}/\${key}\")
    ")
endforeach()

# ---- The package -----------------------------------------------------------------------
# Only the games: the COM libraries are Windows files and are built apart.
set(CPACK_PACKAGE_NAME zubroll-kreelor)
set(CPACK_PACKAGE_VERSION 1.0.4)
set(CPACK_PACKAGE_CONTACT "The Zubroll and kreelor developers <games@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Two arcade games: Zubroll (bat and ball) and kreelor (3D space shooter)")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${CPACK_PACKAGE_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The build keeps its debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)
# The libraries the programs link (SDL2, libpng, FreeType, ...) come from dpkg-shlibdeps;
# the menu font is read from its file at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)

# ---- Test: the installed games as an ordinary user ------------------------------------
if(TARGET zubroll AND TARGET kreelor)
  add_test(NAME installed_games
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/installed_games.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
  set_tests_properties(installed_games PROPERTIES TIMEOUT 600)
  add_test(NAME package_deb COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/package_deb.sh ${CMAKE_CPACK_COMMAND}
                                    ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES TIMEOUT 600)
endif()
