#!/bin/bash
# Passes of the main loop per second of the real game on a real X server
# (Xvfb, depth 24), on the title screen and in the round, on classic SDL 1.2
# and on the SDL2-backed library, and of the Windows zip under Wine when
# there is one. Part of make bench.
#   tools/xbench.sh BUILD_DIR [WINDOWS_BUILD_DIR]
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-build}" && pwd) || exit 1
PRELOAD=$BUILD/libpasscount.so
VERSION=$(sed -n 's/^project(Lumpeko VERSION \([0-9][0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
ZIP=${2:-$ROOT/build-win}/lumpeko-$VERSION-win64.zip
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "xbench: $tool is missing (tools/deps.sh test)"; exit 0; }
done

# rate FILE SECONDS: passes per second over the next SECONDS.
rate() {
    [ "$1" = wine ] && { wine_rate "$2"; return; }
    local n1 t1 n2 t2
    read -r n1 t1 < <(tail -n1 "$1")
    sleep "$2"
    read -r n2 t2 < <(tail -n1 "$1")
    awk -v n="$((n2 - n1))" -v t="$((t2 - t1))" 'BEGIN { printf "%6.0f", (t > 0 ? n * 1000 / t : 0) }'
}

# wine_rate SECONDS: the same from Wine's trace of the game's blits: each
# flip of classic SDL on Windows is one blit of the whole window.
wine_rate() {
    local n1 n2
    n1=$(grep -c NtGdiStretchBlt "$GAME_ERR")
    sleep "$1"
    n2=$(grep -c NtGdiStretchBlt "$GAME_ERR")
    awk -v n="$((n2 - n1))" -v t="$1" 'BEGIN { printf "%6.0f", n / t }'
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
        . "$ROOT/tests/e2e/lib.sh"
        count=$SCRATCH/passes
        start_x 24
        if [ "$lib" = wine ]; then
            count=wine
            start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy WINEDEBUG=-all,+bitblt
        else
            start_game "$LUMPEKO_ROOT" SDL_AUDIODRIVER=dummy LD_PRELOAD="$PRELOAD" PASSCOUNT_FILE="$count"
        fi
        find_window
        focus
        sleep 1
        title=$(rate "$count" 3)
        key_tap space
        sleep 1
        round=$(rate "$count" 3)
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
