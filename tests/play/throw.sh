#!/bin/bash
# A throw by real keys: held, Up makes the bather throw and fills the power
# bar to 120 columns (300, the full charge); released, he is idle again and
# the power stays while the water flies. What the charge costs, the flight,
# the landing and the heat on the stones the recorded games check exactly
# (tests/replays, e2e_replay_fixtures).
. "$(dirname "$0")/play.sh" || exit 1

enter_round
read_bars start
[ "$POWER" -eq 0 ] || fail "power bar of $POWER columns before any throw"

UP_MS=$(now_ms)
key_down Up
poll 15 "the bather to throw" pose_is kiuas
poll 15 "the power bar to fill" power_from 120
key_up Up
# The pass that takes the release draws the bather idle and charges no more:
# the first frame with the idle pose shows the final power while the water
# flies. The power empties only when it lands, which a full charge's flight
# (rising 300 pixels and falling 780, 0.3 a millisecond) takes 3.6 s from Up
# to do: only a slower machine may see it empty.
poll 15 "the bather idle after Up was released" released_bars
since_up=$(($(now_ms) - UP_MS))
if [ "$POWER" -eq 0 ] && [ "$since_up" -ge 3600 ]; then
    log "the water had landed when the idle pose showed ($since_up ms after Up)"
else
    [ "$POWER" -ge 120 ] || fail "power bar of $POWER columns after the release, not 120 ($since_up ms after Up)"
    log "a full charge: $POWER columns"
fi

key_tap Escape
expect_exit 0 5
