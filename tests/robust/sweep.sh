#!/bin/bash
# Broken data, one thing at a time: every file and directory that the game
# loads is removed, and every such file cut to half its size and to nothing.
# In each case the game starts, takes Space and the four arrows, and ends
# with status 0 on Escape; standard output names only pictures and frame
# sets that could not be opened.
#
#   sweep.sh [WORKERS]     the whole sweep, WORKERS games at a time (4)
#   sweep.sh --list        just the cases, one "KIND PATH" a line
#
# Each worker has an X server of its own and runs its share of the cases one
# after the other. Between the keys the case waits for the game to show a
# few pictures (PASSCOUNT, tools/passcount.c preloaded, counts them), not
# for a guess of the time. SWEEP_ONLY=REGEX keeps the matching cases alone. With
# LUMPEKO set to the sanitizer build (lumpeko_soak) and ASAN_OPTIONS and
# UBSAN_OPTIONS giving exit statuses of their own, a report fails its case.
E2E_LIMIT=${E2E_LIMIT:-150}
. "$(dirname "$0")/../e2e/lib.sh" || exit 1
: "${SCRATCH:?}" "${PASSCOUNT:?set PASSCOUNT to the passcount preload (libpasscount.so)}"

# What the game loads, as in its start-up: the frame sets in their order
# ("kansi" twice), then the pictures.
SETS="stamina kansi kansi vesi kalja piiska kiuas ukko ukko2"
PICTURES="tausta1.bmp tausta2.bmp taustaspritet/sauna.bmp taustaspritet/puska.bmp
taustaspritet/kuusi.bmp taustaspritet/koivu.bmp"
SOUNDS="aanet/lurppa.OGG aanet/Polkka.OGG aanet/bisse.wav aanet/piiska.wav
aanet/perkele.wav aanet/loyly.wav aanet/vesi.wav"
FONT="font1/font.ini font1/font.raw font1/font.dat"

# frames SET: the bitmaps that SET's "info" names, as the loader reads it:
# the count from the header, comment and blank lines skipped.
frames() {
    awk 'NR == 1 { if (!sub(/^FILES:[ \t]*/, "")) exit; n = $0 + 0; next }
         /^(#|\r|$)/ { next }
         NF && seen < n { seen++; if (!($1 in done)) { done[$1]; print $1 } }' \
        "$DATA/$1/info"
}

list_cases() {
    local f set
    for f in font1 $(echo "$SETS" | tr ' ' '\n' | sort -u) aanet taustaspritet; do
        echo "gone $f"
    done
    {
        echo "$FONT"
        for set in $(echo "$SETS" | tr ' ' '\n' | sort -u); do
            echo "$set/info"
            frames "$set" | sed "s|^|$set/|"
        done
        echo "$SOUNDS"
        echo "$PICTURES"
    } | tr ' ' '\n' | grep . | while read -r f; do
        echo "gone $f"
        echo "half $f"
        echo "empty $f"
    done
}

# expected_out DIR [PICTURE]: the messages due for the data in DIR, and for
# PICTURE as if it failed to load: a picture cut to half may still load (SDL
# reads what it can), or not.
expected_out() {
    local dir=$1 maybe=${2:-} set pic
    for set in $SETS; do
        [ -e "$dir/data/$set/info" ] || printf 'ERROR opening file data/%s/info\n\n' "$set"
    done
    for pic in $PICTURES; do
        if [ ! -s "$dir/data/$pic" ] || [ "$pic" = "$maybe" ]; then
            printf 'ERROR opening file data/%s\n\n' "$pic"
        fi
    done
}

# break_data KIND PATH: the case's damage, on the copy in $WORK. The copy is
# hard links to $PRISTINE: a damaged file is always a new file, never the
# old one written over.
break_data() {
    local kind=$1 path=$2 size
    rm -rf "${WORK:?}/data/$path"
    case $kind in
    gone) ;;
    half)
        size=$(stat -c %s "$PRISTINE/data/$path")
        head -c $((size / 2)) "$PRISTINE/data/$path" >"$WORK/data/$path"
        ;;
    empty) : >"$WORK/data/$path" ;;
    *) fail "no such kind of damage: $kind" ;;
    esac
}

# shown: the pictures the game has shown so far, as passcount.c last wrote
# them (every 16th).
shown() {
    local n=0
    [ -s "$SCRATCH/flips" ] && read -r n _ < <(tail -n1 "$SCRATCH/flips")
    echo "${n:-0}"
}

# pictures: until the game has shown some more pictures: its passes have
# taken the keys before, and drawn with whatever data it has.
pictures() {
    local want=$(($(shown) + 16))
    poll 20 "more pictures" _shown_at_least "$want"
}
_shown_at_least() {
    _game_gone_check
    [ "$(shown)" -ge "$1" ]
}

