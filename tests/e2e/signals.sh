#!/bin/bash
# A fatal signal in the round ends the game with that signal's status,
# every time: the clean-up must not hang even when the signal lands inside
# a flip, so each one is sent several times at random moments. The game's
# alarm cuts its clean-up at 1 s and it ends in about 0.3 s even beside
# four busy processes; beside builds writing to the disk it once took over
# 2 s and ended moments later. A hang lasts for good: the bound is 10 s.
# SIGTERM and SIGINT end the game as closing the window does, with status 0.
#   signals.sh TRIES
E2E_LIMIT=${E2E_LIMIT:-80}
. "$(dirname "$0")/lib.sh" || exit 1

TRIES=${1:-2}
# The game runs from the repository: no core files there.
ulimit -c 0

# send SIGNAL STATUS: a game into the round, the signal at a random moment,
# and the status expected within 10 s.
send() {
    local sig=$1 want=$2 sent
    start_game "$LUMPEKO_ROOT"
    find_window
    to_round
    sleep "0.$((RANDOM % 300))"
    _game_gone_check
    sent=$(now_ms)
    kill -s "$sig" "$GAME_PID"
    wait_exit 10 || fail "SIG$sig: the game did not end within 10 s"
    [ "$GAME_STATUS" = "$want" ] ||
        fail "SIG$sig: status $GAME_STATUS, expected $want"
    log "SIG$sig: status $GAME_STATUS after $(elapsed_ms "$sent") ms"
}

start_x 24
for _ in $(seq "$TRIES"); do
    for sig in SEGV BUS FPE ILL ABRT; do
        send "$sig" $((128 + $(kill -l "$sig")))
    done
done
send TERM 0
send INT 0
