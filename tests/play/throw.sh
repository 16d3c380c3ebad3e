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

key_down Up
poll 5 "the bather to throw" pose_is kiuas
poll 5 "the power bar to fill" power_from 120
key_up Up
# The pass that takes the release draws the bather idle and charges no more:
# the first frame with the idle pose shows the final power, the water still
# in flight (the power empties only when it lands).
poll 5 "the bather idle after Up was released" released_bars
[ "$POWER" -ge 120 ] || fail "power bar of $POWER columns after the release, not 120"
log "a full charge: $POWER columns"

key_tap Escape
expect_exit 0 5
