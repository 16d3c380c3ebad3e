# The browser build (emcmake; tools/web.sh runs it): SDL 1.2 and SDL_mixer
# of tools/weblibs.sh linked statically into lumpeko.wasm, the data preloaded
# into lumpeko.data, and lumpeko.js to start them from the page. Emscripten's
# own SDL stays out.
set(LUMPEKO_WEB_PREFIX "" CACHE PATH "The libraries built by tools/weblibs.sh")
if(NOT EXISTS "${LUMPEKO_WEB_PREFIX}/include/SDL/SDL.h")
  message(FATAL_ERROR "No SDL 1.2 for the browser in '${LUMPEKO_WEB_PREFIX}': run tools/weblibs.sh DIR "
    "and pass -DLUMPEKO_WEB_PREFIX=DIR/prefix")
endif()

add_library(lumpeko_sdl INTERFACE)
# -I, not -isystem: ahead of the SDL headers in emscripten's own sysroot.
target_include_directories(lumpeko_sdl INTERFACE ${LUMPEKO_WEB_PREFIX}/include/SDL)
# By path: emcc reads -lSDL as its own JavaScript SDL, and would leave ours out.
foreach(lib SDL_mixer vorbisfile vorbis ogg SDL)
  target_link_libraries(lumpeko_sdl INTERFACE ${LUMPEKO_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()
set(LUMPEKO_PLATFORM src/shell/web.cpp)

# No build path in the output: the same bytes from any checkout.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
# SIMD and bulk memory, as the libraries are built (tools/weblibs.sh): a
# memcpy or memset becomes one instruction instead of a call out to
# JavaScript for every row of a blit. Every browser the page runs in has
# both. No loops vectorised by the compiler, which only made the wasm
# larger.
add_compile_options(-msimd128 -mbulk-memory -fno-vectorize -fno-slp-vectorize)
add_link_options(-msimd128 -mbulk-memory)

# lumpeko_web_page(TARGET): TARGET.js, TARGET.wasm and TARGET.data, with the
# files of data/ under data/ in the program's file system.
function(lumpeko_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    # None of emscripten's JavaScript stand-ins for SDL, OpenAL or GL.
    -sAUTO_JS_LIBRARIES=0
    # The page starts a game with Lumpeko({canvas: ..., onExit: ...}).
    -sMODULARIZE=1 -sEXPORT_NAME=Lumpeko -sENVIRONMENT=web
    # The page calls main itself, once the data has come: the runtime
    # starts before it, with the code alone.
    -sEXPORTED_RUNTIME_METHODS=callMain
    # exit() ends the program: the atexit handlers run, then Module.onExit.
    -sEXIT_RUNTIME=1 -Wl,--wrap=exit
    # The clock of src/shell/web.cpp, which stops while the page is hidden.
    -Wl,--wrap=SDL_GetTicks
    # Its calloc, which does not zero the heap's fresh memory again, and
    # SDL_RWFromFile, which reads a file whole.
    -Wl,--wrap=calloc -Wl,--wrap=SDL_RWFromFile
    -sALLOW_MEMORY_GROWTH=1
    # lumpeko.js.symbols beside it: the functions' names for a profile
    # (tools/webbench.py --profile), which the wasm itself does not carry.
    --emit-symbol-map)
  # One by one in a fixed order: a whole folder would be packed in the
  # order the file system lists it, which differs between checkouts.
  file(GLOB_RECURSE files RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/data/*)
  # Not the window's icon, for a window that a page does not have (the
  # page's own icons are its files), nor the font's licence, which the zip
  # has under licences/: 10 KB less for a first visit.
  list(REMOVE_ITEM files data/icon.bmp data/font1/LICENSE)
  list(SORT files)
  foreach(file ${files})
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/${file}@${file}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
endfunction()
