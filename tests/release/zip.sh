#!/bin/bash
# A release zip, of Windows or of the browser, is the same bytes when it is
# made again from a fresh build directory (with the libraries already
# built), and so is the source tarball beside it; the zip holds one folder
# with what a player or a web host needs.
#   zip.sh ZIP
set -euo pipefail
ZIP=$1
OUT=$(dirname "$ZIP")
NAME=$(basename "$ZIP" .zip)
[ -f "$ZIP" ] || { echo "FAIL: no $ZIP: make windows or make web first" >&2; exit 1; }
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
case $NAME in
*-win64)
    TOOL=windows.sh
    FILES="lumpeko.exe SDL.dll SDL_mixer.dll data/tausta1.bmp data/aanet/lurppa.OGG"
    ;;
*-web)
    TOOL=web.sh
    FILES="index.html lumpeko.js lumpeko.wasm lumpeko.data icon.png licences/emscripten.txt"
    ;;
*) echo "FAIL: $ZIP is neither the Windows nor the browser zip" >&2; exit 1 ;;
esac
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/lumpeko-zip.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# The same libraries, a new game build, a new zip.
mkdir -p "$SCRATCH/again"
ln -s "$OUT/libs" "$SCRATCH/again/libs"
"$ROOT/tools/$TOOL" "$SCRATCH/again" >/dev/null
for f in "$NAME.zip" "$NAME-sources.tar.gz"; do
    cmp "$OUT/$f" "$SCRATCH/again/$f" || { echo "FAIL: $f differs when made again" >&2; exit 1; }
done

unzip -Z1 "$ZIP" | sort >"$SCRATCH/list"
for f in $FILES README.txt LICENSE.txt licences/SDL.txt licences/SDL_mixer.txt licences/libogg.txt \
    licences/libvorbis.txt licences/DejaVu.txt; do
    grep -qx "$NAME/$f" "$SCRATCH/list" || { echo "FAIL: no $NAME/$f in the zip" >&2; exit 1; }
done
if grep -v "^$NAME/" "$SCRATCH/list"; then
    echo "FAIL: the zip holds more than the folder $NAME/" >&2
    exit 1
fi
# Windows line ends for Notepad.
if [ "$TOOL" = windows.sh ]; then
    unzip -p "$ZIP" "$NAME/README.txt" >"$SCRATCH/readme"
    [ "$(grep -c $'\r$' "$SCRATCH/readme")" = "$(wc -l <"$SCRATCH/readme")" ] ||
        { echo "FAIL: README.txt has lines without CRLF" >&2; exit 1; }
fi
echo "$NAME.zip and $NAME-sources.tar.gz: the same bytes when made again"
