#!/bin/bash
# The Windows build on a machine without a sound device (Wine with no audio
# driver): the game says so once, in its own Latin-1 words followed by
# SDL's text for DirectSound's failure, and plays on in silence.
. "$(dirname "$0")/../e2e/lib.sh"

[ "$SDL_LIB" = wine ] || fail "for the Windows build (LUMPEKO_SDL=wine)"

start_x 24
start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER= \
    "WINEDLLOVERRIDES=mscoree,mshtml=;winealsa.drv,winepulse.drv="
find_window
wait_title 10

# Every sound of the round, with nothing to play it on.
focus
key_tap space
key_hold Up 200
key_tap Down
key_tap Left
observe 300
key_tap Right
observe 300

key_tap Escape
expect_exit 0 5
printf '\344\344net ei toimiDirectSoundCreate: ' >"$SCRATCH/expected.out"
size=$(stat -c %s "$SCRATCH/expected.out")
cmp -n "$size" "$SCRATCH/expected.out" "$GAME_OUT" &&
    [ "$(stat -c %s "$GAME_OUT")" -gt "$size" ] &&
    [ "$(grep -c toimi "$GAME_OUT")" = 1 ] || {
    od -An -c "$GAME_OUT" >&2
    fail "standard output is not the no-audio message once, with DirectSound's error"
}
