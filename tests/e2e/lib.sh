# shellcheck shell=bash
# Shared functions of the end-to-end tests. A test script sources this file,
# then starts its own X server and game, drives it with real key presses and
# checks screenshots, the exit status, standard output and the sound.
#
# Environment (set by CTest):
#   LUMPEKO        the game binary
#   LUMPEKO_ROOT   a directory holding data/ (the game's usual working dir)
#   LUMPEKO_TOOLS  the directory of the helper programs built with the tests
#   LUMPEKO_SDL    classic (default) or compat: which SDL 1.2 library the
#                  same binary runs on (compat: the SDL2-backed sdl12-compat);
#                  wine: LUMPEKO is then the Windows zip, which is unpacked
#                  into the scratch directory and played under Wine, with
#                  the prefix WINEPREFIX
#   E2E_KEEP=1     keep the scratch directory for a look afterwards
#
# Everything a test starts is killed on exit, and the whole test is cut
# short at E2E_LIMIT seconds, so a hung game fails instead of hanging ctest.

set -u

: "${LUMPEKO:?set LUMPEKO to the game binary}"
: "${LUMPEKO_ROOT:?set LUMPEKO_ROOT to the directory holding data/}"
: "${LUMPEKO_TOOLS:=$(dirname "$LUMPEKO")/tests/e2e}"
E2E_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_LIMIT=${E2E_LIMIT:-45}
DATA=$LUMPEKO_ROOT/data

# The SDL 1.2 under test. The binary is built against classic SDL; the
# SDL2-backed library sits in a directory of its own and is picked with
# LD_LIBRARY_PATH, for the game and for the helpers that stand in for it.
SDL_LIB=${LUMPEKO_SDL:-classic}
COMPAT_DIR=/usr/lib/x86_64-linux-gnu/sdl12-compat
# What runs the game: the binary itself, or Wine.
GAME_RUNNER=()
case $SDL_LIB in
classic) SDL_ENV=() ;;
compat)
    [ -e "$COMPAT_DIR/libSDL-1.2.so.0" ] || { echo "FAIL: no $COMPAT_DIR (libsdl1.2-compat)" >&2; exit 1; }
    SDL_ENV=("LD_LIBRARY_PATH=$COMPAT_DIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
    ;;
wine)
    : "${WINEPREFIX:?set WINEPREFIX to the Wine prefix of the tests}"
    [ -f "$LUMPEKO" ] || { echo "FAIL: no Windows zip $LUMPEKO: make windows first" >&2; exit 1; }
    # As the prefix was made (tests/windows/prefix.sh).
    WINE_DLLS="mscoree,mshtml,winemenubuilder.exe="
    SDL_ENV=("WINEPREFIX=$WINEPREFIX" WINEDEBUG=-all "WINEDLLOVERRIDES=$WINE_DLLS")
    GAME_RUNNER=(wine)
    ;;
*) echo "FAIL: LUMPEKO_SDL is '$SDL_LIB', not classic, compat or wine" >&2; exit 1 ;;
esac

SCRATCH=""
X_PID=""
WM_PID=""
GAME_PID=""
GAME_STATUS=""
WIN=""
DEPTH=24
GAME_OUT=""
GAME_ERR=""
GAME_AUDIO=""
WATCHDOG_PID=""

# --- bookkeeping ------------------------------------------------------------

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

log() {
    echo "$*" >&2
}

now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((t / 1000))
}

# elapsed_ms SINCE: milliseconds since a now_ms reading.
elapsed_ms() {
    echo $(($(now_ms) - $1))
}

_kill_wait() { # pid: TERM, then KILL if it lingers; reaps it
    local pid=$1
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 40); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.025
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

