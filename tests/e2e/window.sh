#!/bin/bash
# The game opens one window, captioned exactly "Lumpeko", 1024 by 600.
. "$(dirname "$0")/lib.sh" || exit 1

start_x "${1:-24}"
start_game "$LUMPEKO_ROOT"

# SDL2's renderer has nothing for an 8-bit X visual, so on the SDL2-backed
# library the game cannot open its window there: it says so and ends with
# the video mode's status.
if [ "$SDL_LIB" = compat ] && [ "$DEPTH" = 8 ]; then
    expect_exit 2 5
    grep -q "^Couldn't set 1024x600 video mode: ." "$GAME_OUT" ||
        fail "no video mode message on standard output"
    exit 0
fi
find_window

[ "$(xdotool search --name '^Lumpeko$' | wc -l)" = 1 ] || fail "more than one window named Lumpeko"
[ "$(xdotool getwindowname "$WIN")" = Lumpeko ] || fail "caption is '$(xdotool getwindowname "$WIN")'"
size=$(window_size)
[ "$size" = 1024x600 ] || fail "window is $size, not 1024x600"

# The stove as its icon: classic SDL hands X an icon bitmap, the SDL2-backed
# library the window manager's colour icon.
case $SDL_LIB in
classic) xprop -id "$WIN" WM_HINTS | grep -q "bitmap id # to use for icon" ;;
compat) xprop -id "$WIN" _NET_WM_ICON | grep -q "Icon (64 x 64)" ;;
esac || fail "no icon on the window: $(xprop -id "$WIN" WM_HINTS _NET_WM_ICON | cut -c1-200)"

stop_game
