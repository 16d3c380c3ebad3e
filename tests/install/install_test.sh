#!/bin/bash
# Installs the built game into a scratch DESTDIR with prefix /usr, checks the
# desktop entry, the metainfo, the icons and the man page, plays the installed
# launcher from an unrelated directory under a private Xvfb until the title
# screen shows, quits with Escape, and uninstalls through the manifest.
#
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
#
# The install overwrites BUILD_DIR's install_manifest.txt; the one of a real
# install is put back at the end, so that `make uninstall` still works.
set -eu

BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
VERSION=$3
ID=io.github.lumpeko.Lumpeko

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/lumpeko-install.XXXXXX")
STAGE=$SCRATCH/stage
ROOT=$STAGE/usr
X_PID=""
GAME_PID=""
KEPT=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((t / 1000))
}

# poll SECONDS COMMAND...: retries COMMAND every 25 ms until it succeeds;
# false when the time runs out first.
poll() {
    local end=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$end" ] || return 1
        sleep 0.025
    done
}

stop() { # pid: TERM, KILL if it lingers, reap
    kill -TERM "$1" 2>/dev/null || return 0
    for _ in $(seq 40); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.025
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null || true
}

cleanup() {
    local rc=$?
    trap - EXIT INT TERM HUP
    set +e
    [ -n "$GAME_PID" ] && stop "$GAME_PID"
    [ -n "$X_PID" ] && stop "$X_PID"
    # Give the build directory back its own install records.
    local f
    for f in install_manifest.txt install_dirs.txt; do
        if [ -e "$SCRATCH/kept/$f" ]; then
            mv -f "$SCRATCH/kept/$f" "$BUILD/$f"
        elif [ -n "$KEPT" ]; then
            rm -f "$BUILD/$f"
        fi
    done
    if [ "$rc" -ne 0 ]; then
        for f in game.out game.err; do
            [ -s "$SCRATCH/$f" ] || continue
            echo "--- $f ---" >&2
            tail -c 2000 "$SCRATCH/$f" >&2
        done
    fi
    rm -rf "$SCRATCH"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mkdir "$SCRATCH/kept"
for f in install_manifest.txt install_dirs.txt; do
    if [ -e "$BUILD/$f" ]; then cp -p "$BUILD/$f" "$SCRATCH/kept/$f"; fi
done
KEPT=1

# --- install ------------------------------------------------------------------

DESTDIR=$STAGE cmake --install "$BUILD" --prefix /usr >"$SCRATCH/install.log" ||
    { cat "$SCRATCH/install.log" >&2; fail "cmake --install"; }

[ -x "$ROOT/bin/lumpeko" ] || fail "no launcher at bin/lumpeko"
diff -r "$SRC/data" "$ROOT/share/lumpeko/data" >&2 ||
    fail "the installed data differ from data/"

# Every installed file is in the manifest, or uninstall would leave it behind.
(cd "$STAGE" && find . ! -type d | sed 's|^\.||' | sort) >"$SCRATCH/found"
sort "$BUILD/install_manifest.txt" >"$SCRATCH/listed"
diff "$SCRATCH/listed" "$SCRATCH/found" >&2 ||
    fail "the manifest and the installed files differ"

# --- desktop entry, metainfo, icons, man page ----------------------------------

out=$(desktop-file-validate "$ROOT/share/applications/$ID.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net --strict "$ROOT/share/metainfo/$ID.metainfo.xml" >&2 ||
    fail "appstreamcli validate"
# The tree check also finds the desktop entry that the metainfo launches.
appstreamcli validate-tree --no-net --strict "$ROOT" >&2 ||
    fail "appstreamcli validate-tree"

icon=$(sed -n 's/^Icon=//p' "$ROOT/share/applications/$ID.desktop")
for size in 16 32 48 64 128 256; do
    png=$ROOT/share/icons/hicolor/${size}x$size/apps/$icon.png
    [ -f "$png" ] || fail "no icon $png"
    got=$(/usr/bin/identify -format '%wx%h %m' "$png")
    [ "$got" = "${size}x$size PNG" ] || fail "$png is $got"
done

page=$ROOT/share/man/man6/lumpeko.6
warn=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff: $warn"
[ -z "$warn" ] || fail "groff warns: $warn"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$SCRATCH/man.err")
[ ! -s "$SCRATCH/man.err" ] || fail "man warns: $(cat "$SCRATCH/man.err")"
grep -q '/usr/share/lumpeko/data' <<<"$text" ||
    fail "the man page does not name the installed data"

# --- play the installed game ----------------------------------------------------

: >"$SCRATCH/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$SCRATCH/display" >"$SCRATCH/xvfb.log" 2>&1 &
X_PID=$!
x_ready() {
    kill -0 "$X_PID" 2>/dev/null || fail "Xvfb died: $(tail -n3 "$SCRATCH/xvfb.log")"
    grep -q '^[0-9][0-9]*$' "$SCRATCH/display"
}
poll 10 x_ready || fail "Xvfb did not start within 10 s"
DISPLAY=:$(head -n1 "$SCRATCH/display")
export DISPLAY

# Found through PATH and a symlink, started far from the data: the launcher
# must find its way by itself.
mkdir "$SCRATCH/bin" "$SCRATCH/elsewhere"
ln -s "$ROOT/bin/lumpeko" "$SCRATCH/bin/lumpeko"
# It hands its arguments on to the game.
version=$(cd "$SCRATCH/elsewhere" && PATH="$SCRATCH/bin:$PATH" timeout 5 lumpeko --version) ||
    fail "lumpeko --version through the launcher failed"
[ "$version" = "Lumpeko $VERSION" ] ||
    fail "the launcher did not pass --version on: '$version'"
# A replay named from where the player is, and the installed data: the same
# game as in the repository, and a recording where the player asked.
cp "$SRC/tests/replays/quit.replay" "$SCRATCH/elsewhere/"
watched=$(cd "$SCRATCH/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    PATH="$SCRATCH/bin:$PATH" timeout 20 lumpeko --replay quit.replay --fast) ||
    fail "the replay through the launcher failed: $watched"
[ "$watched" = "$(sed -n 's/^quit 0 //p' "$SRC/tests/replays/outcomes.txt")" ] ||
    fail "the installed game watched quit.replay as '$watched'"
(
    cd "$SCRATCH/elsewhere"
    exec env -u SDL_VIDEODRIVER PATH="$SCRATCH/bin:$PATH" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SCRATCH/audio.raw" \
        SDL_DISKAUDIODELAY=46 lumpeko --record game.replay
) >"$SCRATCH/game.out" 2>"$SCRATCH/game.err" &
GAME_PID=$!

window() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window showed"
    W=$(xdotool search --name '^Lumpeko$' 2>/dev/null | head -n1)
    [ -n "$W" ]
}
poll 10 window || fail "no window named Lumpeko within 10 s"

# The title background's corner on screen: read from the installed picture.
want=$(/usr/bin/convert "$ROOT/share/lumpeko/data/tausta1.bmp" -depth 8 -format '%[hex:p{5,5}]' info:)
got=none
title_shown() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the title screen"
    # PPM: encoding a PNG of the window takes seconds on a busy machine.
    /usr/bin/import -window "$W" -crop 1x1+5+5 +repage -depth 8 "ppm:$SCRATCH/shot.ppm" \
        2>/dev/null || return 1
    got=$(/usr/bin/convert "$SCRATCH/shot.ppm" -depth 8 -format '%[hex:p{0,0}]' info:)
    [ "$got" = "$want" ]
}
poll 10 title_shown ||
    fail "the title screen did not show: pixel (5,5) is #$got, not #$want"

xdotool windowfocus --sync "$W"
xdotool key Escape
gone() { ! kill -0 "$GAME_PID" 2>/dev/null; }
poll 5 gone || fail "the game did not quit within 5 s of Escape"
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""
[ "$status" -eq 0 ] || fail "exit status $status after Escape, expected 0"
# It found every picture, frame set and sound where the launcher put it.
[ ! -s "$SCRATCH/game.out" ] || fail "the installed game complained on standard output"
[ -s "$SCRATCH/elsewhere/game.replay" ] || fail "no game.replay where the game was started"

# --- uninstall --------------------------------------------------------------------

DESTDIR=$STAGE cmake -DLUMPEKO_BUILD_DIR="$BUILD" -P "$SRC/cmake/uninstall.cmake" \
    >"$SCRATCH/uninstall.log" || { cat "$SCRATCH/uninstall.log" >&2; fail "uninstall"; }
left=$(cd "$STAGE" && find . -mindepth 1)
[ -z "$left" ] || fail "left behind after uninstall: $left"
echo "install, launch from elsewhere, Escape and uninstall: fine"
