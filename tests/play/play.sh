# shellcheck shell=bash
# Shared steps of the playthroughs, on top of the end-to-end harness. A
# playthrough sources this file; it starts its own X server and game.
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh" || exit 1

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
# HEAT, STAMINA and HANGOVER (steps of the bars).
# shellcheck disable=SC2120 # the playthroughs name their screenshots
read_bars() {
    local f=$SCRATCH/${1:-bars}.ppm
    _game_gone_check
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
    shot "$f" || return 1
    shows_pose "$f" ukko && bars_of "$f"
}

# Polled conditions on the bars.
power_from() { read_bars && [ "$POWER" -ge "$1" ]; }

# at_least A B: a comparison of decimals.
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }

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
