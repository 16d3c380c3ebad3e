#!/bin/bash
# The title screen: the background with the four decorations drawn over it
# in order, their pure green keyed out. Expected from the data files.
. "$(dirname "$0")/lib.sh"

start_x "${1:-24}"
start_game "$LUMPEKO_ROOT"
find_window
wait_title 10
cat "$VERDICT"

stop_game
