# Undoes the last install of this build directory:
#   DESTDIR=... cmake -DLUMPEKO_BUILD_DIR=build -P cmake/uninstall.cmake
# Removes every file of install_manifest.txt, then the directories that the
# install created, as far as they are empty; directories that were there
# before stay. Give the same DESTDIR as to the install: neither list has it.
if(NOT LUMPEKO_BUILD_DIR)
  message(FATAL_ERROR "usage: cmake -DLUMPEKO_BUILD_DIR=<build dir> -P uninstall.cmake")
endif()
set(manifest "${LUMPEKO_BUILD_DIR}/install_manifest.txt")
set(record "${LUMPEKO_BUILD_DIR}/install_dirs.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} is missing (install first).")
endif()

# Neither list knows the DESTDIR; the wrong one would remove another
# installation's files.
if(EXISTS "${record}")
  file(STRINGS "${record}" head LIMIT_COUNT 1)
  if(NOT head STREQUAL "DESTDIR=$ENV{DESTDIR}")
    message(FATAL_ERROR "The last install went to ${head}, not DESTDIR=$ENV{DESTDIR}: "
      "uninstall with the same DESTDIR.")
  endif()
endif()

file(STRINGS "${manifest}" files)
foreach(f IN LISTS files)
  set(f "$ENV{DESTDIR}${f}")
  if(EXISTS "${f}" OR IS_SYMLINK "${f}")
    message(STATUS "Removing: ${f}")
    file(REMOVE "${f}")
  endif()
endforeach()

# Deepest first: a path sorts after its parent.
set(dirs "")
if(EXISTS "${record}")
  file(STRINGS "${record}" dirs)
  list(POP_FRONT dirs head)
endif()
list(SORT dirs ORDER DESCENDING)
foreach(top IN LISTS dirs)
  set(top "$ENV{DESTDIR}${top}")
  if(NOT IS_DIRECTORY "${top}" OR IS_SYMLINK "${top}")
    continue()
  endif()
  # Everything below a directory we created is ours too (data/ has subfolders).
  file(GLOB_RECURSE below LIST_DIRECTORIES true "${top}/*")
  list(SORT below ORDER DESCENDING)
  foreach(d IN LISTS below ITEMS "${top}")
    if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
      file(GLOB left "${d}/*" "${d}/.*")
      if(NOT left)
        message(STATUS "Removing: ${d}/")
        file(REMOVE_RECURSE "${d}")
      endif()
    endif()
  endforeach()
endforeach()
file(REMOVE "${record}")
