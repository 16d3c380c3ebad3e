#!/bin/bash
# The Windows build's libraries, cross-built with mingw-w64 from Debian 12's
# own source packages (Debian's patches applied): libogg, libvorbis, SDL 1.2
# and SDL_mixer 1.2 with Ogg Vorbis music.
#   tools/winlibs.sh DIR
# Installs them into DIR/prefix and keeps the source packages in DIR/sources
# (the corresponding source that goes out beside the zip). Done once: it
# runs again only when this script or tools/debsrc.sh changes, or
# DIR/prefix is gone.
set -euo pipefail

DIR=$(mkdir -p "$1" && cd "$1" && pwd)
PREFIX=$DIR/prefix
STAMP=$PREFIX/.built-by
TOOLS=$(cd "$(dirname "$0")" && pwd)
KEY=$(cat "$0" "$TOOLS/debsrc.sh" | sha256sum | cut -d' ' -f1)
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$KEY" ]; then
    exit 0
fi
rm -rf "$PREFIX"
. "$TOOLS/debsrc.sh"
debsrc_fetch "$DIR"
WORK=$DIR/work

# --- the cross build ---------------------------------------------------------
H=x86_64-w64-mingw32
export CC=$H-gcc CXX=$H-g++ AR=$H-ar RANLIB=$H-ranlib STRIP=$H-strip WINDRES=$H-windres
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig CPPFLAGS="-I$PREFIX/include"
# No time stamp in the DLLs and no build path in them: the same bytes on
# every machine.
export LDFLAGS="-L$PREFIX/lib -Wl,--no-insert-timestamp -static-libgcc"
export CFLAGS="-O2 -ffile-prefix-map=$WORK=."
CONF=(--build=x86_64-linux-gnu --host="$H" --prefix="$PREFIX" -q)
JOBS=$(nproc)

# ld orders a DLL's import table by the paths of the import libraries it
# read, and ours would sort before or after mingw-w64's in /usr depending on
# where the checkout is. Found all in one folder, they sort by name alone.
mkdir -p "$PREFIX/lib"
ln -s /usr/x86_64-w64-mingw32/lib/lib*.a "$PREFIX/lib/"

# Static Ogg and Vorbis, which go inside SDL_mixer.dll, build beside SDL:
# a configure script keeps one core busy at most.
echo "Building libogg, libvorbis and SDL 1.2 for Windows"
(
    debsrc_build libogg ./configure "${CONF[@]}" --disable-shared
    debsrc_build libogg make -j"$JOBS" install
    debsrc_build libvorbis ./configure "${CONF[@]}" --disable-shared --disable-docs --disable-examples --disable-oggtest
    debsrc_build libvorbis make -j"$JOBS" install
) &
VORBIS=$!
trap 'kill "$VORBIS" 2>/dev/null || true' EXIT
# A DLL, under the LGPL. Output stays on the console the game was started
# from: no stdout.txt beside the exe.
debsrc_build libsdl1.2 ./configure "${CONF[@]}" --enable-shared --disable-static --disable-stdio-redirect
debsrc_build libsdl1.2 make -j"$JOBS" install
wait "$VORBIS"

# Ogg music only, the game's tunes. Just the library: the example programs
# do not link against this SDL.
echo "Building SDL_mixer 1.2 for Windows"
debsrc_build sdl-mixer1.2 env LIBS="-lvorbis -logg" ./configure "${CONF[@]}" --with-sdl-prefix="$PREFIX" \
    --enable-shared --disable-static --disable-sdltest --enable-music-ogg --disable-music-ogg-shared \
    --disable-music-mod --disable-music-mod-shared --disable-music-mod-modplug --disable-music-midi \
    --disable-music-timidity-midi --disable-music-native-midi --disable-music-fluidsynth-midi \
    --disable-music-flac --disable-music-flac-shared --disable-music-mp3 --disable-music-mp3-shared \
    --disable-smpegtest --disable-music-mp3-mad-gpl
debsrc_ogg_music
# Its objects' folder first: the rule of the library does not ask for it,
# and windres, unlike libtool, makes none (a parallel make lost that race).
debsrc_build sdl-mixer1.2 make build
debsrc_build sdl-mixer1.2 make -j"$JOBS" build/libSDL_mixer.la
debsrc_build sdl-mixer1.2 make install-hdrs install-lib

for dll in SDL.dll SDL_mixer.dll; do
    [ -f "$PREFIX/bin/$dll" ] || { echo "tools/winlibs.sh: no $dll in $PREFIX/bin" >&2; exit 1; }
done

# The licences that go into the zip.
debsrc_licences "$PREFIX/licences"
rm -rf "$WORK"
echo "$KEY" >"$STAMP"