_cleanup() {
    local rc=$?
    trap - EXIT INT TERM HUP
    if [ -n "$GAME_PID" ]; then
        if kill -0 "$GAME_PID" 2>/dev/null; then
            log "killing the game (pid $GAME_PID) that was still running"
        fi
        _kill_wait "$GAME_PID"
    fi
    # Wine's own processes of the prefix talk to this X server too.
    [ "$SDL_LIB" = wine ] && sdl_env wineserver -k 2>/dev/null
    [ -n "$WM_PID" ] && _kill_wait "$WM_PID"
    [ -n "$X_PID" ] && _kill_wait "$X_PID"
    if [ -n "$WATCHDOG_PID" ]; then
        # The group, and the process itself if it has not made the group yet.
        kill -KILL -- -"$WATCHDOG_PID" 2>/dev/null
        kill -KILL "$WATCHDOG_PID" 2>/dev/null
        wait "$WATCHDOG_PID" 2>/dev/null
    fi
    if [ "$rc" -ne 0 ]; then
        _show "game stdout" "$GAME_OUT"
        _show "game stderr" "$GAME_ERR"
    fi
    if [ -z "$SCRATCH" ]; then
        :
    elif [ "${E2E_KEEP:-0}" = 1 ]; then
        log "scratch kept in $SCRATCH"
    else
        rm -rf "$SCRATCH"
    fi
    exit "$rc"
}

_show() { # title file: the tail of a file, with odd bytes escaped
    [ -s "$2" ] || return 0
    log "--- $1 ---"
    tail -c 2000 "$2" | show_text | tail -n 40 >&2
}

# show_text: standard input as readable text, odd bytes escaped as cat -v
# does (0xE4 as M-d), and a line end added where the text has none.
show_text() {
    cat -v
    echo
}

trap _cleanup EXIT
trap 'log "FAIL: interrupted (time limit ${E2E_LIMIT}s?)"; exit 1' INT TERM HUP

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/lumpeko-e2e.XXXXXX") && [ -d "$SCRATCH" ] || exit 1
GAME_OUT=$SCRATCH/game.out
GAME_ERR=$SCRATCH/game.err
GAME_AUDIO=$SCRATCH/audio.raw

