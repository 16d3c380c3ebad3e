#!/bin/bash
# --scale 2 on a large screen: a 2048x1200 window on the SDL2-backed
# library, which scales on the GPU; classic SDL cannot scale a window, so
# there the game says so in one line on standard error and plays at
# 1024x600.
. "$(dirname "$0")/lib.sh" || exit 1

start_x 24 2560x1600
start_game "$LUMPEKO_ROOT" -- --scale 2
find_window
focus

case $SDL_LIB in
compat) want=2048x1200 notes=0 ;;
classic) want=1024x600 notes=1 ;;
esac
size() { [ "$(window_size)" = "$want" ]; }
poll 5 "a window of $want" size

key_tap Escape
expect_exit 0 5
got=$(grep -c "cannot scale the window" "$GAME_ERR")
[ "$got" = "$notes" ] || fail "$got notes that the window cannot be scaled, expected $notes"
[ ! -s "$GAME_OUT" ] || fail "standard output is not empty"
