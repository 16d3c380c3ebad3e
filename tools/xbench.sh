#!/bin/bash
# Passes of the main loop per second of the real game on a real X server
# (Xvfb, depth 24), on the title screen and in the round, on classic SDL 1.2
# and on the SDL2-backed library, of the Windows zip under Wine when there
# is one, and of the browser zip in Chromium, Firefox and WebKitGTK
# (tools/webbench.py).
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

echo
echo "Passes per second of the game under Xvfb at depth 24 (the mean over 3 s):"
echo
printf '%-44s %12s %10s\n' "" "title screen" "round"
for lib in classic compat wine; do
    (
        export LUMPEKO=$BUILD/lumpeko LUMPEKO_ROOT=$ROOT LUMPEKO_SDL=$lib E2E_LIMIT=40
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
        if [ "$lib" = wine ]; then
            start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy WINEDEBUG=-all,+bitblt
        else
            start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy LD_PRELOAD="$PRELOAD" PASSCOUNT_FILE="$count"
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
        case $lib in
        classic) name="classic SDL 1.2.15" ;;
        compat) name="SDL2-backed SDL 1.2 (sdl12-compat)" ;;
        wine) name="Windows zip, classic SDL 1.2.15 under Wine" ;;
        esac
        printf '%-44s %12s %10s\n' "$name" "$title" "$round"
    ) 2>/dev/null || echo "xbench: the run on $lib failed"
done
if [ -f "$WEB_ZIP" ] && command -v chromium >/dev/null; then
    TMPDIR=$BUILD/test-tmp /usr/bin/python3 "$ROOT/tools/webbench.py" "$WEB_ZIP" 2>/dev/null ||
        echo "xbench: the run in the browser failed"
else
    printf '%-44s %s\n' "browser zip" "no zip (make web) or no Chromium"
fi
