#!/bin/bash
# A data directory with pictures or frame sets missing: the game names each
# missing one on standard output, does not crash on the title or in the
# round, and Escape still ends it with status 0.
#   missing_data.sh everything|title|FRAME-SET-DIRECTORY
. "$(dirname "$0")/lib.sh" || exit 1

WHAT=${1:?what to leave out}
WORK=${SCRATCH:?}/work
mkdir -p "$WORK/data"
case $WHAT in
everything) ;;
title)
    cp -r "$DATA/." "$WORK/data/"
    rm -f "$WORK/data/tausta1.bmp" "$WORK"/data/taustaspritet/{sauna,puska,kuusi,koivu}.bmp
    ;;
*)
    [ -e "$DATA/$WHAT/info" ] || fail "data/$WHAT is not a frame set to leave out"
    cp -r "$DATA/." "$WORK/data/"
    rm -rf "${WORK:?}/data/$WHAT"
    ;;
esac

# What the game loads, in its order: frame sets (data/kansi twice), then the
# pictures. Each one missing gets its message.
: >"$SCRATCH/expected.out"
for set in stamina kansi kansi vesi kalja piiska kiuas ukko ukko2; do
    [ -e "$WORK/data/$set/info" ] ||
        printf 'ERROR opening file data/%s/info\n\n' "$set" >>"$SCRATCH/expected.out"
done
for pic in tausta1 tausta2 taustaspritet/sauna taustaspritet/puska \
    taustaspritet/kuusi taustaspritet/koivu; do
    [ -e "$WORK/data/$pic.bmp" ] ||
        printf 'ERROR opening file data/%s.bmp\n\n' "$pic" >>"$SCRATCH/expected.out"
done

start_x 24
start_game "$WORK"
find_window
focus
observe 300

# Into the round, and every action once. Its background, where there is
# one, shows that Space was taken.
key_tap space
if [ -e "$WORK/data/tausta2.bmp" ]; then
    poll 5 "the round's background" region_shows "$WORK/data/tausta2.bmp" $ROUND_BOX
fi
observe 300
key_hold Up 300
key_tap Left
key_tap Right
key_tap Down
observe 400
key_hold Up 500
observe 400

key_tap Escape
expect_exit 0 5
cmp "$SCRATCH/expected.out" "$GAME_OUT" || {
    log "expected:"
    show_text <"$SCRATCH/expected.out" >&2
    fail "standard output does not name exactly the missing pictures and frame sets"
}
