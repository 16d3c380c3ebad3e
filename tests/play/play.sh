# shellcheck shell=bash
# Shared steps of the playthroughs, on top of the end-to-end harness. A
# playthrough sources this file; it starts its own X server and game.
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

PLAY_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

play() {
    /usr/bin/python3 "$PLAY_SRC/play.py" "$@"
}

# quiet_data: a copy of the data directory (links) without the round's tune,
# so that the sounds of the actions stand out against silence. Prints its
# working directory.
quiet_data() {
    local dir=$SCRATCH/quiet f
    mkdir -p "$dir/data/aanet"
    for f in "$DATA"/*; do
        [ "$(basename "$f")" = aanet ] || ln -s "$f" "$dir/data/"
    done
    for f in "$DATA"/aanet/*; do
        [ "$(basename "$f")" = lurppa.OGG ] || ln -s "$f" "$dir/data/aanet/"
    done
    echo "$dir"
}

# enter_round [DIR [VAR=VALUE...]]: the game from the title into the round.
enter_round() {
    open_title 24 "$@"
    to_round
}

# read_bars [NAME]: a screenshot (NAME.ppm) and its bar lengths in POWER,
# HEAT, STAMINA and HANGOVER (steps of the bars); BARS_MS is its now_ms.
# shellcheck disable=SC2120 # the playthroughs name their screenshots
read_bars() {
    local f=$SCRATCH/${1:-bars}.ppm
    _game_gone_check
    BARS_MS=$(now_ms)
    shot "$f" || fail "no screenshot"
    bars_of "$f"
}

# bars_of SHOT: the bar lengths of a screenshot already taken.
bars_of() {
    local words
    words=$(play bars "$1") || fail "could not read the bars"
    # shellcheck disable=SC2034 # HANGOVER is read by the playthroughs
    read -r _ POWER _ HEAT _ STAMINA _ HANGOVER <<<"$words"
}

# released_bars: true when a fresh screenshot shows the bather idle, and its
# bars are then read. After a release of Up that frame is the first in which
# nothing charges any more.
released_bars() {
    local f=$SCRATCH/released.ppm
    _game_gone_check
    BARS_MS=$(now_ms)
    shot "$f" || return 1
    shows_pose "$f" ukko && bars_of "$f"
}

# Polled conditions on the bars.
power_is() { read_bars && [ "$POWER" -eq "$1" ]; }
power_from() { read_bars && [ "$POWER" -ge "$1" ]; }
heat_above() { read_bars && [ "$HEAT" -gt "$1" ]; }
stamina_below() { read_bars && [ "$STAMINA" -lt "$1" ]; }

# decay_rows SINCE_MS: how many rows the stamina bar may lose to decay (1 a
# second, 4 rows) from then until the last read_bars; with rows to spare for
# the truncation of the bar and for a screenshot that a busy machine takes
# late.
decay_rows() {
    echo $(((BARS_MS - $1) * 4 / 1000 + 5))
}

# The power bar ends at the screen's right edge, 214 columns: a power of
# 535. A slow pass on a busy machine can charge past that, and the bar then
# shows only that the power got there.
POWER_EDGE=214

# charge_cost_fits ROWS SINCE_MS: a charge cost that many rows of the
# stamina bar, as the power bar shows it: a row for each column (0.1
# stamina for each unit of power), and the decay since SINCE_MS; at least a
# row for each column when the bar reaches the edge.
charge_cost_fits() {
    [ "$1" -ge $((POWER - 2)) ] || return 1
    [ "$POWER" -ge "$POWER_EDGE" ] || [ "$1" -le $((POWER + $(decay_rows "$2"))) ]
}

# hold_up MS: Up held for about MS milliseconds, both keys sent by one
# xdotool, so that a slow start of the second does not stretch the hold.
hold_up() {
    xdotool keydown Up sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))" keyup Up
}

# at_least A B / below A B: comparisons of decimals.
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# grab_start: screenshots of the window, as fast as they come, from now
# until the game ends, by the helper GRABLOOP (a build product): the ends
# of the round show their last picture only for a moment of the game's
# clock. grab_finish waits for it; end_picture_shown reads what it kept.
GRAB_PID=""
grab_start() {
    [ -x "${GRABLOOP:-}" ] || fail "set GRABLOOP to the grabloop helper"
    "$GRABLOOP" "$WIN" "$GAME_PID" "$SCRATCH/end" </dev/null >/dev/null 2>"$SCRATCH/grabloop.log" &
    GRAB_PID=$!
}

grab_finish() {
    wait "$GRAB_PID"
    GRAB_PID=""
    log "grabloop: $(cat "$SCRATCH/grabloop.log")"
}

# The helper goes first when a test ends early.
_play_cleanup() {
    local rc=$?
    [ -n "$GRAB_PID" ] && kill -TERM "$GRAB_PID" 2>/dev/null && wait "$GRAB_PID" 2>/dev/null
    (exit "$rc")
    _cleanup
}
trap _play_cleanup EXIT

# end_picture_shown FRAMESET: one of the screenshots kept by grab_start
# shows a frame of FRAMESET at (500, 400), where the round puts its end
# pictures.
end_picture_shown() {
    local set=$1 f
    : >"$VERDICT"
    for f in "$SCRATCH"/end.[0-9].ppm; do
        [ -s "$f" ] || continue
        if play shows "$f" 500 400 "$set" >"$SCRATCH/shows.txt" 2>&1; then
            log "$(basename "$f") of the last screenshots: $(cat "$SCRATCH/shows.txt")"
            return 0
        fi
        cat "$SCRATCH/shows.txt" >>"$VERDICT"
    done
    return 1
}

# pose_is SET: the bather is drawn in that pose (ukko idle, kalja drinking,
# piiska whipping, kiuas throwing), from a fresh screenshot.
pose_is() {
    _game_gone_check
    shot "$SCRATCH/pose.ppm" || return 1
    shows_pose "$SCRATCH/pose.ppm" "$1"
}

# shows_pose SHOT SET: that screenshot shows the bather in that pose.
shows_pose() {
    local want=$2 got
    got=$(play pose "$1" "$DATA") || return 1
    echo "pose: $got" >"$VERDICT"
    set -- $got
    [ "$1" = "$want" ] && at_least "$2" 0.95
}
