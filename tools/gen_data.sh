#!/bin/sh
# Regenerates every file of data/ from the generators in this folder.
# Each generator is deterministic: the same inputs give the same bytes.
set -e
cd "$(dirname "$0")/.."
/usr/bin/python3 tools/gen_title.py
/usr/bin/python3 tools/gen_sauna.py
/usr/bin/python3 tools/gen_icon.py
/usr/bin/python3 tools/gen_font.py
tools/gen_sound.sh
