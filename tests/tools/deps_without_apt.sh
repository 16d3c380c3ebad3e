#!/bin/bash
# tools/deps.sh on a machine without apt-get: it goes on when the build's
# tools and pkg-config's sdl and SDL_mixer are there, and otherwise stops
# with the packages to install, running no install command of its own.
#   deps_without_apt.sh REPOSITORY
set -u
DEPS=$1/tools/deps.sh
BIN=$(mktemp -d) || exit 1
trap 'rm -rf "$BIN"' EXIT

# A PATH of the commands the script may use, and no package manager.
for tool in sh make cmake c++ pkg-config grep id cat; do
    ln -s "$(command -v "$tool")" "$BIN/$tool" || exit 1
done

fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(PATH=$BIN sh "$DEPS" game 2>&1) || fail "build needs present, yet it stopped: $out"
[ -z "$out" ] || fail "build needs present, yet it said: $out"

out=$(PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH='' PATH=$BIN sh "$DEPS" game 2>&1) &&
    fail "no sdl for pkg-config, yet it went on"
for word in "sdl(pkg-config)" "SDL_mixer(pkg-config)" "dnf install" "pacman -S"; do
    case $out in *"$word"*) ;; *) fail "the message lacks '$word': $out" ;; esac
done

rm "$BIN/cmake"
out=$(PATH=$BIN sh "$DEPS" test 2>&1) && fail "no cmake, yet it went on"
case $out in *"lacks: cmake"*) ;; *) fail "the message does not name cmake: $out" ;; esac
exit 0
