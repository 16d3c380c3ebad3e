#!/bin/bash
# Recorded games on the runtime under test (classic SDL, sdl12-compat, the
# Windows zip under Wine):
#   fixtures  every replay kept in tests/replays, watched as fast as it
#             goes in a window: the line of outcomes.txt, its status, and
#             the window's last picture pixel for pixel as lumpeko_shots
#             draws it; and those that 1.5.0 kept (tests/replays/1.5.0),
#             on SDL's dummy display: their lines and statuses
#   record    a game played by real keys and recorded, then watched on
#             SDL's dummy display: the same end, the same clock, the same
#             state (a replay that went another way would end with 65), and
#             on Linux the same sounds started at the same pictures
#   signals   a recording ended by SIGINT, SIGTERM, SIGHUP, SIGSEGV and
#             SIGKILL: each is whole and says so, or (killed outright)
#             keeps all but its last second and says it was cut short
#   errors    files that are no replay: one line on stderr, status 65, and
#             no window; a recording that cannot be written: 73
# REPLAY_FRAMES: the folder where replays_repeat leaves the last picture of
# each fixture, as lumpeko_shots draws it.
# Six games watched as fast as they go: sdl12-compat draws a picture on
# Xvfb in about 15 ms, and a busy machine takes its time.
if [ "${1:-}" = fixtures ]; then E2E_LIMIT=${E2E_LIMIT:-200}; else E2E_LIMIT=${E2E_LIMIT:-80}; fi
. "$(dirname "$0")/../play/play.sh" || exit 1

MODE=${1:?fixtures, record, signals or errors}
REPLAYS=$(cd "$E2E_SRC/../replays" && pwd)

# watch_dummy FILE [VAR=VALUE...]: the replay watched on SDL's dummy
# display, on the runtime under test; its line in WATCHED, its status in
# WATCHED_STATUS.
watch_dummy() {
    WATCHED_STATUS=0
    (cd "$LUMPEKO_ROOT" && exec env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "${SDL_ENV[@]}" "${@:2}" "${GAME_RUNNER[@]}" "$LUMPEKO" --replay "$1" --fast) \
        >"$SCRATCH/watched.out" 2>"$SCRATCH/watched.err" || WATCHED_STATUS=$?
    WATCHED=$(tr -d '\r' <"$SCRATCH/watched.out")
}

# The line a replay gives, and its status, as outcomes.txt keeps them (of
# the folder DIR, tests/replays by default).
outcome_of() { # NAME [DIR]
    sed -n "s/^$1 //p" "${2:-$REPLAYS}/outcomes.txt"
}

