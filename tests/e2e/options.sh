#!/bin/bash
# The command line needs no display: --help and --version print and end
# with 0, a bad option or value says so on standard error and ends with 64,
# and none of them opens a window or starts SDL.
. "$(dirname "$0")/lib.sh" || exit 1

# run ARGS...: the game with no display at all; OUT, ERR and STATUS.
run() {
    (
        unset DISPLAY
        sdl_env "$LUMPEKO" "$@" >"$SCRATCH/out" 2>"$SCRATCH/err"
    )
    STATUS=$?
    OUT=$(cat "$SCRATCH/out")
    ERR=$(cat "$SCRATCH/err")
}

for help in --help -h; do
    run "$help"
    [ "$STATUS" = 0 ] || fail "$help: status $STATUS"
    [ -z "$ERR" ] || fail "$help: standard error: $ERR"
    for word in "Usage: lumpeko" --fullscreen -f "--scale N" "--record FILE" "--replay FILE" \
        --fast --help --version \
        Space Up Left Right Down F11 Alt+Enter M Escape; do
        grep -qF -- "$word" "$SCRATCH/out" || fail "$help does not mention $word"
    done
done

run --version
[ "$STATUS" = 0 ] && [ -z "$ERR" ] || fail "--version: status $STATUS, standard error '$ERR'"
echo "$OUT" | grep -qxE 'Lumpeko [0-9]+\.[0-9]+\.[0-9]+' || fail "--version printed '$OUT'"

# A bad command line, and what its one line of complaint must name.
while read -r word args; do
    # shellcheck disable=SC2086 # the words of one command line
    run $args
    [ "$STATUS" = 64 ] || fail "'$args': status $STATUS, expected 64"
    [ -z "$OUT" ] || fail "'$args': standard output '$OUT'"
    [ "$(wc -l <"$SCRATCH/err")" = 1 ] || fail "'$args': not one line on standard error: $ERR"
    case $ERR in *"$word"*--help*) ;; *) fail "'$args': '$ERR' names no '$word' and no --help" ;; esac
done <<'CASES'
--bogus    --bogus
-x         -x
extra      --fullscreen extra
'0'        --scale=0
'4.5'      --scale 4.5
'two'      --scale two
'--scale'  --scale
'--fast'   --fast
'--replay' --replay
'--record' --record a --replay b
CASES
