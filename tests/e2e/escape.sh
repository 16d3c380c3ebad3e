#!/bin/bash
# Escape on the title screen ends the game with status 0.
. "$(dirname "$0")/lib.sh"

start_x 24
start_game "$LUMPEKO_ROOT"
find_window
wait_title 10
focus
key_tap Escape
expect_exit 0 5
