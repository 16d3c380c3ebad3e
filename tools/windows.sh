#!/bin/bash
# make windows: the game for 64-bit Windows, cross-built with mingw-w64.
#   tools/windows.sh DIR
# Writes DIR/lumpeko-VERSION-win64.zip, which unpacks into one folder
# lumpeko-VERSION-win64/ (lumpeko.exe, SDL.dll, SDL_mixer.dll, data/,
# README.txt, LICENSE.txt, licences/), and beside it the libraries' source
# as DIR/lumpeko-VERSION-win64-sources.tar.gz. Both are the same bytes on
# every run. The libraries are built once, in DIR/libs (tools/winlibs.sh);
# the game in DIR/game. LUMPEKO_WERROR=ON makes warnings errors, from then
# on in that build directory.
set -euo pipefail

[ $# = 1 ] || { echo "usage: tools/windows.sh DIR" >&2; exit 2; }
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/pack.sh"
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
VERSION=$PACK_VERSION
NAME=lumpeko-$VERSION-win64

"$ROOT/tools/winlibs.sh" "$OUT/libs"
PREFIX=$OUT/libs/prefix

GAME=$OUT/game
pack_build "$GAME" cmake -S "$ROOT" -B "$GAME" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DLUMPEKO_WIN_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DLUMPEKO_TESTS=OFF
[ -f "$GAME/lumpeko.exe" ] || { echo "tools/windows.sh: lumpeko.exe was not built" >&2; exit 1; }

# Everything the exe loads is in the folder or is part of Windows.
SYSTEM_DLLS="KERNEL32.dll msvcrt.dll USER32.dll GDI32.dll ADVAPI32.dll WINMM.dll"
for file in "$GAME/lumpeko.exe" "$PREFIX/bin/SDL.dll" "$PREFIX/bin/SDL_mixer.dll"; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        case " $SYSTEM_DLLS SDL.dll SDL_mixer.dll " in
        *" $dll "*) ;;
        *) echo "tools/windows.sh: $(basename "$file") needs $dll, which is neither shipped nor part of Windows" >&2
            exit 1 ;;
        esac
    done
done

# --- the folder --------------------------------------------------------------
STAGE=$OUT/stage
DEST=$STAGE/$NAME
rm -rf "$STAGE"
mkdir -p "$DEST/licences"
cp "$GAME/lumpeko.exe" "$PREFIX/bin/SDL.dll" "$PREFIX/bin/SDL_mixer.dll" "$DEST/"
cp -r "$ROOT/data" "$DEST/data"

# crlf SRC DEST: a text file with Windows line ends, for Notepad.
crlf() { sed -e "s/@VERSION@/$VERSION/g" -e 's/\r$//' -e 's/$/\r/' "$1" >"$2"; }
crlf "$ROOT/dist/windows/README.txt" "$DEST/README.txt"
crlf "$ROOT/LICENSE" "$DEST/LICENSE.txt"
for lib in SDL SDL_mixer libogg libvorbis; do
    crlf "$PREFIX/licences/$lib.txt" "$DEST/licences/$lib.txt"
done
crlf "$ROOT/data/font1/LICENSE" "$DEST/licences/DejaVu.txt"

# The same bytes every time.
pack_zip "$STAGE" "$NAME" "$OUT/$NAME.zip" lumpeko.exe SDL.dll SDL_mixer.dll

# --- the corresponding source ------------------------------------------------
# The Debian source packages as apt fetched them, and the scripts that built
# them, under one folder.
SRCNAME=$NAME-sources
SRCSTAGE=$OUT/stage/$SRCNAME
mkdir -p "$SRCSTAGE"
cp "$OUT"/libs/sources/* "$SRCSTAGE/"
cp "$ROOT/tools/winlibs.sh" "$ROOT/tools/debsrc.sh" "$SRCSTAGE/"
cat >"$SRCSTAGE/README.txt" <<EOF
The source of the libraries in $NAME.zip: Debian 12's source packages
of libogg, libvorbis, SDL 1.2 (libsdl1.2) and SDL_mixer 1.2 (sdl-mixer1.2),
as apt fetched them. "dpkg-source -x FILE.dsc" unpacks one with Debian's
patches applied; winlibs.sh and debsrc.sh, from the game's source, are
the scripts that fetched them and built them with Debian 12's mingw-w64
cross-compiler.
EOF
pack_tar "$STAGE" "$SRCNAME" "$OUT/$SRCNAME.tar.gz"
rm -rf "$STAGE"

echo "$OUT/$NAME.zip"
