#!/bin/bash
# The Windows build's libraries, cross-built with mingw-w64 from Debian 12's
# own source packages (Debian's patches applied): libogg, libvorbis, SDL 1.2
# and SDL_mixer 1.2 with Ogg Vorbis music.
#   tools/winlibs.sh DIR
# Installs them into DIR/prefix and keeps the source packages in DIR/sources
# (the corresponding source that goes out beside the zip). Done once: it
# runs again only when this script changes or DIR/prefix is gone.
set -euo pipefail

DIR=$(mkdir -p "$1" && cd "$1" && pwd)
PREFIX=$DIR/prefix
STAMP=$PREFIX/.built-by
KEY=$(sha256sum "$0" | cut -d' ' -f1)
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$KEY" ]; then
    exit 0
fi
rm -rf "$PREFIX" "$DIR/sources" "$DIR/work" "$DIR/apt"
mkdir -p "$DIR/sources" "$DIR/work" "$DIR/apt/lists/partial"

# --- the sources: apt fetches and verifies them -----------------------------
# A private list and state directory, so the system's apt configuration is
# left as it is; the mirror is the one the machine already uses. The signed
# index vouches for each .dsc, and each .dsc for its tarballs.
mirror() {
    local m
    m=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
    [ -n "$m" ] || m=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null)
    [ -n "$m" ] || { echo "tools/winlibs.sh: found no Debian mirror in /etc/apt" >&2; exit 1; }
    echo "${m%% *}"
}
APT=$DIR/apt
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(mirror) bookworm main" \
    >"$APT/sources.list"
APTOPT=(-o "Dir::Etc::sourcelist=$APT/sources.list" -o Dir::Etc::sourceparts=-
    -o "Dir::State::Lists=$APT/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root -q)
echo "Fetching the libraries' Debian source packages"
apt-get "${APTOPT[@]}" update >"$APT/update.log" 2>&1 || { cat "$APT/update.log" >&2; exit 1; }
# By name: a point release may replace a revision.
(cd "$DIR/sources" && apt-get "${APTOPT[@]}" source --download-only libogg libvorbis libsdl1.2 sdl-mixer1.2 >/dev/null)

WORK=$DIR/work
for dsc in "$DIR"/sources/*.dsc; do
    # Checks each tarball against the .dsc. The "cannot verify inline
    # signature" warning only means that debian-keyring is not installed;
    # the signed index has vouched for the .dsc.
    (cd "$WORK" && dpkg-source -x "$dsc" >/dev/null 2>&1) ||
        { echo "tools/winlibs.sh: could not unpack $dsc" >&2; exit 1; }
done
src() { find "$WORK" -maxdepth 1 -type d -name "$1-*" | head -n1; }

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

build() { # name step...: runs the step in the package's source tree, quietly; the log on failure
    local name=$1 dir log
    dir=$(src "$name")
    log=$DIR/$name.log
    shift
    (cd "$dir" && "$@") >>"$log" 2>&1 || {
        tail -40 "$log" >&2
        echo "tools/winlibs.sh: building $name failed (log: $log)" >&2
        exit 1
    }
}
rm -f "$DIR"/*.log

# Static Ogg and Vorbis, which go inside SDL_mixer.dll, build beside SDL:
# a configure script keeps one core busy at most.
echo "Building libogg, libvorbis and SDL 1.2 for Windows"
(
    build libogg ./configure "${CONF[@]}" --disable-shared
    build libogg make -j"$JOBS" install
    build libvorbis ./configure "${CONF[@]}" --disable-shared --disable-docs --disable-examples --disable-oggtest
    build libvorbis make -j"$JOBS" install
) &
VORBIS=$!
trap 'kill "$VORBIS" 2>/dev/null || true' EXIT
# A DLL, under the LGPL. Output stays on the console the game was started
# from: no stdout.txt beside the exe.
build libsdl1.2 ./configure "${CONF[@]}" --enable-shared --disable-static --disable-stdio-redirect
build libsdl1.2 make -j"$JOBS" install
wait "$VORBIS"

# Ogg music only, the game's tunes. Just the library: the example programs
# do not link against this SDL.
echo "Building SDL_mixer 1.2 for Windows"
build sdl-mixer1.2 env LIBS="-lvorbis -logg" ./configure "${CONF[@]}" --with-sdl-prefix="$PREFIX" \
    --enable-shared --disable-static --disable-sdltest --enable-music-ogg --disable-music-ogg-shared \
    --disable-music-mod --disable-music-mod-shared --disable-music-mod-modplug --disable-music-midi \
    --disable-music-timidity-midi --disable-music-native-midi --disable-music-fluidsynth-midi \
    --disable-music-flac --disable-music-flac-shared --disable-music-mp3 --disable-music-mp3-shared \
    --disable-smpegtest --disable-music-mp3-mad-gpl
# Its configure drops Ogg music without a word when it cannot link Vorbis.
if ! grep -q -- -DOGG_MUSIC "$(src sdl-mixer1.2)/Makefile"; then
    echo "tools/winlibs.sh: SDL_mixer was configured without Ogg Vorbis music, which the game's tunes need (log: $DIR/sdl-mixer1.2.log)" >&2
    exit 1
fi
build sdl-mixer1.2 make -j"$JOBS" build/libSDL_mixer.la
build sdl-mixer1.2 make install-hdrs install-lib

for dll in SDL.dll SDL_mixer.dll; do
    [ -f "$PREFIX/bin/$dll" ] || { echo "tools/winlibs.sh: no $dll in $PREFIX/bin" >&2; exit 1; }
done

# The licences that go into the zip.
mkdir -p "$PREFIX/licences"
cp "$(src libsdl1.2)/COPYING" "$PREFIX/licences/SDL.txt"
cp "$(src sdl-mixer1.2)/COPYING" "$PREFIX/licences/SDL_mixer.txt"
cp "$(src libogg)/COPYING" "$PREFIX/licences/libogg.txt"
cp "$(src libvorbis)/COPYING" "$PREFIX/licences/libvorbis.txt"
rm -rf "$WORK"
echo "$KEY" >"$STAMP"
