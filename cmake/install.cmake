# Install rules: the game, its data, a launcher and the desktop files.
#
#   bin/lumpeko                        launcher: cd to the data, exec the game
#   libexec/lumpeko/lumpeko            the game itself
#   share/lumpeko/data/                data/ as it is at install time
#   share/applications/ID.desktop      menu entry
#   share/metainfo/ID.metainfo.xml     software-centre description
#   share/icons/hicolor/NxN/apps/ID.png
#   share/man/man6/lumpeko.6
#
# The first three places are cache variables, relative to the prefix, so that
# a distribution can pick its own; Debian's games layout is
#   -DLUMPEKO_INSTALL_BINDIR=games -DLUMPEKO_INSTALL_GAMEDIR=lib/games/lumpeko
#   -DLUMPEKO_INSTALL_DATADIR=share/games/lumpeko
# (strings, not paths: CMake turns a relative path given with -D absolute).
#
# The game reads data/ from its working directory, so the launcher is the
# only thing that knows where the data went. It finds both through paths
# relative to itself: a DESTDIR-staged or moved tree works.
include(GNUInstallDirs)

set(LUMPEKO_APP_ID io.github.lumpeko.Lumpeko)
set(LUMPEKO_ICON_SIZES 16 32 48 64 128 256)
set(LUMPEKO_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
  "Where the lumpeko launcher goes, relative to the prefix")
set(LUMPEKO_INSTALL_GAMEDIR ${CMAKE_INSTALL_LIBEXECDIR}/lumpeko CACHE STRING
  "Where the game's binary goes, relative to the prefix")
set(LUMPEKO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/lumpeko CACHE STRING
  "Where data/ goes, relative to the prefix")
# Written beside install_manifest.txt: the directories an install created.
set(LUMPEKO_DIRS_RECORD ${CMAKE_BINARY_DIR}/install_dirs.txt)

# Launcher: relative paths from bin/ to the game and to the data's parent.
set(_root /lumpeko-root)
file(RELATIVE_PATH LAUNCHER_TO_GAME
  ${_root}/${LUMPEKO_INSTALL_BINDIR} ${_root}/${LUMPEKO_INSTALL_GAMEDIR}/lumpeko)
file(RELATIVE_PATH LAUNCHER_TO_DATA_PARENT
  ${_root}/${LUMPEKO_INSTALL_BINDIR} ${_root}/${LUMPEKO_INSTALL_DATADIR})
configure_file(dist/lumpeko.in ${CMAKE_BINARY_DIR}/launcher/lumpeko @ONLY)

# Directories this install may create; uninstall removes the ones it did.
set(_dirs
  ${LUMPEKO_INSTALL_BINDIR}
  ${LUMPEKO_INSTALL_GAMEDIR}
  ${LUMPEKO_INSTALL_DATADIR}
  ${CMAKE_INSTALL_DATAROOTDIR}/applications
  ${CMAKE_INSTALL_DATAROOTDIR}/metainfo
  ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size IN LISTS LUMPEKO_ICON_SIZES)
  list(APPEND _dirs ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# First of all, before anything exists: note which directories are missing.
# Like the manifest, the list leaves DESTDIR out; its first line names the
# DESTDIR, so that uninstall can refuse another one. Installing again into
# the same place keeps what the first install noted.
install(CODE "set(_lumpeko_dirs \"${_dirs}\")
set(_lumpeko_record \"${LUMPEKO_DIRS_RECORD}\")")
install(CODE [[
  set(_made "")
  if(EXISTS "${_lumpeko_record}")
    file(STRINGS "${_lumpeko_record}" _made)
    list(POP_FRONT _made _head)
    if(NOT _head STREQUAL "DESTDIR=$ENV{DESTDIR}")
      set(_made "")
    endif()
  endif()
  foreach(_d IN LISTS _lumpeko_dirs)
    if(NOT IS_ABSOLUTE "${_d}")
      set(_d "${CMAKE_INSTALL_PREFIX}/${_d}")
    endif()
    get_filename_component(_p "${_d}" ABSOLUTE)
    while(NOT EXISTS "$ENV{DESTDIR}${_p}" AND NOT _p STREQUAL "/")
      list(APPEND _made "${_p}")
      get_filename_component(_p "${_p}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES _made)
  list(PREPEND _made "DESTDIR=$ENV{DESTDIR}")
  list(JOIN _made "\n" _made)
  file(WRITE "${_lumpeko_record}" "${_made}\n")
]])

install(TARGETS lumpeko RUNTIME DESTINATION ${LUMPEKO_INSTALL_GAMEDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/lumpeko
  DESTINATION ${LUMPEKO_INSTALL_BINDIR})
install(DIRECTORY data DESTINATION ${LUMPEKO_INSTALL_DATADIR})

install(FILES dist/${LUMPEKO_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES dist/${LUMPEKO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size IN LISTS LUMPEKO_ICON_SIZES)
  install(FILES dist/icons/${size}x${size}/${LUMPEKO_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The man page names the data directory, so it gets the prefix of the
# install itself (cmake --install --prefix may differ from the configured one).
# Its own component, so that the version test can install it alone.
install(CODE "set(_lumpeko_man_in \"${PROJECT_SOURCE_DIR}/dist/lumpeko.6.in\")
set(_lumpeko_man_tmp \"${CMAKE_BINARY_DIR}/man\")
set(_lumpeko_data_rel \"${LUMPEKO_INSTALL_DATADIR}/data\")
set(_lumpeko_man_dir \"${CMAKE_INSTALL_MANDIR}/man6\")
set(LUMPEKO_VERSION \"${PROJECT_VERSION}\")" COMPONENT man)
install(CODE [[
  if(IS_ABSOLUTE "${_lumpeko_data_rel}")
    set(LUMPEKO_DATA "${_lumpeko_data_rel}")
  else()
    set(LUMPEKO_DATA "${CMAKE_INSTALL_PREFIX}/${_lumpeko_data_rel}")
  endif()
  file(READ "${_lumpeko_man_in}" _page)
  string(CONFIGURE "${_page}" _page @ONLY)
  # A scratch folder of its own: two installs may run at once (the tests).
  string(RANDOM LENGTH 12 _tag)
  set(_lumpeko_man "${_lumpeko_man_tmp}/${_tag}/lumpeko.6")
  file(WRITE "${_lumpeko_man}" "${_page}")
  if(NOT IS_ABSOLUTE "${_lumpeko_man_dir}")
    set(_lumpeko_man_dir "${CMAKE_INSTALL_PREFIX}/${_lumpeko_man_dir}")
  endif()
  file(INSTALL "${_lumpeko_man}" DESTINATION "${_lumpeko_man_dir}")
  file(REMOVE_RECURSE "${_lumpeko_man_tmp}/${_tag}")
]] COMPONENT man)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DLUMPEKO_BUILD_DIR=${CMAKE_BINARY_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the last install put in place"
  VERBATIM)
