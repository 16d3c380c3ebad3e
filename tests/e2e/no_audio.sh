#!/bin/bash
# An audio device that cannot open: the game says so once, in its own
# Latin-1 words followed by SDL's error text, and plays on in silence.
. "$(dirname "$0")/lib.sh"

DRIVER=no_such_audio_driver

start_x 24

# SDL's text for this failure, as a program opening the audio alike sees it.
sdl_env SDL_AUDIODRIVER=$DRIVER "$LUMPEKO_TOOLS/audioerr" >"$SCRATCH/sdl_error" 2>"$SCRATCH/audioerr.log"
[ $? = 1 ] || fail "the audio opened with driver $DRIVER: $(cat "$SCRATCH/audioerr.log")"
[ -s "$SCRATCH/sdl_error" ] || fail "SDL gave no error text"
{ printf '\344\344net ei toimi'; cat "$SCRATCH/sdl_error"; } >"$SCRATCH/expected.out"

start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=$DRIVER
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
cmp "$SCRATCH/expected.out" "$GAME_OUT" || {
    log "expected:"
    od -An -c "$SCRATCH/expected.out" >&2
    fail "standard output is not the no-audio message"
}
