# The Windows build (cmake/mingw-w64.cmake; tools/windows.sh runs it): SDL
# and SDL_mixer as the DLLs of tools/winlibs.sh, an exe with the game's icon
# and version, no console window and no MinGW runtime DLL.
set(LUMPEKO_WIN_PREFIX "" CACHE PATH "The libraries built by tools/winlibs.sh")
if(NOT EXISTS "${LUMPEKO_WIN_PREFIX}/include/SDL/SDL.h")
  message(FATAL_ERROR "No SDL 1.2 for Windows in '${LUMPEKO_WIN_PREFIX}': run tools/winlibs.sh DIR "
    "and pass -DLUMPEKO_WIN_PREFIX=DIR/prefix")
endif()
enable_language(RC)

add_library(lumpeko_sdl INTERFACE)
target_include_directories(lumpeko_sdl INTERFACE ${LUMPEKO_WIN_PREFIX}/include/SDL)
# That folder also holds mingw-w64's own import libraries: the import table
# comes out the same wherever the checkout is (tools/winlibs.sh).
target_link_directories(lumpeko_sdl INTERFACE ${LUMPEKO_WIN_PREFIX}/lib)
# SDL's WinMain (SDLmain) starts the game's SDL_main; MinGW's own start-up
# (mingw32) calls that WinMain.
target_link_libraries(lumpeko_sdl INTERFACE mingw32 SDLmain SDL_mixer SDL)
set(LUMPEKO_PLATFORM src/shell/windows.cpp)

# No build path in the exe: the same bytes from any checkout.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# lumpeko_windows_exe(TARGET): a windowed program (-mwindows) that opens no
# console, with the icon and the version; the C and C++ runtimes linked in;
# stripped and without a time stamp.
function(lumpeko_windows_exe target)
  set(LUMPEKO_ICON ${PROJECT_SOURCE_DIR}/dist/windows/lumpeko.ico)
  string(REPLACE "." "," LUMPEKO_VERSION_COMMAS "${PROJECT_VERSION}")
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/lumpeko.rc.in ${PROJECT_BINARY_DIR}/lumpeko.rc @ONLY)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/lumpeko.rc)
  target_link_options(${target} PRIVATE -mwindows -static-libgcc -static-libstdc++
    -Wl,--no-insert-timestamp -s)
endfunction()
