#!/bin/bash
# Charging throws until the bather faints: Up held through a landing charges
# the power again at the same cost, a throw started at full power costs
# nothing, and once the stamina falls below 1 the round shows its end
# picture (data/stamina) and the game ends with status 1.
. "$(dirname "$0")/play.sh"

enter_round
read_bars start
START_MS=$BARS_MS
S0=$STAMINA
[ "$S0" -ge 390 ] || fail "stamina bar of $S0 rows at the start"

# Each unit of power costs 0.1 stamina: a charge to 300 (120 columns of the
# power bar) costs 30, 120 rows of the stamina bar. The first frame with a
# full bar shows the whole charge and its cost: no charge step comes after
# it until the water lands.
key_down Up
poll 3 "the power bar to fill" power_from 120
C1=$((S0 - STAMINA))
charge_cost_fits "$C1" "$START_MS" ||
    fail "the first charge cost $C1 rows of stamina for $POWER columns of power"
LEVEL=$STAMINA
LEVEL_MS=$BARS_MS

# Still held when the water lands: the power starts again from 0 and charges
# to full, with no water in flight.
recharged() { read_bars && [ "$STAMINA" -lt $((LEVEL - 100)) ] && [ "$POWER" -ge 120 ]; }
poll 7 "the charge after the landing" recharged
C2=$((LEVEL - STAMINA))
charge_cost_fits "$C2" "$LEVEL_MS" ||
    fail "the charge after the landing cost $C2 rows of stamina for $POWER columns of power"
log "charges of $C1 and $C2 rows; stamina at $STAMINA rows after $((BARS_MS - START_MS)) ms"

# Released, the bather is idle again; a new throw starts at full power and
# costs nothing until it lands; held through that landing it charges once
# more, and that is the end of him.
key_up Up
poll 3 "the idle pose after Up is released" pose_is ukko
FULL=$POWER
LEVEL=$STAMINA
LEVEL_MS=$BARS_MS
PRESS_MS=$(now_ms)
key_down Up
grab_start
# Every frame until the landing, which empties the power bar, shows the
# stamina where it was, less its decay. The flight takes about 3.7 s (some
# 1100 px at 300 px a second): a frame grabbed 3.3 s or more after the
# press may come after the landing and a whole new charge, when a busy
# machine takes its screenshots slowly, and then shows a charge's cost.
FRAMES=0
in_flight() {
    local f=$SCRATCH/flying.ppm
    # The landing may bring the end between two frames.
    game_alive && shot "$f" || return 0
    BARS_MS=$(now_ms)
    bars_of "$f"
    [ "$POWER" -eq "$FULL" ] || return 0
    if [ $((BARS_MS - PRESS_MS)) -ge 3300 ] && [ "$STAMINA" -le $((LEVEL - FULL + 2)) ]; then
        log "a frame $((BARS_MS - PRESS_MS)) ms after the press shows the charge after the landing"
        return 0
    fi
    [ "$STAMINA" -ge $((LEVEL - $(decay_rows "$LEVEL_MS"))) ] ||
        fail "a throw at full power cost stamina ($LEVEL to $STAMINA rows)"
    FRAMES=$((FRAMES + 1))
    return 1
}
poll 8 "the water to land" in_flight
log "$FRAMES frames at full power cost no stamina"
wait_exit 8
grab_finish
[ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS, expected 1 (out of stamina)"
end_picture_shown "$DATA/stamina" || {
    cat "$VERDICT" >&2
    fail "no screenshot of the last ones showed the end picture of data/stamina at (500, 400)"
}
log "ended $(elapsed_ms "$START_MS") ms into the round"
