#!/bin/bash
# Two throws. A full charge fills the power bar to 120 columns at a cost in
# stamina, the power stays while the water flies over the stove and empties
# when it lands. A short charge, timed from the sizes of the sprites, lands
# the water on the hot stones: the heat rises and the steam is heard. The
# round's tune is left out so that the steam stands against silence.
. "$(dirname "$0")/play.sh"

read -r HIT_LO HIT_HI FULL_LO FULL_HI <<<"$(play hitrange "$DATA")"
[ -n "$FULL_HI" ] || fail "no throw can hit the stones with this art"
log "powers that hit: $HIT_LO..$HIT_HI, longest touch: $FULL_LO..$FULL_HI"

enter_round "$(quiet_data)"

read_bars start
START_MS=$BARS_MS
[ "$POWER" -eq 0 ] || fail "power bar of $POWER columns before any throw"
[ "$HEAT" -eq 100 ] || fail "heat bar of $HEAT rows at the start, not 100 (30 of 120)"
[ "$HANGOVER" -eq 0 ] || fail "hangover bar of $HANGOVER rows at the start"
[ "$STAMINA" -ge 390 ] || fail "stamina bar of $STAMINA rows at the start"
STAMINA0=$STAMINA

# --- a full charge -----------------------------------------------------------
T0=$(now_ms)
key_down Up
# 300 takes 0.3 s of holding; a busy machine may show it late.
poll 3 "the power bar to fill" power_from 120
# The throw, and its splash, started before this.
A_FULL=$(audio_seconds)
key_up Up
# The pass that takes the release draws the bather idle and charges no more:
# the first frame with the idle pose shows the final power, the water still
# in flight (the power empties only when it lands).
poll 3 "the bather idle after Up was released" released_bars
# 300 is reached after 0.3 s, 120 columns. The last pass's charge carries
# it past: a little at a high frame rate, more when a pass is slow (a busy
# machine), up to the screen's edge.
[ "$POWER" -ge 120 ] || fail "power bar of $POWER columns after holding Up, not 120"
[ "$POWER" -le 122 ] || log "power bar of $POWER columns: a slow pass charged past 300"
# Each unit of power costs 0.1 stamina: the stamina bar falls by as many rows
# as the power bar has columns, and by 4 rows a second of decay besides.
DROP=$((STAMINA0 - STAMINA))
charge_cost_fits "$DROP" "$START_MS" ||
    fail "the stamina bar fell by $DROP rows during a charge to $POWER columns"
FULL=$POWER
CHARGED_MS=$BARS_MS
CHARGED_STAMINA=$STAMINA

# In flight the power stays; the water passes high over the stove. Then it
# lands and the power bar empties.
read -r _ _ LAND300 _ <<<"$(play flight "$DATA" "$((FULL * 5 / 2))")"
log "full charge: $FULL columns, read at $((CHARGED_MS - T0)) ms"
FLYING=1
flying_or_landed() {
    read_bars || return 1
    [ "$POWER" -eq 0 ] && return 0
    [ "$POWER" -eq "$FULL" ] || fail "power bar of $POWER columns while the water flies, not $FULL"
    [ "$STAMINA" -ge $((CHARGED_STAMINA - $(decay_rows "$CHARGED_MS"))) ] ||
        fail "the stamina bar fell on to $STAMINA rows after Up was released"
    FLYING=$((FLYING + 1))
    return 1
}
poll 7 "the water to land (the power bar to empty)" flying_or_landed
log "$FLYING frames showed the water in flight at $FULL columns"
LANDED_MS=$(elapsed_ms "$T0")
at_least "$LANDED_MS" "$(awk -v l="$LAND300" 'BEGIN { print (l - 0.4) * 1000 }')" ||
    fail "the water landed after ${LANDED_MS} ms, expected about ${LAND300} s"
[ "$HEAT" -eq 100 ] || fail "a throw at full power heated the sauna (heat bar $HEAT rows)"

