#!/bin/bash
# The Windows build from a console: --version, --help and a bad option print
# where they are run and end with 0, 0 and 64; nothing is written beside the
# exe. Started from a folder without data/, the game finds the one beside
# the exe; --scale says that this SDL cannot scale, and the window stays
# 1024x600.
. "$(dirname "$0")/../e2e/lib.sh" || exit 1

[ "$SDL_LIB" = wine ] || fail "for the Windows build (LUMPEKO_SDL=wine)"
BESIDE=$(ls "$LUMPEKO_ROOT")

# run ARGS...: the game with no display at all; OUT, ERR and STATUS.
run() {
    (
        cd "$LUMPEKO_ROOT" || exit 99
        unset DISPLAY
        sdl_env "${GAME_RUNNER[@]}" "$LUMPEKO" "$@" >"$SCRATCH/out" 2>"$SCRATCH/err"
    )
    STATUS=$?
    # Text written on Windows ends its lines with CR LF.
    OUT=$(tr -d '\r' <"$SCRATCH/out")
    ERR=$(tr -d '\r' <"$SCRATCH/err")
}

run --version
[ "$STATUS" = 0 ] || fail "--version: status $STATUS"
[ "$OUT" = "Lumpeko $(sed -n 's/^project(Lumpeko VERSION \([0-9.]*\).*/\1/p' "$E2E_SRC/../../CMakeLists.txt")" ] ||
    fail "--version printed '$OUT'"
run --help
[ "$STATUS" = 0 ] && [ -z "$ERR" ] || fail "--help: status $STATUS, standard error '$ERR'"
[ "$(echo "$OUT" | head -n1)" = "Usage: lumpeko [OPTION]..." ] || fail "--help printed: $OUT"
run --bogus
[ "$STATUS" = 64 ] && [ -z "$OUT" ] || fail "--bogus: status $STATUS, standard output '$OUT'"
[ "$ERR" = "lumpeko: unknown option '--bogus' (see lumpeko --help)" ] || fail "--bogus said '$ERR'"

# Wine's desktop process of the runs above has no display: end it.
sdl_env wineserver -k

# From elsewhere, as a shortcut or a console in another folder starts it.
start_x 24
mkdir "$SCRATCH/elsewhere"
start_game "$SCRATCH/elsewhere" -- --scale 2
find_window
wait_title 10
[ "$(window_size)" = 1024x600 ] || fail "the window is $(window_size) with --scale 2, not 1024x600"
focus
key_tap Escape
expect_exit 0 5
grep -qF "lumpeko: SDL 1.2.15 cannot scale the window (--scale needs sdl12-compat): playing at 1024x600" "$GAME_ERR" ||
    fail "--scale 2 did not say that it cannot scale"

[ "$(ls "$LUMPEKO_ROOT")" = "$BESIDE" ] || fail "files appeared beside the exe: $(ls "$LUMPEKO_ROOT")"
[ -z "$(ls "$SCRATCH/elsewhere")" ] || fail "files appeared in the working directory: $(ls "$SCRATCH/elsewhere")"
