#!/bin/bash
# Throw after throw onto the hot stones: the heat climbs with each hit and
# the game ends with status 1 once it passes 120, in the middle of a hit.
. "$(dirname "$0")/play.sh"

read -r _ _ FULL_LO FULL_HI <<<"$(play hitrange "$DATA")"
[ -n "$FULL_HI" ] || fail "no throw can hit the stones with this art"
TARGET=$(((FULL_LO + FULL_HI) / 2))
# The game sees the hold a little longer than it is sent: slack in the
# passes and in the X server.
HOLD=$((TARGET - 12))

enter_round
read_bars start
[ "$HEAT" -eq 100 ] || fail "heat bar of $HEAT rows at the start, not 100 (30 of 120)"
LAST_HEAT=$HEAT

# True once the water is back at rest, or the game is over.
landed_or_over() {
    game_alive || return 0
    shot "$SCRATCH/landing.ppm" 2>/dev/null || return 1
    local power heat
    read -r _ power _ heat _ <<<"$(play bars "$SCRATCH/landing.ppm")"
    [ "$power" -eq 0 ] || return 1
    HEAT=$heat
    return 0
}

T_START=$(now_ms)
for throw in 1 2 3 4 5 6 7 8; do
    T0=$(now_ms)
    hold_up "$HOLD"
    # The hit comes a second after the throw; on a busy machine the game may
    # be over before the screenshot.
    if ! shot "$SCRATCH/aim.ppm" 2>/dev/null; then
        game_alive && fail "no screenshot"
        break
    fi
    read -r _ POWER _ <<<"$(play bars "$SCRATCH/aim.ppm")"
    P=$(((POWER * 5 + 1) / 2))
    log "throw $throw: held $HOLD ms, power about $P, heat $LAST_HEAT rows before it"
    HOLD=$((HOLD + (TARGET - P) / 2))
    [ "$HOLD" -ge 20 ] || HOLD=20
    poll 6 "the water to land" landed_or_over
    game_alive || break
    [ "$HEAT" -ge "$LAST_HEAT" ] || fail "the heat fell from $LAST_HEAT to $HEAT rows"
    # Until it passes 120 the heat stays within the bar (400 rows).
    [ "$HEAT" -le 400 ] || fail "heat bar of $HEAT rows, and the game goes on"
    LAST_HEAT=$HEAT
    [ "$(elapsed_ms "$T_START")" -lt 30000 ] || break
done
wait_exit 3
[ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS after throw $throw, expected 1 (over-heat)"
ENDED_MS=$(elapsed_ms "$T0")
# Each hit adds about the same heat: the end comes with the hit that takes
# the heat past 120, not on the first one, and while the water is on the
# stones.
[ "$throw" -ge 2 ] || fail "the game ended at the first throw"
read -r HIT_FROM _ <<<"$(play flight "$DATA" "$P")"
at_least "$ENDED_MS" "$(awk -v h="$HIT_FROM" 'BEGIN { print (h - 0.25) * 1000 }')" ||
    fail "the game ended ${ENDED_MS} ms after throw $throw, before the water reached the stones"
log "ended ${ENDED_MS} ms after throw $throw (touch from $HIT_FROM s); heat $LAST_HEAT rows before it"
