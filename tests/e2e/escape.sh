#!/bin/bash
# Escape on the title screen ends the game with status 0.
. "$(dirname "$0")/lib.sh" || exit 1

open_title 24
focus
key_tap Escape
expect_exit 0 5
