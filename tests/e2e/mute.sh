#!/bin/bash
# M silences the music and every sound channel at once, a swear included,
# and M again brings them back; the round plays on meanwhile.
. "$(dirname "$0")/lib.sh" || exit 1

open_title 24
to_round
start=$(audio_seconds)
poll 5 "the round's music" audio_louder "$start" 0.01

key_tap m
muted_at=$(audio_seconds)
observe 300
key_tap Down
observe 1000
# What was mixed before the key may still be written: leave it a moment.
peak=$(audio_peak_since "$(awk -v t="$muted_at" 'BEGIN { print t + 0.25 }')") ||
    fail "no sound written after M"
[ "$peak" = 0.000000 ] || fail "sound after M (peak $peak)"

key_tap m
poll 5 "the music back after M again" audio_louder "$(audio_seconds)" 0.01
key_tap Escape
expect_exit 0 5
