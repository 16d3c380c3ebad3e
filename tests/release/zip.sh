#!/bin/bash
# A release zip, of Windows or of the browser, is the same bytes when it is
# made again from a fresh build directory (with the libraries already
# built), and so is the source tarball beside it. The Windows zip holds one
# folder with what a player needs; the browser zip holds the site itself at
# its root, as game portals take it, with every file its page links to.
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
    TOP=$NAME/
    FILES="lumpeko.exe SDL.dll SDL_mixer.dll data/tausta1.bmp data/aanet/lurppa.OGG"
    ;;
*-web)
    TOOL=web.sh
    TOP=
    FILES="index.html page.css page.js release.js sw.js lumpeko.js.gz lumpeko.wasm.gz lumpeko.data.gz icon.png
        manifest.webmanifest icon-192.png icon-512.png licences/emscripten.txt"
    ;;
*) echo "FAIL: $ZIP is neither the Windows nor the browser zip" >&2; exit 1 ;;
esac
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/lumpeko-zip.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# The same libraries, a new game build, a new zip. zopfli gives the same
# bytes for the same file: its packed files are reused when what the new
# build packs is the same, as web.sh itself does, which saves half a minute.
mkdir -p "$SCRATCH/again"
ln -s "$OUT/libs" "$SCRATCH/again/libs"
if [ "$TOOL" = web.sh ]; then
    mkdir -p "$SCRATCH/again/game"
    cp "$OUT"/game/*.gz "$OUT"/game/*.gz.of "$SCRATCH/again/game/"
fi
"$ROOT/tools/$TOOL" "$SCRATCH/again" >/dev/null
for f in "$NAME.zip" "$NAME-sources.tar.gz"; do
    cmp "$OUT/$f" "$SCRATCH/again/$f" || { echo "FAIL: $f differs when made again" >&2; exit 1; }
done

unzip -Z1 "$ZIP" | sort >"$SCRATCH/list"
for f in $FILES README.txt LICENSE.txt licences/SDL.txt licences/SDL_mixer.txt licences/libogg.txt \
    licences/libvorbis.txt licences/DejaVu.txt; do
    grep -qx "$TOP$f" "$SCRATCH/list" || { echo "FAIL: no $TOP$f in the zip" >&2; exit 1; }
done
if [ -n "$TOP" ] && grep -v "^$TOP" "$SCRATCH/list"; then
    echo "FAIL: the zip holds more than the folder $TOP" >&2
    exit 1
fi
# A portal opens the index.html at the root: no folder around the site,
# none in it but licences/.
if [ -z "$TOP" ] && grep -Ev '^([^/]+|licences/[^/]+)$' "$SCRATCH/list"; then
    echo "FAIL: the zip holds folders besides licences/" >&2
    exit 1
fi
# Windows line ends for Notepad.
if [ "$TOOL" = windows.sh ]; then
    unzip -p "$ZIP" "$NAME/README.txt" >"$SCRATCH/readme"
    [ "$(grep -c $'\r$' "$SCRATCH/readme")" = "$(wc -l <"$SCRATCH/readme")" ] ||
        { echo "FAIL: README.txt has lines without CRLF" >&2; exit 1; }
fi
# The page's links, scripts and modules and the manifest's icons and
# screenshots, each in the zip, each of the size the manifest gives; the service worker
# keeps the page's style, scripts and modules.
if [ "$TOOL" = web.sh ]; then
    /usr/bin/python3 - "$ZIP" <<'EOF'
import html.parser
import io
import json
import re
import sys
import zipfile

from PIL import Image


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.hrefs = []
        self.code = []
        self.ids = set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "link" and "href" in attrs:
            self.hrefs.append(attrs["href"])
            if attrs.get("rel") == "stylesheet":
                self.code.append(attrs["href"])
        if tag == "script":
            if "src" not in attrs:
                sys.exit("FAIL: index.html has an inline script")
            self.code.append(attrs["src"])


z = zipfile.ZipFile(sys.argv[1])
names = set(z.namelist())
page = Links()
page.feed(z.read("index.html").decode())
if "manifest.webmanifest" not in page.hrefs:
    sys.exit("FAIL: index.html links no manifest.webmanifest")
for href in page.hrefs + page.code:
    # A link within the page (rel=expect) names one of its elements.
    if href.startswith("#"):
        if href[1:] not in page.ids:
            sys.exit("FAIL: index.html links %s, which is not in the page" % href)
    elif href not in names:
        sys.exit("FAIL: index.html links %s, which is not in the zip" % href)
code = set(page.code)
todo = [f for f in page.code if f.endswith(".js")]
while todo:
    # import ... from './x.js', import('./x.js') where a module asks later,
    # and a worker's script, new URL('x.js', import.meta.url)
    source = z.read(todo.pop()).decode()
    for module in re.findall(r"^import .* from '\./([^']+)';$", source, re.M) + \
            re.findall(r"\bimport\('\./([^']+)'\)", source) + \
            re.findall(r"\bnew URL\('(?:\./)?([^'/]+)', import\.meta\.url\)", source):
        if module not in names:
            sys.exit("FAIL: the page imports %s, which is not in the zip" % module)
        if module not in code:
            code.add(module)
            todo.append(module)
small = json.loads(re.search(r"var SMALL_FILES = \[PAGE\]\.concat\((\[[^]]*\])", z.read("sw.js").decode()).group(1))
if sorted(small) != sorted(code):
    sys.exit("FAIL: the service worker keeps %s of the page's %s" % (sorted(small), sorted(code)))
manifest = json.loads(z.read("manifest.webmanifest"))
if not manifest.get("icons"):
    sys.exit("FAIL: the manifest names no icons")
# An install sheet shows the screenshots too, narrow ones upright.
for picture in manifest["icons"] + manifest.get("screenshots", []):
    if picture["src"] not in names:
        sys.exit("FAIL: the manifest's %s is not in the zip" % picture["src"])
    w, h = Image.open(io.BytesIO(z.read(picture["src"]))).size
    if "%dx%d" % (w, h) != picture["sizes"]:
        sys.exit("FAIL: %s is %dx%d, the manifest says %s" % (picture["src"], w, h, picture["sizes"]))
    if picture.get("form_factor") == ("narrow" if w > h else "wide"):
        sys.exit("FAIL: %s is %dx%d, not %s" % (picture["src"], w, h, picture["form_factor"]))
EOF
fi
echo "$NAME.zip and $NAME-sources.tar.gz: the same bytes when made again"
