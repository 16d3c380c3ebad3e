#!/bin/sh
# Regenerates every file of data/ from the generators in this folder.
# Each generator is deterministic: the same inputs give the same bytes, on
# any x86-64 processor (tools/detmath.py says how). The pictures, the sounds
# and the font are made side by side; the icons are cut from the round's
# background once it is there.
set -e
cd "$(dirname "$0")/.."
/usr/bin/python3 tools/gen_title.py & title=$!
/usr/bin/python3 tools/gen_sauna.py & sauna=$!
tools/gen_sound.sh & sound=$!
failed=0
/usr/bin/python3 tools/gen_font.py || failed=1
for job in $title $sauna $sound; do
    wait "$job" || failed=1
done
[ "$failed" = 0 ]
/usr/bin/python3 tools/gen_icon.py
