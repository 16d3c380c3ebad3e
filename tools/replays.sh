#!/bin/sh
# Remakes the recorded games kept as test fixtures in tests/replays/: each
# SCRIPT.script played by lumpeko_shots (the game's own passes on a clock
# of its own) and written down as SCRIPT.replay, and outcomes.txt, the line
# each says as it is watched. The same bytes come out of every run. Run by
# `make replays`, which builds the tool first; redo them whenever the
# frame sets of data/ or the version change, since a replay holds the
# version and a fingerprint of the frame sets.
#
#   tools/replays.sh            the replays and outcomes.txt
#   tools/replays.sh --repeat [FRAMES]
#                               makes them again in a scratch folder and
#                               compares them with the kept ones (a test),
#                               leaving the last picture of each watched
#                               replay in FRAMES as NAME.bmp
set -e
cd "$(dirname "$0")/.."
SHOTS=${SHOTS:-build/lumpeko_shots}
DIR=tests/replays
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

make_all() { # OUTDIR [FRAMES]
    frames=${2:-$TMP}
    : >"$1/outcomes.txt"
    for script in "$DIR"/*.script; do
        name=$(basename "$script" .script)
        # The script's end step says which status the game ends with.
        want=$(sed -n 's/^end \([0-9]*\) .*/\1/p' "$script")
        status=0
        "$SHOTS" script "$script" "$TMP" --record "$1/$name.replay" || status=$?
        [ "$status" = "$want" ] || { echo "$0: $name: status $status, not $want" >&2; exit 1; }
        line=$("$SHOTS" replay "$1/$name.replay" "$frames/$name.bmp") || status=$?
        [ "$status" = "$want" ] || { echo "$0: $name watched: status $status" >&2; exit 1; }
        echo "$name $want $line" >>"$1/outcomes.txt"
    done
}

if [ "${1:-}" = --repeat ]; then
    mkdir "$TMP/again"
    [ -z "${2:-}" ] || mkdir -p "$2"
    make_all "$TMP/again" "${2:-}"
    for f in "$TMP"/again/*; do
        cmp "$f" "$DIR/$(basename "$f")" ||
            { echo "$0: $(basename "$f") is not what $DIR keeps: tools/replays.sh" >&2; exit 1; }
    done
    echo "the same replays again: $(cd "$TMP/again" && echo *.replay)"
    exit 0
fi

make_all "$DIR"
cat "$DIR/outcomes.txt"