# One case, in a subshell of its own so that a failure ends only the case.
run_case() {
    local kind=$1 path=$2
    rm -rf "${WORK:?}"
    cp -al "$PRISTINE" "$WORK"
    break_data "$kind" "$path"

    rm -f "$SCRATCH/flips"
    start_game "$WORK" "LD_PRELOAD=$PASSCOUNT" "PASSCOUNT_FILE=$SCRATCH/flips"
    echo "$GAME_PID" >"$SCRATCH/case.pid"
    find_window
    focus
    key_tap space
    pictures
    key_down Up
    pictures
    key_up Up
    key_tap Left
    key_tap Right
    key_tap Down
    pictures
    key_tap Escape
    expect_exit 0 5

    expected_out "$WORK" >"$SCRATCH/expected.out"
    expected_out "$WORK" "$path" >"$SCRATCH/expected-half.out"
    cmp -s "$SCRATCH/expected.out" "$GAME_OUT" ||
        { [ "$kind" = half ] && cmp -s "$SCRATCH/expected-half.out" "$GAME_OUT"; } || {
        log "expected:"
        show_text <"$SCRATCH/expected.out" >&2
        fail "standard output is not the messages due"
    }
}

_case_end() {
    local rc=$?
    [ -n "$GAME_PID" ] && _kill_wait "$GAME_PID"
    if [ "$rc" -ne 0 ]; then
        _show "game stdout" "$GAME_OUT"
        _show "game stderr" "$GAME_ERR"
    fi
    exit "$rc"
}

one_case() {
    (
        trap _case_end EXIT
        trap 'exit 1' INT TERM HUP
        run_case "$@"
    ) >"$SCRATCH/case.log" 2>&1
    local rc=$?
    rm -f "$SCRATCH/case.pid"
    return "$rc"
}

# worker LIST RESULTS: the cases of LIST, one after the other on one X
# server; a line "ok|FAIL MS KIND PATH" for each in RESULTS.
worker() {
    local list=$1 results=$2 kind path t0 rc
    PRISTINE=${SCRATCH:?}/pristine
    WORK=${SCRATCH:?}/work
    mkdir -p "$PRISTINE"
    cp -r "$DATA" "$PRISTINE/"
    start_x 24
    while read -r kind path; do
        t0=$(now_ms)
        one_case "$kind" "$path"
        rc=$?
        # Status 1 is one of the round's own ends. A pass stalled for most
        # of a second while Up charges costs that much stamina, and a busy
        # machine can stall one: such a case gets one more run.
        if [ "$rc" -ne 0 ] && grep -q 'status 1\b' "$SCRATCH/case.log"; then
            { echo "=== $kind $path ended by the round, run again"; cat "$SCRATCH/case.log"; } >&2
            one_case "$kind" "$path"
            rc=$?
        fi
        if [ "$rc" -eq 0 ]; then
            echo "ok $(($(now_ms) - t0)) $kind $path" >>"$results"
        else
            echo "FAIL $(($(now_ms) - t0)) $kind $path" >>"$results"
            { echo "=== $kind $path"; cat "$SCRATCH/case.log"; } >&2
        fi
    done <"$list"
}

# A worker cut short (time limit) ends the game of its current case too.
_worker_cleanup() {
    local rc=$?
    [ -s "$SCRATCH/case.pid" ] && _kill_wait "$(cat "$SCRATCH/case.pid")"
    (exit "$rc")
    _cleanup
}

case ${1:-} in
--list)
    list_cases
    exit
    ;;
--worker)
    trap _worker_cleanup EXIT
    worker "$2" "$3"
    exit 0
    ;;
esac

WORKERS=${1:-4}
list_cases | grep -E "${SWEEP_ONLY:-.}" >"$SCRATCH/cases" || true
CASES=$(wc -l <"$SCRATCH/cases")
while read -r kind path; do
    [ -e "$DATA/$path" ] || fail "data/$path is not there to break"
done <"$SCRATCH/cases"
[ "$CASES" -gt 0 ] || fail "no cases"
log "$CASES cases, $WORKERS at a time"

PIDS=""
_sweep_cleanup() {
    local rc=$? pid
    for pid in $PIDS; do
        _kill_wait "$pid"
    done
    (exit "$rc")
    _cleanup
}
trap _sweep_cleanup EXIT

T0=$(now_ms)
for w in $(seq 0 $((WORKERS - 1))); do
    awk -v w="$w" -v n="$WORKERS" '(NR - 1) % n == w' "$SCRATCH/cases" >"$SCRATCH/cases.$w"
    : >"$SCRATCH/results.$w"
    E2E_LIMIT=$((E2E_LIMIT - 5)) bash "$0" --worker "$SCRATCH/cases.$w" "$SCRATCH/results.$w" &
    PIDS="$PIDS $!"
done
for pid in $PIDS; do
    wait "$pid"
done
PIDS=""

cat "$SCRATCH"/results.* >"$SCRATCH/results"
DONE=$(wc -l <"$SCRATCH/results")
FAILED=$(grep -c '^FAIL' "$SCRATCH/results")
SLOWEST=$(sort -k2,2n "$SCRATCH/results" | tail -n1 | awk '{ print $3, $4, "(" $2, "ms)" }')
log "$DONE of $CASES cases run in $(($(now_ms) - T0)) ms, $FAILED failed; slowest: $SLOWEST"
grep '^FAIL' "$SCRATCH/results" >&2
[ "$FAILED" -eq 0 ] || fail "$FAILED cases failed"
[ "$DONE" -eq "$CASES" ] || fail "only $DONE of $CASES cases ran"
