#!/bin/bash
# Passes of the main loop per second of the real game on a real X server
# (Xvfb, depth 24), on the title screen and in the round, played and
# recorded (--record), on classic SDL 1.2 and on the SDL2-backed library,
# of the Windows zip under Wine when there is one, and of the browser zip
# in Chromium, Firefox and WebKitGTK (tools/webbench.py). Then the
# timedemo: one recorded game (tools/timedemo.script, written down by
# lumpeko_shots) watched as fast as it goes on each of them, the same
# passes everywhere.
# Part of make bench.
#   tools/xbench.sh BUILD_DIR [WINDOWS_BUILD_DIR [WEB_BUILD_DIR]]
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-build}" && pwd) || exit 1
PRELOAD=$BUILD/libpasscount.so
VERSION=$(sed -n 's/^project(Lumpeko VERSION \([0-9][0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
ZIP=${2:-$ROOT/build-win}/lumpeko-$VERSION-win64.zip
WEB_ZIP=${3:-$ROOT/build-web}/lumpeko-$VERSION-web.zip
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "xbench: $tool is missing (tools/deps.sh test)"; exit 0; }
done

# passes: "flips milliseconds" so far, as tools/passcount.c writes them; for
# the Windows zip, from Wine's trace of the game's blits, as each flip of
# classic SDL on Windows is one blit of the whole window.
passes() {
    if [ "$lib" = wine ]; then
        echo "$(grep -c NtGdiStretchBlt "$GAME_ERR") $(now_ms)"
    else
        tail -n1 "$count"
    fi
}

# rate SECONDS: passes per second over the next SECONDS.
rate() {
    local n1 t1 n2 t2
    read -r n1 t1 < <(passes)
    sleep "$1"
    read -r n2 t2 < <(passes)
    awk -v n="$((n2 - n1))" -v t="$((t2 - t1))" 'BEGIN { printf "%6.0f", (t > 0 ? n * 1000 / t : 0) }'
}

TIMEDEMO=$BUILD/timedemo.replay
mkdir -p "$BUILD/test-tmp"
(cd "$ROOT" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$BUILD/lumpeko_shots" script \
    tools/timedemo.script "$BUILD/test-tmp" --record "$TIMEDEMO" >/dev/null 2>&1)

echo
echo "Passes per second of the game under Xvfb at depth 24 (the mean over 3 s):"
echo
printf '%-44s %12s %10s\n' "" "title screen" "round"
for run in classic classic-record compat compat-record wine wine-record web timedemo-classic \
    timedemo-compat timedemo-wine timedemo-web; do
    case $run in
    web | timedemo-web)
        if [ -f "$WEB_ZIP" ] && command -v chromium >/dev/null; then
            more=()
            [ "$run" = timedemo-web ] && more=(--timedemo "$TIMEDEMO")
            TMPDIR=$BUILD/test-tmp /usr/bin/python3 "$ROOT/tools/webbench.py" "$WEB_ZIP" "${more[@]}" \
                2>/dev/null || echo "xbench: the run $run failed"
        else
            printf '%-44s %s\n' "browser zip" "no zip (make web) or no Chromium"
        fi
        continue
        ;;
    esac
    lib=${run#timedemo-}
    lib=${lib%-record}
    record=()
    case $run in *-record) record=(-- --record "$BUILD/test-tmp/bench.replay") ;; esac
    [ "$run" = timedemo-classic ] && {
        echo
        echo "The timedemo, $(sed -n 's/^replay: .*, \([0-9]*\) passes.*/\1/p' <(cd "$ROOT" &&
            SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$BUILD/lumpeko" --replay "$TIMEDEMO" --fast))" \
            "passes watched as fast as they go (--replay --fast), passes per second:"
        echo
    }
    (
        export LUMPEKO=$BUILD/lumpeko LUMPEKO_ROOT=$ROOT LUMPEKO_SDL=$lib E2E_LIMIT=40
        case $run in timedemo-*) E2E_LIMIT=150 ;; esac
        [ "$lib" = compat ] && [ ! -e /usr/lib/x86_64-linux-gnu/sdl12-compat/libSDL-1.2.so.0 ] && {
            printf '%-44s %s\n' "SDL2-backed SDL 1.2" "not installed (libsdl1.2-compat)"
            exit 0
        }
        if [ "$lib" = wine ]; then
            [ -f "$ZIP" ] && command -v wine >/dev/null || {
                printf '%-44s %s\n' "Windows zip under Wine" "no zip (make windows) or no Wine"
                exit 0
            }
            # The tests' prefix, made by their windows_prefix test, and
            # their scratch: Wine keeps its server's socket there.
            export LUMPEKO=$ZIP WINEPREFIX=$BUILD/wineprefix TMPDIR=$BUILD/test-tmp
            mkdir -p "$TMPDIR"
            sh "$ROOT/tests/windows/prefix.sh" "$WINEPREFIX"
        fi
        # shellcheck source=../tests/e2e/lib.sh
        . "$ROOT/tests/e2e/lib.sh" || exit 1
        count=$SCRATCH/passes
        start_x 24
        case $lib in
        classic) name="classic SDL 1.2.15" ;;
        compat) name="SDL2-backed SDL 1.2 (sdl12-compat)" ;;
        wine) name="Windows zip, classic SDL 1.2.15 under Wine" ;;
        esac
        case $run in
        timedemo-*)
            # From the first title seen to the outcome line, both polled
            # every 25 ms: the passes alone, not the start-up. Wine shows
            # the window only once the title has gone by: there, from the
            # first to the last whole-window blit of its trace (one a
            # pass), by the trace's own timestamps.
            if [ "$lib" = wine ]; then
                start_wm
                start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy WINEDEBUG=-all,+timestamp,+bitblt \
                    -- --replay "$TIMEDEMO" --fast
                find_window 20
                poll 120 "the timedemo's end" grep -q '^replay: ' "$GAME_OUT"
                t0=0
                t1=$(grep 'NtGdiStretchBlt.* log=0,0 1024x600 ' "$GAME_ERR" |
                    awk -F: 'NR == 1 { t0 = $1 } { t = $1 } END { printf "%d", (t - t0) * 1000 }')
            else
                start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy -- --replay "$TIMEDEMO" --fast
                find_window 20
                wait_title 20
                t0=$(now_ms)
                poll 120 "the timedemo's end" grep -q '^replay: ' "$GAME_OUT"
                t1=$(now_ms)
            fi
            focus
            key_tap Escape
            wait_exit 10
            n=$(sed -n 's/^replay: .*, \([0-9]*\) passes.*/\1/p' "$GAME_OUT")
            printf '%-44s %12s\n' "$name" \
                "$(awk -v n="$n" -v t="$((t1 - t0))" 'BEGIN { printf "%6.0f", n * 1000 / t }')"
            exit 0
            ;;
        esac
        if [ "$lib" = wine ]; then
            start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy WINEDEBUG=-all,+bitblt "${record[@]}"
        else
            start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy LD_PRELOAD="$PRELOAD" \
                PASSCOUNT_FILE="$count" "${record[@]}"
        fi
        find_window
        focus
        sleep 1
        title=$(rate 3)
        key_tap space
        sleep 1
        round=$(rate 3)
        key_tap Escape
        expect_exit 0 5
        [ ${#record[@]} = 0 ] || name="$name, recording"
        printf '%-44s %12s %10s\n' "$name" "$title" "$round"
    ) 2>/dev/null || echo "xbench: the run $run failed"
done
