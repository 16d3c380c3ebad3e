#!/bin/bash
# Five minutes of the game's clock, title screen included, end the game
# with status 1, and not sooner. The clock runs thirty times as fast here:
# five game minutes in ten seconds. The round is not entered: the bather's
# stamina would run out long before.
. "$(dirname "$0")/play.sh"

start_x 24
T0=$(now_ms)
start_game "$LUMPEKO_ROOT" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=+0 x30" SDL_AUDIODRIVER=dummy
find_window
wait_title 5
# 9 s here are 270 s of the game's clock.
observe $((9000 - $(elapsed_ms "$T0")))
wait_exit 3
ENDED_MS=$(elapsed_ms "$T0")
[ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS at the time limit, expected 1"
log "ended after $ENDED_MS ms, about $((ENDED_MS * 30 / 1000)) s of the game's clock"
