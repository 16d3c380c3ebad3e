#!/bin/bash
# The title screen: the background with the four decorations drawn over it
# in order, their pure green keyed out. Expected from the data files.
. "$(dirname "$0")/lib.sh" || exit 1

open_title "${1:-24}"
cat "$VERDICT"

stop_game
