#!/bin/bash
# Space leaves the title for the round; a second Space changes nothing;
# Escape then ends the game with status 0.
. "$(dirname "$0")/lib.sh" || exit 1

open_title "${1:-24}"
if img region "$SCRATCH/title.ppm" "$DATA/tausta2.bmp" $ROUND_BOX "$DEPTH" >/dev/null; then
    fail "the two backgrounds look alike in ($ROUND_BOX): the title cannot be told from the round"
fi

to_round

key_tap space
for _ in 1 2 3 4; do
    observe 100
    region_shows "$DATA/tausta2.bmp" $ROUND_BOX || {
        cat "$VERDICT" >&2
        fail "the screen left the round after a second Space"
    }
done

key_tap Escape
expect_exit 0 5
