#!/bin/bash
# Closing the window as a window manager would ends the game with status 0.
. "$(dirname "$0")/lib.sh"

start_x 24
start_game "$LUMPEKO_ROOT"
find_window
wait_title 10
"$LUMPEKO_TOOLS/closewin" "$WIN" || fail "could not send WM_DELETE_WINDOW"
expect_exit 0 5
