#!/bin/bash
# Beer after beer until the hangover passes 100: the round shows its end
# picture (a frame of data/kansi) and the game ends with status 1.
#
# A beer waits 8 s of the game's clock, then adds hangover for 100 frames:
# a tenth of the milliseconds those frames take, little at a high frame
# rate. The game's clock runs ten times as fast here, which makes the wait
# short and the hundred frames long on that clock.
. "$(dirname "$0")/play.sh"

enter_round "$LUMPEKO_ROOT" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=+0 x10" SDL_AUDIODRIVER=dummy
START_MS=$(now_ms)
read_bars start
[ "$HANGOVER" -eq 0 ] || fail "hangover bar of $HANGOVER rows at the start"

# The end picture stays for 2 s of the game's clock, a fifth of a second
# here.
grab_start

PRESSES=0
LAST=0
while game_alive; do
    [ "$(elapsed_ms "$START_MS")" -lt 20000 ] || fail "the hangover did not end the game in 20 s (bar at $LAST rows)"
    shot "$SCRATCH/look.ppm" 2>/dev/null || continue
    read -r _ _ _ _ _ _ _ HANGOVER <<<"$(play bars "$SCRATCH/look.ppm")"
    [ "$HANGOVER" -ge "$LAST" ] || fail "the hangover bar fell from $LAST to $HANGOVER rows"
    if [ "$HANGOVER" -gt 400 ]; then
        # Past 100: this is the end picture's frame, and the end follows.
        log "hangover bar at $HANGOVER rows"
        LAST=$HANGOVER
        wait_exit 3
        break
    fi
    [ "$HANGOVER" -eq "$LAST" ] || log "after $PRESSES presses of Left: hangover bar at $HANGOVER rows"
    LAST=$HANGOVER
    read -r POSE MATCH <<<"$(play pose "$SCRATCH/look.ppm" "$DATA")"
    # A new beer once the bather is idle: held a moment so that the game
    # sees the key down when it reads the event.
    if [ "$POSE" = ukko ] && at_least "$MATCH" 0.95; then
        [ "$PRESSES" -gt 0 ] || FIRST_BEER_MS=$(now_ms)
        key_hold Left 100
        PRESSES=$((PRESSES + 1))
    fi
done
[ -n "$GAME_STATUS" ] || { wait "$GAME_PID"; GAME_STATUS=$?; }
grab_finish
[ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS, expected 1 (hangover)"
[ "$PRESSES" -gt 0 ] || fail "the game ended before the first beer"
# Not before the first beer's wait of 8 s on the game's clock, 0.8 s here.
ENDED_MS=$(elapsed_ms "$FIRST_BEER_MS")
[ "$ENDED_MS" -ge 700 ] || fail "the game ended ${ENDED_MS} ms after the first beer, within its wait"
end_picture_shown "$DATA/kansi" || {
    cat "$VERDICT" >&2
    fail "no screenshot of the last ones showed the end picture of data/kansi at (500, 400)"
}
log "the end came ${ENDED_MS} ms after the first beer ($PRESSES presses of Left)"
