#!/bin/bash
# make web: the game for browsers, built to WebAssembly with Debian 12's
# emscripten.
#   tools/web.sh DIR
# Writes DIR/lumpeko-VERSION-web.zip, with the page and what it loads at
# its root, as game portals want it (index.html with its style and
# modules, sw.js, lumpeko.js.gz, lumpeko.wasm.gz, lumpeko.data.gz,
# icon.png, manifest.webmanifest, icon-192.png, icon-512.png, README.txt,
# LICENSE.txt, licences/), and beside it the source of what is linked
# into the wasm as DIR/lumpeko-VERSION-web-sources.tar.gz. Both are the
# same bytes on every run. The libraries are built once, in DIR/libs
# (tools/weblibs.sh); the game in DIR/game, the site, the zip unpacked, in
# DIR/site.
# LUMPEKO_WERROR=ON makes warnings errors, from then on in that build
# directory.
set -euo pipefail

[ $# = 1 ] || { echo "usage: tools/web.sh DIR" >&2; exit 2; }
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/pack.sh"
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
VERSION=$PACK_VERSION
NAME=lumpeko-$VERSION-web

"$ROOT/tools/weblibs.sh" "$OUT/libs"
PREFIX=$OUT/libs/prefix

# emcc -O1 and above needs Debian's acorn when the node on PATH is not
# Debian's own.
export NODE_PATH=/usr/share/nodejs
GAME=$OUT/game
pack_build "$GAME" emcmake cmake -S "$ROOT" -B "$GAME" -DLUMPEKO_WEB_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DLUMPEKO_TESTS=OFF
for file in lumpeko.js lumpeko.wasm lumpeko.data; do
    [ -f "$GAME/$file" ] || { echo "tools/web.sh: $file was not built" >&2; exit 1; }
done
# Emscripten's own SDL would stand in for ours without a word.
if grep -Eq 'function _(SDL|Mix)_' "$GAME/lumpeko.js"; then
    echo "tools/web.sh: lumpeko.js carries emscripten's own SDL: $(grep -Eo 'function _(SDL|Mix)_[A-Za-z_]*' "$GAME/lumpeko.js" | head -3 | tr '\n' ' ')" >&2
    exit 1
fi

# --- the site ----------------------------------------------------------------
DEST=$OUT/site
rm -rf "$DEST"
mkdir -p "$DEST/licences"
cp "$ROOT/dist/web/manifest.webmanifest" "$ROOT/dist/web/icon-192.png" "$ROOT/dist/web/icon-512.png" \
    "$ROOT/dist/web/icon-maskable.png" "$DEST/"
# A link's preview (title.png) and the screenshots of the install sheet.
cp "$ROOT/docs/title.png" "$DEST/title.png"
cp "$ROOT/docs/phone-portrait.png" "$DEST/screenshot-portrait.png"
cp "$ROOT/docs/phone-landscape.png" "$DEST/screenshot-landscape.png"
cp "$ROOT/docs/phone-round-portrait.png" "$DEST/screenshot-round-portrait.png"
cp "$ROOT/docs/phone-round-landscape.png" "$DEST/screenshot-round-landscape.png"
cp "$ROOT/docs/throw.png" "$DEST/screenshot-round.png"
cp "$ROOT/dist/icons/64x64/io.github.lumpeko.Lumpeko.png" "$DEST/icon.png"
# emcc gives the data a random UUID, which only a preload cache (not used
# here) reads: one made from the data's own hash keeps the bytes the same.
UUID=$(sha256sum "$GAME/lumpeko.data" | sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12}).*/\1-\2-\3-\4-\5/')
sed -E "s/\"package_uuid\":\"[^\"]*\"/\"package_uuid\":\"$UUID\"/" "$GAME/lumpeko.js" >"$GAME/site.js"
grep -q "\"package_uuid\":\"$UUID\"" "$GAME/site.js" ||
    { echo "tools/web.sh: found no package_uuid in lumpeko.js" >&2; exit 1; }

