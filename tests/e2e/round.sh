#!/bin/bash
# The round's first frame after a real Space: the full-mark line, the heat
# bar at 30 of 120, the stamina bar, and the power text "0.000000" at the
# top of the panel. How the meters then move, the recorded games check
# exactly (e2e_replay_fixtures).
. "$(dirname "$0")/lib.sh" || exit 1

open_title 24
# The stamina drains one point (four rows) a second from the round's start;
# the time since Space bounds what a screenshot may show, however slow it is.
SPACE_MS=$(now_ms)
to_round

# The panel's checks, on a screenshot; their findings in the verdict.
cat >"$SCRATCH/panel.py" <<'PY'
import sys
from PIL import Image

first = Image.open(sys.argv[1]).convert("RGB").load()
widths = open(sys.argv[2], "rb").read()
since_space = int(sys.argv[3]) / 1000
bad = []

for x in range(800, 1024):
    if first[x, 160] != (255, 0, 255):
        bad.append("full-mark line at (%d, 160) is %s" % (x, first[x, 160]))
        break

# Heat 30 of 120: 100 rows from 560 up to 461, orange fading by a step of
# green every four rows.
for i in (0, 3, 4, 50, 99):
    want = (255, 100 - i // 4, 0)
    for x in (980, 999):
        if first[x, 560 - i] != want:
            bad.append("heat step %d at x %d is %s, not %s" % (i, x, first[x, 560 - i], want))
if first[990, 460][:2] == (255, 75):
    bad.append("the heat bar is taller than 100 rows")

def stamina_top(px):
    for y in range(161, 561):
        r, g, b = px[910, y]
        if (r, g) == (0, 255):
            return y
    return None

# Stamina 100 at the start, less a point a second since Space at most: a bar
# of 400 rows, four fewer a second.
top = stamina_top(first)
most = 161 + int(4 * since_space) + 1
if top is None or top > most:
    bad.append("the stamina bar's top row is %s, not in 161..%d after %.2f s"
               % (top, most, since_space))

# "0.000000": red ink from x 810 to about the text's width.
width = widths[ord("0")] * 7 + widths[ord(".")]
ink = [x for x in range(800, 1024) for y in range(0, 15)
       if first[x, y][0] > 150 and first[x, y][1] < 60 and first[x, y][2] < 60]
if not ink:
    bad.append("no red power text at the top of the panel")
elif min(ink) < 810 or max(ink) > 810 + width + 1 or max(ink) < 810 + width - 6:
    bad.append("power text spans x %d..%d, expected about 810..%d" % (min(ink), max(ink), 810 + width))

for b in bad:
    print(b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

panel_shown() {
    _game_gone_check
    shot "$SCRATCH/first.ppm" &&
        /usr/bin/python3 "$SCRATCH/panel.py" "$SCRATCH/first.ppm" "$DATA/font1/font.dat" \
            $(($(now_ms) - SPACE_MS)) >"$VERDICT" 2>&1
}
# A screenshot may catch a picture as the library puts it on the window:
# the next one must show it whole.
poll 15 "the round's panel" panel_shown

key_tap Escape
expect_exit 0 5