# The Windows zip, unpacked as a player would: the game and its data/ are
# the folder inside.
if [ "$SDL_LIB" = wine ]; then
    unzip -q "$LUMPEKO" -d "$SCRATCH/zip" || fail "could not unpack $LUMPEKO"
    LUMPEKO=$(echo "$SCRATCH"/zip/*/lumpeko.exe)
    [ -f "$LUMPEKO" ] || fail "no lumpeko.exe in one folder of the zip"
    LUMPEKO_ROOT=$(dirname "$LUMPEKO")
    DATA=$LUMPEKO_ROOT/data
fi

# The watchdog ends this script with TERM. It runs in a process group of its
# own, so that the cleanup ends it and its sleep together, and away from the
# test's output, which ctest reads until the last writer is gone. It fires
# only while this script is still its parent: a PID is soon reused.
setsid sh -c 'sleep "$1" && [ "$(ps -o ppid= -p $$ | tr -d " ")" = "$2" ] && kill -TERM "$2"' \
    watchdog "$E2E_LIMIT" $$ </dev/null >/dev/null 2>&1 &
WATCHDOG_PID=$!

# Checks that compare pictures leave their findings here.
VERDICT=$SCRATCH/verdict.txt

# poll SECONDS WHAT COMMAND...: runs COMMAND every 25 ms until it succeeds;
# fails the test when SECONDS pass first, with the last check's findings.
poll() {
    local limit=$1 what=$2
    shift 2
    local end=$(($(now_ms) + limit * 1000))
    rm -f "$VERDICT"
    until "$@"; do
        if [ "$(now_ms)" -ge "$end" ]; then
            [ -s "$VERDICT" ] && cat "$VERDICT" >&2
            fail "waited ${limit}s for $what"
        fi
        sleep 0.025
    done
}

# --- the X server -----------------------------------------------------------

# start_x [DEPTH [SIZE [XVFB-ARG...]]]: a fresh Xvfb on a free display
# (1280x1024 by default), exported as DISPLAY. No autorepeat (-r): a key
# the tests hold stays held, where on a busy machine the SDL2-backed
# library once took the server's repeats for a release and a new press.
start_x() {
    DEPTH=${1:-24}
    local size=${2:-1280x1024}
    local num=$SCRATCH/display
    : >"$num"
    Xvfb -displayfd 3 -screen 0 "$size"x"$DEPTH" -nolisten tcp -noreset -r "${@:3}" \
        3>"$num" >"$SCRATCH/xvfb.log" 2>&1 &
    X_PID=$!
    poll 10 "Xvfb at depth $DEPTH" _x_ready "$num"
    DISPLAY=:$(head -n1 "$num")
    export DISPLAY
}

# start_wm: a small window manager on the X server, as on a desktop; the
# SDL2-backed library goes through it for fullscreen. Ends with the test.
# Ready once openbox runs its startup command: it claims the screen earlier,
# and a window mapped between the two may never be mapped, which leaves
# classic SDL waiting for it for ever.
WM_PID=""
start_wm() {
    openbox --sm-disable --startup "touch $(printf %q "$SCRATCH/wm-started")" >"$SCRATCH/wm.log" 2>&1 &
    WM_PID=$!
    poll 10 "the window manager" _wm_ready
}

_wm_ready() {
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox did not start: $(tail -n3 "$SCRATCH/wm.log")"
    [ -e "$SCRATCH/wm-started" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

_x_ready() {
    kill -0 "$X_PID" 2>/dev/null || fail "Xvfb did not start: $(tail -n3 "$SCRATCH/xvfb.log")"
    grep -q '^[0-9][0-9]*$' "$1"
}

# --- the game ---------------------------------------------------------------

# libfaketime, preloaded into the game alone: the faketime program would
# fork, and the test would then wait on it rather than on the game. E.g.
#   start_game "$LUMPEKO_ROOT" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=+0 x30"
# runs the game's clock thirty times as fast.
# shellcheck disable=SC2034 # for the tests that source this file
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

# start_game DIR [VAR=VALUE...] [-- ARG...]: the game with DIR as working
# directory, the variables in its environment and the ARGs as its command
# line. Sound goes to $GAME_AUDIO through SDL's disk driver unless the
# variables say otherwise. GAME_PID is the game's own process.
start_game() {
    local dir=$1 vars=() args=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -gt 0 ] && args=("${@:2}")
    (
        cd "$dir" || exit 99
        # A background job of a non-interactive shell starts with SIGINT
        # ignored, and SDL leaves it so: the game gets it as from a terminal.
        exec env -u SDL_VIDEODRIVER --default-signal=INT \
            SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$GAME_AUDIO" SDL_DISKAUDIODELAY=46 \
            "${SDL_ENV[@]}" "${vars[@]}" "${GAME_RUNNER[@]}" "$LUMPEKO" "${args[@]}"
    ) >"$GAME_OUT" 2>"$GAME_ERR" &
    GAME_PID=$!
    GAME_STATUS=""
    SDL_CHECKED=""
}

# sdl_env [VAR=VALUE...] COMMAND...: runs a helper on the SDL library under
# test, on the real display, as start_game runs the game.
sdl_env() {
    env -u SDL_VIDEODRIVER "${SDL_ENV[@]}" "$@"
}

# _sdl_checked: once per game, that the running game mapped the library
# under test, so that a test named for a library really ran on it.
SDL_CHECKED=""
_sdl_checked() {
    [ -n "$SDL_CHECKED" ] && return 0
    local maps
    if [ "$SDL_LIB" = wine ]; then
        grep -qF " $(dirname "$LUMPEKO")/SDL.dll" "/proc/$GAME_PID/maps" 2>/dev/null ||
            fail "the game (pid $GAME_PID) did not load the SDL.dll of the zip"
        SDL_CHECKED=1
        return 0
    fi
    maps=$(grep -o '[^ ]*libSDL-1\.2\.so[^ ]*' "/proc/$GAME_PID/maps" 2>/dev/null | sort -u)
    [ -n "$maps" ] || fail "could not read the SDL library of the game (pid $GAME_PID)"
    case $SDL_LIB:$maps in
    compat:*sdl12-compat/*) ;;
    classic:*sdl12-compat/*) fail "the game runs on the compat library: $maps" ;;
    classic:*) ;;
    *) fail "the game runs on $maps, not on $SDL_LIB" ;;
    esac
    SDL_CHECKED=1
}

game_alive() {
    kill -0 "$GAME_PID" 2>/dev/null
}

_game_gone_check() {
    game_alive && return 0
    wait "$GAME_PID"
    GAME_STATUS=$?
    fail "the game ended early with status $GAME_STATUS"
}

# wait_exit [SECONDS]: waits for the game to end and sets GAME_STATUS; a game
# still running at the deadline is killed and fails the test.
wait_exit() {
    local limit=${1:-5}
    local end=$(($(now_ms) + limit * 1000))
    while game_alive; do
        if [ "$(now_ms)" -ge "$end" ]; then
            _kill_wait "$GAME_PID"
            fail "the game did not end within ${limit}s"
        fi
        sleep 0.025
    done
    wait "$GAME_PID"
    GAME_STATUS=$?
}

# expect_exit STATUS [SECONDS]
expect_exit() {
    wait_exit "${2:-5}"
    [ "$GAME_STATUS" = "$1" ] || fail "exit status $GAME_STATUS, expected $1"
}

# stop_game: ends the game without a verdict, for tests done with it.
stop_game() {
    [ -n "$GAME_PID" ] && _kill_wait "$GAME_PID"
    GAME_PID=""
}

# observe MS: lets the game run, failing the test if it ends meanwhile.
observe() {
    local end=$(($(now_ms) + $1))
    while [ "$(now_ms)" -lt "$end" ]; do
        _game_gone_check
        sleep 0.025
    done
    _game_gone_check
}

# --- the window and the keys ------------------------------------------------

# find_window [SECONDS]: sets WIN to the window captioned exactly "Lumpeko".
# Wine on a busy machine took more than 10 s to show it once.
# shellcheck disable=SC2120 # the soak waits longer for its slow build
find_window() {
    poll "${1:-30}" "the window \"Lumpeko\"" _search_window
}

_search_window() {
    _game_gone_check
    WIN=$(xdotool search --name '^Lumpeko$' 2>/dev/null | head -n1)
    [ -n "$WIN" ] && _sdl_checked
}

# window_size: the window's size as WIDTHxHEIGHT.
window_size() {
    local g
    g=$(xdotool getwindowgeometry --shell "$WIN" 2>/dev/null) || return 1
    echo "$(echo "$g" | sed -n 's/^WIDTH=//p')x$(echo "$g" | sed -n 's/^HEIGHT=//p')"
}

# focus: once, before the first key. Keys are real XTEST events after this.
focus() {
    xdotool windowfocus --sync "$WIN" || fail "could not focus the window"
}

key_down() { xdotool keydown "$1"; }
key_up() { xdotool keyup "$1"; }
key_tap() { xdotool key "$1"; }

# key_hold KEY MS: holds KEY down for MS milliseconds.
key_hold() {
    xdotool keydown "$1"
    sleep "$(printf '%d.%03d' $(($2 / 1000)) $(($2 % 1000)))"
    xdotool keyup "$1"
}

# --- pictures ---------------------------------------------------------------

# img COMMAND ARGS...: the picture checks of img.py (see its usage).
img() {
    /usr/bin/python3 "$E2E_SRC/img.py" "$@"
}

# shot FILE [X Y W H]: the window's contents (or a rectangle of it) as PPM.
shot() {
    "$LUMPEKO_TOOLS/xgrab" "$WIN" "$@" 2>>"$SCRATCH/xgrab.log"
}

# pixel FILE X Y -> "R G B"
pixel() {
    img pixel "$@"
}

# rect FILE X Y W H -> "X Y R G B" lines
rect() {
    img rect "$@"
}

# title_shown: takes a screenshot (title.ppm) and compares it with the
# title composed from the data files.
title_shown() {
    _game_gone_check
    shot "$SCRATCH/title.ppm" &&
        img title "$SCRATCH/title.ppm" "$DATA" "$DEPTH" >"$VERDICT" 2>&1
}

# wait_title [SECONDS]: polls until the title screen is on the window.
wait_title() {
    poll "${1:-10}" "the title screen" title_shown
}

# The top left of the round shows its background alone: no sprite, text or
# bar reaches it while nothing is thrown. As "X Y W H".
ROUND_BOX="0 0 790 270"

# open_title DEPTH [DIR [VAR=VALUE...]]: an X server at DEPTH, the game run
# from DIR (the repository by default), and its title screen on the window.
open_title() {
    start_x "$1"
    start_game "${2:-$LUMPEKO_ROOT}" "${@:3}"
    find_window
    wait_title 10
}

# to_round: Space on the title screen, until the round's background shows.
to_round() {
    focus
    key_tap space
    poll 15 "the round's background" region_shows "$DATA/tausta2.bmp" $ROUND_BOX
}

# region_shows REF X Y W H: a rectangle of the window, drawn from REF at
# (0, 0), within the tolerance of the depth.
region_shows() {
    local ref=$1
    shift
    _game_gone_check
    shot "$SCRATCH/region.ppm" &&
        img region "$SCRATCH/region.ppm" "$ref" "$@" "$DEPTH" >"$VERDICT" 2>&1
}

# --- sound ------------------------------------------------------------------

# The disk driver writes signed 16-bit stereo at 44100 Hz: 176400 bytes a
# second from the moment the audio device opened.

# audio_seconds: how much sound has been written so far.
audio_seconds() {
    local bytes
    bytes=$(stat -c %s "$GAME_AUDIO" 2>/dev/null || echo 0)
    awk -v b="$bytes" 'BEGIN { printf "%.3f\n", b / 176400 }'
}

# audio_stat FROM LENGTH NAME: a number from sox's stat ("Maximum amplitude",
# "RMS amplitude", ...) over LENGTH seconds starting at FROM.
audio_stat() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$GAME_AUDIO" -n trim "$1" "$2" stat 2>&1 |
        awk -F: -v name="$3" '$1 ~ "^" name { gsub(/ /, "", $2); print $2 }'
}

# audio_peak FROM LENGTH: the maximum amplitude (0 to 1) in that window.
audio_peak() {
    audio_stat "$1" "$2" "Maximum amplitude"
}

# audio_past SECONDS: true once that much sound has been written.
audio_past() {
    awk -v a="$(audio_seconds)" -v b="$1" 'BEGIN { exit !(a > b) }'
}

# audio_peak_since FROM: the maximum amplitude of the sound written since
# FROM seconds (fails when less than 0.05 s has been written since).
audio_peak_since() {
    local now
    now=$(audio_seconds)
    awk -v a="$now" -v b="$1" 'BEGIN { exit !(a > b + 0.05) }' || return 1
    audio_peak "$1" "$(awk -v a="$now" -v b="$1" 'BEGIN { print a - b }')"
}

# audio_louder FROM LEVEL: true when the sound written since FROM seconds
# peaks above LEVEL (0 to 1).
audio_louder() {
    local peak
    peak=$(audio_peak_since "$1") || return 1
    awk -v p="$peak" -v l="$2" 'BEGIN { exit !(p > l) }'
}