# The pictures of the data packed tighter: their rows filtered
# (tools/rowfilter.c), which the page undoes (unfilter.js) before it
# checks the data. Writes GAME/lumpeko.data.filtered and sets PICTURES,
# the pictures filtered, as release.js lists them; done again only when
# the data or the filter changed.
filter_pictures() {
    local tool=$GAME/rowfilter starts
    if ! [ -x "$tool" ] || [ "$ROOT/tools/rowfilter.c" -nt "$tool" ]; then
        cc -O2 -std=c99 -Wall -Wextra -o "$tool" "$ROOT/tools/rowfilter.c" -lz
        rm -f "$GAME/lumpeko.data.filtered.of"
    fi
    if ! [ -f "$GAME/lumpeko.data.pictures" ] || ! cmp -s "$GAME/lumpeko.data" "$GAME/lumpeko.data.filtered.of"; then
        # Where each picture starts in the data, as the game's script says.
        starts=$(grep -o '"filename":"[^"]*\.bmp","start":[0-9]*' "$GAME/lumpeko.js" | sed 's/.*://')
        [ -n "$starts" ] || { echo "tools/web.sh: found no pictures in lumpeko.js" >&2; exit 1; }
        # shellcheck disable=SC2086 # one offset a word
        "$tool" "$GAME/lumpeko.data" "$GAME/lumpeko.data.filtered" $starts >"$GAME/lumpeko.data.pictures"
        cp "$GAME/lumpeko.data" "$GAME/lumpeko.data.filtered.of"
    fi
    PICTURES=$(cat "$GAME/lumpeko.data.pictures")
}
filter_pictures

# The code and the data go gzipped: any static server sends them as they
# are, and the page unpacks them with the browser's own gzip. zopfli packs
# them about 5% tighter than gzip -9, in half a minute for the data: done
# again only when a file changed.
FILES=""
for file in lumpeko.js lumpeko.wasm lumpeko.data; do
    src=$GAME/$file
    [ "$file" != lumpeko.js ] || src=$GAME/site.js
    [ "$file" != lumpeko.data ] || src=$GAME/lumpeko.data.filtered
    packed=$GAME/$file.gz
    if ! [ -f "$packed" ] || ! cmp -s "$src" "$packed.of"; then
        zopfli -c "$src" >"$packed"
        cp "$src" "$packed.of"
    fi
    cp "$packed" "$DEST/"
    # Its size over the wire, the SHA-256 of its bytes gzipped and
    # unpacked (the game's bytes, which the page and the service worker
    # check), its size unpacked (the page unpacks it into a buffer of that
    # size) and, for the data, the pictures to undo.
    game=$src
    extra=""
    [ "$file" != lumpeko.data ] || { game=$GAME/lumpeko.data; extra=,$PICTURES; }
    FILES="$FILES${FILES:+,}\"$file.gz\":[$(stat -c %s "$packed"),\"$(sha256sum <"$packed" | cut -d' ' -f1)\",\"$(sha256sum <"$game" | cut -d' ' -f1)\",$(stat -c %s "$game")$extra]"