# --- a throw onto the stones -------------------------------------------------
# The power grows 1000 a second while Up is held: aim for the middle of the
# longest touch, and correct the hold by what the power bar shows.
TARGET=$(((FULL_LO + FULL_HI) / 2))
# The game sees the hold a little longer than it is sent: slack in the
# passes and in the X server.
HOLD=$((TARGET - 12))
A_AIM=$(audio_seconds)
for attempt in 1 2 3; do
    A_PRESS=$(audio_seconds)
    T0=$(now_ms)
    hold_up "$HOLD"
    read_bars aimed
    # The bar truncates 0.4 column per unit of power.
    P=$(((POWER * 5 + 1) / 2))
    log "throw $attempt: held ${HOLD} ms, power about $P"
    # Near the edges of the range the touch is short, and a slow pass can
    # step the water past it: only a throw near the longest touch counts.
    if [ "$P" -ge $((FULL_LO - 15)) ] && [ "$P" -le $((FULL_HI + 15)) ]; then
        break
    fi
    [ "$attempt" -lt 3 ] || fail "three throws missed the powers $((FULL_LO - 15))..$((FULL_HI + 15))"
    # The hold that the game sees varies on a busy machine: correct by half.
    HOLD=$((HOLD + (TARGET - P) / 2))
    [ "$HOLD" -ge 20 ] || HOLD=20
    poll 6 "the water to land" power_is 0
done

read -r HIT_FROM HIT_TO LAND HEAT_GAIN <<<"$(play flight "$DATA" "$P")"
EXPECT=$(awk -v g="$HEAT_GAIN" 'BEGIN { printf "%d\n", g * 400 / 120 }')
log "expected: touch from $HIT_FROM s to $HIT_TO s, heat +$HEAT_GAIN ($EXPECT rows), landing at $LAND s"
poll 5 "the heat bar to rise" heat_above 100
ROSE_MS=$(elapsed_ms "$T0")
at_least "$ROSE_MS" "$(awk -v h="$HIT_FROM" 'BEGIN { print (h - 0.25) * 1000 }')" ||
    fail "the heat rose ${ROSE_MS} ms after the throw, before the water could reach the stones"
poll 6 "the water to land" power_is 0
# Heat is added by each pass's step while the water touches the stones, so
# the sum follows the length of the touch; slow passes on a busy machine
# make it coarse (a pass can step the water past part of the touch).
GAIN=$((HEAT - 100))
log "the heat bar rose by $GAIN rows, $((GAIN * 100 / EXPECT))% of the expected $EXPECT"
[ "$GAIN" -le $((EXPECT * 2)) ] || fail "the heat bar rose by $GAIN rows, expected about $EXPECT"

# Steam only where the water touched the stones: none after the splash of
# the full throw, which flew over them; the splash of the aimed throw is
# over before the water reaches the stones, and the steam rings on after
# the last touch.
QUIET_FROM=$(awk -v a="$A_FULL" 'BEGIN { print a + 0.8 }')
QUIET_LEN=$(awk -v a="$A_FULL" -v b="$A_AIM" 'BEGIN { print b - a - 0.85 }')
STEAM_FROM=$(awk -v a="$A_PRESS" -v h="$HIT_TO" 'BEGIN { print a + h + 0.15 }')
poll 5 "the sound after the hit to be written" audio_past "$(awk -v s="$STEAM_FROM" 'BEGIN { print s + 1 }')"
QUIET=$(audio_peak "$QUIET_FROM" "$QUIET_LEN")
below "$QUIET" 0.002 || fail "sound (peak $QUIET) while the full throw flew over the stones"
STEAM=$(audio_peak "$STEAM_FROM" 1)
at_least "$STEAM" 0.05 || fail "no steam after the hit (peak $STEAM)"
log "peaks: $QUIET in ${QUIET_LEN}s of a flight over the stones, $STEAM after the hit"

key_tap Escape
expect_exit 0 5
