#!/bin/bash
# F11 and Alt+Enter each cover the whole screen and give the 1024x600
# window back, on the title and in the round, while the game plays on;
# --fullscreen starts covered. A white root shows what the game leaves
# uncovered. A window manager runs, as on a desktop: the SDL2-backed library
# asks it for fullscreen. Under Wine none runs: Wine sizes its windows itself
# then, while with openbox now and then the two race and the X window stays
# 1024x600 though Wine has made it fullscreen.
#   fullscreen.sh keys|option
. "$(dirname "$0")/lib.sh" || exit 1

# white_share: the share of the screen, in percent, that shows the root.
white_share() {
    "$LUMPEKO_TOOLS/xgrab" root "$SCRATCH/root.ppm" 2>>"$SCRATCH/xgrab.log" || return 1
    /usr/bin/python3 - "$SCRATCH/root.ppm" <<'PY'
import sys
from PIL import Image, ImageChops
pic = Image.open(sys.argv[1]).convert("RGB")
r, g, b = (c.point(lambda v: 255 if v == 255 else 0) for c in pic.split())
white = ImageChops.darker(ImageChops.darker(r, g), b).histogram()[255]
print(white * 100 // (pic.width * pic.height))
PY
}

# The window alone covers 1024*600 of 1280*1024 pixels: about 53% stays white.
covered() { _game_gone_check; [ "$(white_share)" -lt 1 ]; }
windowed() {
    _game_gone_check
    [ "$(white_share)" -gt 40 ] && [ "$(window_size)" = 1024x600 ]
}

# Once the game has ended, nothing of it stays on the screen.
windowed_gone() { [ "$(white_share)" -ge 99 ]; }

# toggle KEYS...: into fullscreen and back with the same keys.
toggle() {
    key_tap "$@"
    poll 10 "fullscreen with $*" covered
    key_tap "$@"
    poll 10 "the window back after $*" windowed
}

start_x 24 1280x1024 -wr
[ "$SDL_LIB" = wine ] || start_wm
case ${1:-keys} in
keys)
    start_game "$LUMPEKO_ROOT"
    find_window
    wait_title 10
    focus
    poll 5 "the window on a white screen" windowed
    toggle F11
    toggle alt+Return
    # The title is the same picture as before.
    wait_title 5
    to_round
    toggle F11
    region_shows "$DATA/tausta2.bmp" $ROUND_BOX || fail "the round is gone after fullscreen"
    ;;
option)
    start_game "$LUMPEKO_ROOT" -- --fullscreen
    find_window
    poll 10 "fullscreen from the start" covered
    focus
    key_tap F11
    poll 10 "the window after F11" windowed
    wait_title 5
    ;;
esac

key_tap Escape
expect_exit 0 5
poll 5 "the white root again" windowed_gone
