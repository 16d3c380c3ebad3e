#!/bin/bash
# Closing the window as a window manager would ends the game with status 0.
. "$(dirname "$0")/lib.sh" || exit 1

open_title 24
"$LUMPEKO_TOOLS/closewin" "$WIN" || fail "could not send WM_DELETE_WINDOW"
expect_exit 0 5
