#!/bin/bash
# The game built with AddressSanitizer and UBSan, played with random presses
# and releases of Space and the arrows and random moves of the mouse over the
# window, its clock sped up, until the game ends by itself. Each game must
# end with status 1 (time limit, heat, stamina or hangover) and leave no
# sanitizer report. Games follow one another until SOAK_SECONDS have passed.
#
#   soak.sh GAME-BINARY
#
# SOAK_SEED (default 20240611) makes a run repeatable: the same seed gives
# the same keys. SOAK_SPEED is the clock's speed-up (x10).
E2E_LIMIT=${E2E_LIMIT:-100}
. "$(dirname "$0")/../e2e/lib.sh" || exit 1

# start_game runs $LUMPEKO.
# shellcheck disable=SC2034
LUMPEKO=${1:?the game built with the sanitizers}
SEED=${SOAK_SEED:-20240611}
SPEED=${SOAK_SPEED:-10}
SOAK_SECONDS=${SOAK_SECONDS:-15}
# A game lasts five minutes of its clock at the most, plus the moment that
# the end picture stays up; ASan and a busy machine slow it down.
GAME_LIMIT=$((300 * 2 / SPEED + 10))

# Frame sets and SDL's buffers live until exit by design: no leak check.
# The sanitizers exit with statuses of their own, never the game's 1, and
# keep SIGSEGV to themselves so that a crash is reported, not swallowed by
# SDL's parachute. libfaketime comes first in the preload, ahead of ASan's
# run-time, which is then told not to mind.
SANITIZERS=(
    "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:exitcode=86:allow_user_segv_handler=0:verify_asan_link_order=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=87"
)
REPORT='ERROR: AddressSanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer|==[0-9]+==ERROR'

KEYS=(Up Down Left Right space)
declare -A HELD

# act: one random input. Keys go down and up at random, so some are held
# for long and several at once; a tap is a press and release together.
act() {
    local k=${KEYS[RANDOM % ${#KEYS[@]}]}
    case $((RANDOM % 4)) in
    0 | 1)
        if [ -n "${HELD[$k]:-}" ]; then
            unset "HELD[$k]"
            xdotool keyup "$k"
        else
            HELD[$k]=1
            xdotool keydown "$k"
        fi
        ;;
    2) xdotool key "$k" ;;
    3) xdotool mousemove $((RANDOM % WIN_W)) $((RANDOM % WIN_H)) ;;
    esac
}

release_all() {
    local k
    for k in "${!HELD[@]}"; do
        xdotool keyup "$k"
    done
    HELD=()
}

# play_one SEED: one whole game; fails unless it ends by itself with 1.
play_one() {
    local seed=$1 end n=0
    RANDOM=$seed
    start_game "$LUMPEKO_ROOT" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=+0 x$SPEED" "${SANITIZERS[@]}"
    find_window 20
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    WIN_W=$WIDTH WIN_H=$HEIGHT
    focus
    # A moment on the title, then into the round.
    xdotool mousemove $((RANDOM % WIN_W)) $((RANDOM % WIN_H))
    sleep 0.$((RANDOM % 3))
    xdotool key space
    end=$(($(now_ms) + GAME_LIMIT * 1000))
    while game_alive && [ "$(now_ms)" -lt "$end" ]; do
        act
        n=$((n + 1))
        sleep "0.0$((RANDOM % 5))"
    done
    release_all
    wait_exit 5
    if grep -Eq "$REPORT" "$GAME_ERR"; then
        grep -E -A30 "$REPORT" "$GAME_ERR" | head -60 >&2
        fail "seed $seed: a sanitizer report"
    fi
    [ "$GAME_STATUS" = 1 ] || fail "seed $seed: exit status $GAME_STATUS after $n inputs, expected 1"
    log "seed $seed: status 1 after $n inputs"
}

start_x 24
log "soak: seed $SEED, clock x$SPEED, ${SOAK_SECONDS}s of games"
T0=$(now_ms)
GAMES=0
while [ "$GAMES" -eq 0 ] || [ $(($(now_ms) - T0)) -lt $((SOAK_SECONDS * 1000)) ]; do
    t=$(now_ms)
    play_one $((SEED + GAMES))
    log "  game $((GAMES + 1)) took $(($(now_ms) - t)) ms"
    GAMES=$((GAMES + 1))
done
log "soak: $GAMES games in $(($(now_ms) - T0)) ms, no sanitizer report"