case $MODE in
fixtures)
    : "${REPLAY_FRAMES:?set REPLAY_FRAMES to the folder of the last pictures}"
    start_x 24
    # Without a window manager Wine waits two seconds as a window goes.
    [ "$SDL_LIB" = wine ] && start_wm
    for replay in "$REPLAYS"/*.replay; do
        name=$(basename "$replay" .replay)
        read -r want line <<<"$(outcome_of "$name")"
        [ -s "$REPLAY_FRAMES/$name.bmp" ] || fail "no last picture of $name in $REPLAY_FRAMES"
        start_game "$LUMPEKO_ROOT" -- --replay "$replay" --fast
        find_window
        # The line comes as the replay ends; its last picture stays a while.
        poll 60 "$name's outcome line" grep -q '^replay: ' "$GAME_OUT"
        shot "$SCRATCH/$name.ppm" || fail "no picture of $name's end"
        focus
        key_tap Escape
        wait_exit 10
        [ "$GAME_STATUS" = "$want" ] || fail "$name: status $GAME_STATUS, not $want"
        got=$(tr -d '\r' <"$GAME_OUT")
        [ "$got" = "$line" ] || fail "$name said \"$got\", not \"$line\""
        differ=$(img diff "$SCRATCH/$name.ppm" "$REPLAY_FRAMES/$name.bmp")
        [ "$differ" = 0 ] || fail "$name's last picture differs in $differ pixels"
        log "$name: $line, its last picture the same"
    done
    # Recorded by 1.5.0, whose fingerprint of the data was another.
    for replay in "$REPLAYS"/1.5.0/*.replay; do
        name=$(basename "$replay" .replay)
        read -r want line <<<"$(outcome_of "$name" "$REPLAYS/1.5.0")"
        watch_dummy "$replay"
        [ "$WATCHED_STATUS" = "$want" ] ||
            fail "1.5.0's $name: status $WATCHED_STATUS, not $want: $(cat "$SCRATCH/watched.err")"
        [ "$WATCHED" = "$line" ] || fail "1.5.0's $name said \"$WATCHED\", not \"$line\""
        log "1.5.0's $name: $line"
    done
    ;;

record)
    # On Linux the sounds the game starts are written down too, to set the
    # replay's beside them.
    SOUNDS=()
    [ "$SDL_LIB" != wine ] && SOUNDS=("LD_PRELOAD=$LUMPEKO_TOOLS/libsoundlog.so")
    open_title 24 "$LUMPEKO_ROOT" "${SOUNDS[@]}" "SOUNDLOG=$SCRATCH/played.log" \
        -- --record "$SCRATCH/game.replay"
    focus
    key_tap space
    poll 15 "the round's background" region_shows "$DATA/tausta2.bmp" $ROUND_BOX
    # A swear; the whisk, cut short by a tap of Up; a throw; a beer; the
    # mouse moved; Escape. Each key held a moment, so that the game sees it
    # down as it reads its event, and each action seen in the bather's pose.
    key_hold Down 100
    key_hold Right 100
    poll 15 "the whisk" pose_is piiska
    key_tap Up
    poll 15 "the whisk cut short" pose_is ukko
    key_down Up
    poll 15 "the throw" pose_is kiuas
    key_up Up
    poll 15 "the bather idle" pose_is ukko
    key_hold Left 100
    poll 15 "the beer" pose_is kalja
    xdotool mousemove --window "$WIN" 300 200
    key_tap Escape
    # Escape quits. On a machine so slow that eight seconds pass between
    # the beer and Escape, the beer's hundred frames, each as strong as it
    # is long, end the round by the hangover first: the replay must then
    # end so too.
    wait_exit 10
    case $GAME_STATUS in
    0) end=quit ;;
    1) end=hangover ;;
    *) fail "exit status $GAME_STATUS, expected 0 (or 1, the hangover, on a slow machine)" ;;
    esac
    [ -s "$SCRATCH/game.replay" ] || fail "no recording"
    SOUNDS+=("SOUNDLOG=$SCRATCH/replayed.log")
    watch_dummy "$SCRATCH/game.replay" "${SOUNDS[@]}"
    [ "$WATCHED_STATUS" = "$GAME_STATUS" ] ||
        fail "watched: status $WATCHED_STATUS, not $GAME_STATUS: $(cat "$SCRATCH/watched.err")"
    echo "$WATCHED" | grep -qE "^replay: $end, clock [0-9]+\.[0-9]{3} ms, [0-9]+ passes, state [0-9a-f]{16}" ||
        fail "watched: \"$WATCHED\", not the $end"
    log "recorded and watched: $WATCHED ($(stat -c %s "$SCRATCH/game.replay") bytes)"
    if [ "$SDL_LIB" != wine ]; then
        # Swearing (0), the whisk (3), the ladle (2), the beer (1).
        [ "$(cut -d' ' -f2 "$SCRATCH/played.log" | uniq | tr '\n' ' ')" = "0 3 2 1 " ] ||
            fail "the game played the sounds $(cut -d' ' -f2 "$SCRATCH/played.log" | tr '\n' ' ')"
        cmp "$SCRATCH/played.log" "$SCRATCH/replayed.log" ||
            fail "the replay started other sounds, or at other pictures, than the game"
        log "the same $(wc -l <"$SCRATCH/played.log") sounds at the same pictures"
    fi
    ;;

signals)
    [ "$SDL_LIB" != wine ] || fail "no signals on Windows"
    start_x 24
    for sig in INT TERM HUP SEGV KILL; do
        start_game "$LUMPEKO_ROOT" "SDL_AUDIODRIVER=dummy" -- --record "$SCRATCH/$sig.replay"
        find_window
        wait_title 10
        T0=$(now_ms)
        # Killed outright, a recording keeps all but its last second: the
        # game's clock ran at least this long since the title showed.
        [ "$sig" = KILL ] && sleep 1.5
        ran=$(elapsed_ms "$T0")
        kill -"$sig" "$GAME_PID"
        wait_exit 10
        case $sig in
        INT | TERM) want=0 how="quit" ;; # SDL makes them a closed window
        HUP) want=129 how="signal 1" ;;
        SEGV) want=139 how="signal 11" ;;
        KILL) want=137 how="cut short" ;;
        esac
        [ "$GAME_STATUS" = "$want" ] || fail "$sig: the game ended with $GAME_STATUS, not $want"
        watch_dummy "$SCRATCH/$sig.replay"
        case $sig in
        KILL) [ "$WATCHED_STATUS" = 65 ] || fail "$sig: watched with status $WATCHED_STATUS" ;;
        *) [ "$WATCHED_STATUS" = "$want" ] ||
            fail "$sig: watched with status $WATCHED_STATUS: $(cat "$SCRATCH/watched.err")" ;;
        esac
        echo "$WATCHED" | grep -q "^replay: $how, " || fail "$sig: watched: \"$WATCHED\""
        if [ "$sig" = KILL ]; then
            clock=$(echo "$WATCHED" | sed -n 's/.*clock \([0-9]*\)\..*/\1/p')
            [ "$clock" -ge $((ran - 1000)) ] ||
                fail "killed $ran ms after the title, the recording holds $clock ms of the clock"
        fi
        log "$sig: $WATCHED"
    done
    ;;

errors)
    mkdir -p "$SCRATCH/bad/folder.replay"
    printf 'FILES: 3\n' >"$SCRATCH/bad/text.replay"
    : >"$SCRATCH/bad/empty.replay"
    head -c 20 "$REPLAYS/quit.replay" >"$SCRATCH/bad/cut.replay"
    for f in missing text empty cut folder; do
        file=$SCRATCH/bad/$f.replay
        watch_dummy "$file"
        [ "$WATCHED_STATUS" = 65 ] || fail "$f: status $WATCHED_STATUS"
        [ -z "$WATCHED" ] || fail "$f: said \"$WATCHED\" on its standard output"
        err=$(tr -d '\r' <"$SCRATCH/watched.err")
        [ "$(echo "$err" | grep -c '^lumpeko: ')" = 1 ] || fail "$f: said \"$err\""
        log "$f: $err"
    done
    # A recording that cannot be written: 73, before any window.
    status=0
    (cd "$LUMPEKO_ROOT" && exec env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "${SDL_ENV[@]}" "${GAME_RUNNER[@]}" "$LUMPEKO" --record "$SCRATCH/no/folder/game.replay") \
        >/dev/null 2>"$SCRATCH/record.err" || status=$?
    [ "$status" = 73 ] || fail "a recording into no folder: status $status"
    err=$(tr -d '\r' <"$SCRATCH/record.err")
    [ "$(echo "$err" | grep -c '^lumpeko: cannot write ')" = 1 ] || fail "a recording into no folder: \"$err\""
    log "no folder: $err"
    ;;
*) fail "no mode $MODE" ;;
esac
