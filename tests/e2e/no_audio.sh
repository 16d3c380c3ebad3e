#!/bin/bash
# An audio device that cannot open: the game says so once, in its own
# Latin-1 words followed by SDL's error text, and plays on in silence. On
# Windows (under Wine with no audio driver) it is DirectSound that fails.
. "$(dirname "$0")/lib.sh" || exit 1

DRIVER=no_such_audio_driver

start_x 24

if [ "$SDL_LIB" = wine ]; then
    NO_AUDIO=(SDL_AUDIODRIVER= "WINEDLLOVERRIDES=$WINE_DLLS;winealsa.drv,winepulse.drv=")
    # What follows SDL's prefix is Wine's text for the failure.
    printf '\344\344net ei toimiDirectSoundCreate: ' >"$SCRATCH/expected.out"
else
    NO_AUDIO=("SDL_AUDIODRIVER=$DRIVER")
    # SDL's text for this failure, as a program opening the audio alike sees it.
    sdl_env SDL_AUDIODRIVER=$DRIVER "$LUMPEKO_TOOLS/audioerr" >"$SCRATCH/sdl_error" 2>"$SCRATCH/audioerr.log"
    [ $? = 1 ] || fail "the audio opened with driver $DRIVER: $(cat "$SCRATCH/audioerr.log")"
    [ -s "$SCRATCH/sdl_error" ] || fail "SDL gave no error text"
    { printf '\344\344net ei toimi'; cat "$SCRATCH/sdl_error"; } >"$SCRATCH/expected.out"
fi

start_game "$LUMPEKO_ROOT" "${NO_AUDIO[@]}"
find_window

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
if [ "$SDL_LIB" = wine ]; then
    size=$(stat -c %s "$SCRATCH/expected.out")
    cmp -s -n "$size" "$SCRATCH/expected.out" "$GAME_OUT" && [ "$(stat -c %s "$GAME_OUT")" -gt "$size" ] &&
        [ "$(grep -c toimi "$GAME_OUT")" = 1 ]
else
    cmp -s "$SCRATCH/expected.out" "$GAME_OUT"
fi || {
    log "expected:"
    show_text <"$SCRATCH/expected.out" >&2
    fail "standard output is not the no-audio message"
}
