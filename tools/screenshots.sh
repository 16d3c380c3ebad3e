#!/bin/sh
# Remakes the README's screenshots in docs/: the title screen, a throw in the
# air with the power charging, and the card of a faint. lumpeko_shots draws
# them with the game's own code on a clock of its own, so every run gives the
# same pixels; pngquant, on one thread with fixed settings, then gives the
# same bytes (256 colours: a third of the size, and hard to tell apart).
# Run by `make screenshots`, which builds the tool first.
#
#   tools/screenshots.sh            the three PNGs into docs/
#   tools/screenshots.sh --repeat   draws the frames twice and compares them,
#                                   leaving docs/ alone (a test)
set -e
cd "$(dirname "$0")/.."
SHOTS=${SHOTS:-build/lumpeko_shots}
SHOTS_LIST="title throw faint"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

frames() { # DIR: a BMP of each shot
    mkdir -p "$1"
    for shot in $SHOTS_LIST; do
        # The faint ends the game with status 1, as it does in play.
        want=0
        [ "$shot" = faint ] && want=1
        status=0
        "$SHOTS" "$shot" "$1/$shot.bmp" || status=$?
        [ "$status" = "$want" ] || { echo "$0: lumpeko_shots $shot: status $status" >&2; exit 1; }
    done
}

if [ "${1:-}" = --repeat ]; then
    frames "$TMP/a"
    frames "$TMP/b"
    for shot in $SHOTS_LIST; do
        cmp "$TMP/a/$shot.bmp" "$TMP/b/$shot.bmp" || { echo "$0: $shot differs between runs" >&2; exit 1; }
    done
    echo "the same pixels twice: $SHOTS_LIST"
    exit 0
fi

command -v pngquant >/dev/null || { echo "$0: needs pngquant (tools/deps.sh data)" >&2; exit 1; }
frames "$TMP"
/usr/bin/python3 - "$TMP" <<'PY'
import glob, sys
from PIL import Image
for bmp in glob.glob(sys.argv[1] + "/*.bmp"):
    Image.open(bmp).save(bmp[:-4] + ".png", compress_level=1)
PY
mkdir -p docs
for shot in $SHOTS_LIST; do
    OMP_NUM_THREADS=1 pngquant --speed 1 --strip --force --output "docs/$shot.png" "$TMP/$shot.png"
done
ls -l docs/*.png
