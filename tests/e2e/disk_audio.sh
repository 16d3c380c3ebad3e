#!/bin/bash
# With a working audio device (SDL's disk driver) nothing is printed; the
# title screen is silent and the round's music is heard.
. "$(dirname "$0")/lib.sh" || exit 1

open_title 24

# The device is open and writing in real time.
poll 5 "sound to be written" audio_past 0.3
title_end=$(audio_seconds)
peak=$(audio_peak 0 "$title_end")
[ "$peak" = 0.000000 ] || fail "the title screen is not silent (peak $peak)"

focus
key_tap space
if [ -e "$DATA/aanet/lurppa.OGG" ]; then
    poll 5 "the round's music" audio_louder "$title_end" 0.01
fi

key_tap Escape
expect_exit 0 5
[ ! -s "$GAME_OUT" ] || fail "standard output is not empty"
