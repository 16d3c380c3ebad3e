#!/bin/bash
# The browser build's libraries, built for WebAssembly with Debian 12's
# emscripten from Debian 12's own source packages (Debian's patches
# applied): libogg, libvorbis, SDL 1.2 with the game's canvas and WebAudio
# drivers (dist/web/sdl), and SDL_mixer 1.2 with Ogg Vorbis music, all as
# static libraries.
#   tools/weblibs.sh DIR            installs them into DIR/prefix
#   tools/weblibs.sh --answers DIR  the same, with every configure check run
#                                   anew, and their answers stored in
#                                   dist/web/configure/ for the next builds
# Keeps the source packages in DIR/sources (the corresponding source that
# goes out beside the zip). Done once: it runs again when this script,
# tools/debsrc.sh, the drivers, the stored answers or emscripten change, or
# DIR/prefix is gone.
set -euo pipefail

ANSWER=0
if [ "${1:-}" = --answers ]; then
    ANSWER=1
    shift
fi
[ $# = 1 ] || { echo "usage: tools/weblibs.sh [--answers] DIR" >&2; exit 2; }
DIR=$(mkdir -p "$1" && cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WEB=$ROOT/dist/web
PREFIX=$DIR/prefix
STAMP=$PREFIX/.built-by
KEY=$( (cat "$0" "$ROOT/tools/debsrc.sh"
    find "$WEB/sdl" "$WEB/configure" -type f | LC_ALL=C sort | xargs cat
    dpkg-query -W -f='${Version}' emscripten) | sha256sum | cut -d' ' -f1)
if [ "$ANSWER" = 0 ] && [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$KEY" ]; then
    exit 0
fi
command -v emcc >/dev/null || { echo "tools/weblibs.sh: no emcc: tools/deps.sh web installs it" >&2; exit 1; }
rm -rf "$PREFIX"
. "$ROOT/tools/debsrc.sh"
debsrc_fetch "$DIR"
WORK=$DIR/work

# --- the build ---------------------------------------------------------------
# emcc -O1 and above needs Debian's acorn when the node on PATH is not
# Debian's own.
export NODE_PATH=/usr/share/nodejs
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib"
# SIMD and bulk memory, as the game is built (cmake/web.cmake): SDL's
# copies and fills become single instructions, and its SIMD blitters for
# WebAssembly (emscripten.patch) are built in. No loops vectorised by the
# compiler: they made the wasm 17 KB larger gzipped for no frame gained.
export CFLAGS="-O2 -msimd128 -mbulk-memory -fno-vectorize -fno-slp-vectorize -ffile-prefix-map=$WORK=."
JOBS=$(nproc)

# Each emcc link of a configure test costs a second or two, and the four
# scripts run hundreds of them. Their answers for this target are stored in
# dist/web/configure/, and each configure starts from a copy of them.
mkdir -p "$DIR/answers"
configure() { # name args...: emconfigure ./configure for wasm, from the stored answers
    local name=$1 cache=$DIR/answers/$1.cache
    shift
    rm -f "$cache"
    [ "$ANSWER" = 1 ] || cp "$WEB/configure/$name.cache" "$cache"
    debsrc_build "$name" emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$PREFIX" \
        --cache-file="$cache" --disable-shared --enable-static -q "$@"
}

# The 2009 config.sub and config.guess know no wasm32: Debian's do.
for name in libogg libvorbis sdl-mixer1.2 libsdl1.2; do
    dir=$(debsrc_dir "$name")
    for aux in "$dir" "$dir/build-scripts"; do
        [ -f "$aux/config.sub" ] && cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$aux/"
    done
done

# SDL gets the drivers, as it keeps its own: their sources in src/, and a
# patch that registers them and gives configure the emscripten host.
SDL_SRC=$(debsrc_dir libsdl1.2)
cp -r "$WEB/sdl/src/." "$SDL_SRC/src/"
debsrc_build libsdl1.2 patch -p1 -i "$WEB/sdl/emscripten.patch"
debsrc_build libsdl1.2 sh -c 'aclocal --force --install -I /usr/share/aclocal -I acinclude && libtoolize -fi && autoconf'

# Static Ogg and Vorbis build beside SDL: a configure script keeps one
# core busy at most.
echo "Building libogg, libvorbis and SDL 1.2 for the browser"
(
    configure libogg
    debsrc_build libogg emmake make -j"$JOBS" install
    configure libvorbis --disable-docs --disable-examples --disable-oggtest --with-ogg="$PREFIX"
    debsrc_build libvorbis emmake make -j"$JOBS" install
) &
VORBIS=$!
trap 'kill "$VORBIS" 2>/dev/null || true' EXIT
# One thread: the browser's main thread runs the game, and WebAudio asks
# it for the sound. No shared objects, CD, joystick or system drivers.
configure libsdl1.2 --disable-threads --disable-loadso --disable-cdrom --disable-joystick \
    --disable-assembly --disable-nasm --disable-video-x11 --disable-video-fbcon --disable-oss \
    --disable-alsa --disable-esd --disable-pulseaudio --disable-arts --disable-nas --disable-rpath
grep -q '^#define SDL_VIDEO_DRIVER_EMSCRIPTEN 1' "$SDL_SRC/include/SDL_config.h" &&
    grep -q '^#define SDL_AUDIO_DRIVER_EMSCRIPTEN 1' "$SDL_SRC/include/SDL_config.h" ||
    { echo "tools/weblibs.sh: SDL was configured without the browser's drivers" >&2; exit 1; }
debsrc_build libsdl1.2 emmake make -j"$JOBS" install
wait "$VORBIS"

# Ogg music only, the game's tunes. Just the library: the example programs
# would link emscripten's own SDL.
echo "Building SDL_mixer 1.2 for the browser"
configure sdl-mixer1.2 --with-sdl-prefix="$PREFIX" SDL_CONFIG="$PREFIX/bin/sdl-config" --disable-sdltest \
    --enable-music-ogg --disable-music-ogg-shared --disable-music-cmd --disable-music-mod \
    --disable-music-midi --disable-music-flac --disable-music-mp3
debsrc_ogg_music
mkdir -p "$(debsrc_dir sdl-mixer1.2)/build"
debsrc_build sdl-mixer1.2 emmake make -j"$JOBS" build/libSDL_mixer.la
debsrc_build sdl-mixer1.2 emmake make install-hdrs install-lib

for lib in libSDL libSDL_mixer libvorbisfile libvorbis libogg; do
    [ -f "$PREFIX/lib/$lib.a" ] || { echo "tools/weblibs.sh: no $lib.a in $PREFIX/lib" >&2; exit 1; }
done

if [ "$ANSWER" = 1 ]; then
    # What depends on the machine (paths, the flags of this run) is asked
    # again each time; what describes the target is kept.
    for name in libogg libvorbis libsdl1.2 sdl-mixer1.2; do
        {
            echo "# The answers of $name's configure checks for wasm32-unknown-emscripten with"
            echo "# Debian 12's emscripten, from tools/weblibs.sh --answers: configure reads"
            echo "# them instead of compiling and linking a test program for each."
            grep -E '^(ac|am|lt)_cv_' "$DIR/answers/$name.cache" |
                grep -vE '^(ac_cv_env_|ac_cv_path_|lt_cv_path_|ac_cv_build=|ac_cv_host=)' |
                grep -vF "$DIR" | LC_ALL=C sort
        } >"$WEB/configure/$name.cache"
    done
    echo "tools/weblibs.sh: the answers are in $WEB/configure/"
fi

# The licences that go into the zip.
debsrc_licences "$PREFIX/licences"
rm -rf "$WORK"
echo "$KEY" >"$STAMP"
