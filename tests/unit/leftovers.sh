#!/bin/bash
# Runs every unit test with TMPDIR at a folder of its own, which must be
# empty again when they have ended: nothing left by a death test's child,
# by an exit, or by gtest's own files. Under strace, what the run's
# processes made anywhere else outside the build tree, and left there, is
# found too, whatever other programs do meanwhile. From the repository root:
#   bash tests/unit/leftovers.sh build/tests/unit_tests build
unit=${1:?the unit_tests binary}
build=$(cd "${2:?the build folder}" && pwd) || exit 1
# A short path: the font's paths must fit in 100 characters.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/u.XXXXXX") || exit 1
log=$scratch.log
trace=$scratch.trace
start=$scratch.start
trap 'rm -rf "$scratch" "$log" "$trace" "$start"' EXIT
: >"$start"
if strace -f -qq -o /dev/null true 2>/dev/null; then
    set -- strace -f -qq -e trace=%file -e signal=none -o "$trace"
else
    echo "strace cannot trace here: only TMPDIR is checked"
    set --
fi
TMPDIR=$scratch "$@" "$unit" --gtest_brief=1 >"$log" 2>&1
status=$?
# Whether each test passes is its own ctest's; here strace slows them, and
# a test that bounds a time may fail. The run must have gone to its end.
if ! grep -qE '\[==========\] [0-9]+ tests? from .* ran\.' "$log"; then
    tail -n 40 "$log"
    echo "the unit tests did not run to their end (status $status)"
    exit 1
fi
[ "$status" = 0 ] || grep -E '^\[  FAILED  \]' "$log" | sed 's/^/(under strace) /'
left=$(cd "$scratch" && find . -mindepth 1 | sort)
if [ -f "$trace" ]; then
    made=$(grep -E 'O_CREAT|mkdir|link|rename' "$trace" | grep -v ' = -1 ' |
        grep -oE '"/[^"]*"' | tr -d '"' | sort -u)
    for path in $made; do
        case $path in "$scratch"/* | "$build"/* | /dev/*) continue ;; esac
        [ -e "$path" ] && [ "$path" -nt "$start" ] && left="$left
$path"
    done
fi
if [ -n "$left" ]; then
    echo "the unit tests left behind:"
    echo "$left"
    exit 1
fi
echo "the unit tests left nothing behind"