done
FILES="{$FILES}"
# The page's own files: its style and its modules, every .css and .js of
# dist/web but the service worker's. The worker keeps them with the page.
PAGE_FILES=""
for file in "$ROOT"/dist/web/*.css "$ROOT"/dist/web/*.js; do
    [ "${file##*/}" = sw.js ] || PAGE_FILES="$PAGE_FILES ${file##*/}"
done
LIST=$(printf '"%s",' $PAGE_FILES)
LIST="[${LIST%,}]"
# The release: what the page and the service worker are, and what they
# load. A new one at the same address replaces the old one whole.
RELEASE=$( (cd "$ROOT/dist/web" && cat index.html $PAGE_FILES sw.js; echo "$FILES") | sha256sum | cut -c1-16)
# The names the page keeps a release by (offline.js), for the service
# worker, a plain script; and the largest replay the game reads, from the
# game's own source.
name_of() { # NAME: its value in offline.js
    sed -n "s/^export const $1 = '\([^']*\)';$/\1/p" "$ROOT/dist/web/offline.js"
}
CACHE_PREFIX=$(name_of CACHE_PREFIX)
RELEASE_HEADER=$(name_of RELEASE_HEADER)
[ -n "$CACHE_PREFIX" ] && [ -n "$RELEASE_HEADER" ] ||
    { echo "tools/web.sh: found no CACHE_PREFIX and RELEASE_HEADER in offline.js" >&2; exit 1; }
LARGEST=$(sed -n 's/^const size_t kLargestReplay = \([0-9]*\)u << \([0-9]*\);.*/\1 << \2/p' \
    "$ROOT/src/shell/replay.h")
[ -n "$LARGEST" ] || { echo "tools/web.sh: found no kLargestReplay in replay.h" >&2; exit 1; }
LARGEST=$((LARGEST))
for page in index.html $PAGE_FILES sw.js; do
    sed -e "s|@RELEASE@|$RELEASE|g" -e "s|@FILES@|$FILES|g" -e "s|@PAGE_FILES@|$LIST|g" \
        -e "s|@CACHE_PREFIX@|$CACHE_PREFIX|g" -e "s|@RELEASE_HEADER@|$RELEASE_HEADER|g" \
        -e "s|@LARGEST_REPLAY@|$LARGEST|g" \
        "$ROOT/dist/web/$page" >"$DEST/$page"
    ! grep -q '@RELEASE@\|@FILES@\|@PAGE_FILES@\|@CACHE_PREFIX@\|@RELEASE_HEADER@\|@LARGEST_REPLAY@' "$DEST/$page" ||
        { echo "tools/web.sh: $page kept a blank" >&2; exit 1; }
done
# The service worker, a plain script, undoes the pictures' rows with the
# page's own unfilter().
sed 's/^export //' "$ROOT/dist/web/unfilter.js" >"$GAME/unfilter.sw.js"
sed -i -e "/^var unfilter = @UNFILTER@;\$/{r $GAME/unfilter.sw.js" -e 'd}' "$DEST/sw.js"
grep -q '^function unfilter(' "$DEST/sw.js" && ! grep -q '@UNFILTER@' "$DEST/sw.js" ||
    { echo "tools/web.sh: sw.js got no unfilter()" >&2; exit 1; }
sed "s/@VERSION@/$VERSION/g" "$ROOT/dist/web/README.txt" >"$DEST/README.txt"
cp "$ROOT/LICENSE" "$DEST/LICENSE.txt"
cp "$PREFIX"/licences/*.txt "$DEST/licences/"
cp "$ROOT/data/font1/LICENSE" "$DEST/licences/DejaVu.txt"
# The C library, the C++ library and the JavaScript around the wasm.
cp /usr/share/doc/emscripten/copyright "$DEST/licences/emscripten.txt"

# The same bytes every time, the site at the zip's root.
pack_zip "$DEST" . "$OUT/$NAME.zip"

# --- the corresponding source ------------------------------------------------
# SDL is linked into the wasm: the Debian source packages as apt fetched
# them, the drivers and patch that make SDL draw on a canvas, and the
# scripts that built it all, under one folder.
SRCNAME=$NAME-sources
STAGE=$OUT/stage
SRCSTAGE=$STAGE/$SRCNAME
rm -rf "$STAGE"
mkdir -p "$SRCSTAGE/sdl-web"
cp "$OUT"/libs/sources/* "$SRCSTAGE/"
cp -r "$ROOT/dist/web/sdl/." "$ROOT/dist/web/configure" "$SRCSTAGE/sdl-web/"
cp "$ROOT/tools/weblibs.sh" "$ROOT/tools/debsrc.sh" "$SRCSTAGE/"
cat >"$SRCSTAGE/README.txt" <<EOF
The source of the libraries in $NAME.zip, which are linked into
lumpeko.wasm: Debian 12's source packages of libogg, libvorbis, SDL 1.2
(libsdl1.2) and SDL_mixer 1.2 (sdl-mixer1.2), as apt fetched them.
"dpkg-source -x FILE.dsc" unpacks one with Debian's patches applied.

sdl-web/ holds what the game adds to SDL 1.2 for the browser: the canvas
video driver and the WebAudio audio driver (src/video/emscripten/,
src/audio/emscripten/), to be copied into SDL's src/, emscripten.patch,
which registers them and adds the emscripten host to configure.in, and
configure/, the stored answers of the four configure scripts.

weblibs.sh and debsrc.sh, from the game's source, are the scripts that
fetched them and built them with Debian 12's emscripten.
EOF
pack_tar "$STAGE" "$SRCNAME" "$OUT/$SRCNAME.tar.gz"
rm -rf "$STAGE"

echo "$OUT/$NAME.zip"
