#!/bin/bash
# Down swears aloud, on the title screen and in the round, and does nothing
# else; Escape in the middle of the round ends the game with status 0. The
# round's tune is left out so that the swearing stands against silence.
. "$(dirname "$0")/play.sh" || exit 1

open_title 24 "$(quiet_data)"
focus
poll 15 "sound to be written" audio_past 0.3

# silent_since FROM: nothing but silence from FROM seconds until now.
silent_since() {
    local peak
    peak=$(audio_peak_since "$1") || { echo "no sound written since $1 s" >"$VERDICT"; return 1; }
    echo "peak $peak since $1 s" >"$VERDICT"
    [ "$peak" = 0.000000 ]
}

# A swear is a loud stretch where there was silence. Held a moment, so
# that the game sees the key down when it reads the event.
swear() { # WHERE SILENT_FROM
    local where=$1 from
    silent_since "$2" || fail "sound $where before Down: $(cat "$VERDICT")"
    from=$(audio_seconds)
    key_hold Down 100
    poll 3 "swearing $where" audio_louder "$from" 0.1
    log "swearing heard $where from $from s, peak $(audio_peak "$from" 0.5)"
}

swear "on the title screen" 0
wait_title 2
# The swearing is over in a second, and nothing follows it.
AFTER=$(audio_seconds)
poll 3 "silence after the swearing" audio_past "$(awk -v a="$AFTER" 'BEGIN { print a + 1.5 }')"
silent_since "$(awk -v a="$AFTER" 'BEGIN { print a + 1.2 }')" ||
    fail "sound goes on after the swearing: $(cat "$VERDICT")"

to_round
ROUND_FROM=$(audio_seconds)
observe 300
swear "in the round" "$ROUND_FROM"
read_bars round
[ "$POWER" -eq 0 ] && [ "$HANGOVER" -eq 0 ] && [ "$HEAT" -eq 100 ] ||
    fail "swearing changed the bars: power $POWER, hangover $HANGOVER, heat $HEAT"
pose_is ukko || fail "the bather is not idle after swearing: $(cat "$VERDICT")"

key_tap Escape
expect_exit 0 5
