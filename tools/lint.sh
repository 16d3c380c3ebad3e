#!/bin/sh
# The maintainer's checks: shellcheck on every shell script (warnings and
# errors), cppcheck on the C and C++ with its warnings on, and the C and C++
# laid out as .clang-format says (tools/lint.sh --fix lays them out).
# Run from anywhere; the files are the ones git tracks, or every one below
# the top in a copy without git (an unpacked tarball).
set -u
cd "$(dirname "$0")/.." || exit 1

files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files
    else
        find . -path './build*' -prune -o -type f -print | sed 's|^\./||'
    fi
}

SH=$(files | while read -r f; do
    case $f in
    *.sh) echo "$f" ;;
    *) head -n1 "$f" 2>/dev/null | grep -qE '^#!.*/(env )?(ba)?sh' && echo "$f" ;;
    esac
done)
# The drivers that the browser build adds to SDL keep SDL's own layout.
C=$(files | grep -E '\.(c|cpp|h)$' | grep -v '^dist/web/sdl/')
SOURCES=$(echo "$C" | grep -v '\.h$')

if [ "${1:-}" = --fix ]; then
    # shellcheck disable=SC2086 # one file name a word
    clang-format -i $C
    exit
fi

status=0
# shellcheck disable=SC2086
shellcheck -x -S warning $SH || status=1
# The headers are checked where the sources include them.
# shellcheck disable=SC2086
cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability --std=c++17 \
    --library=googletest --library=sdl --inline-suppr -I src -D LUMPEKO_VERSION='"0"' \
    $SOURCES || status=1
for f in $C; do
    clang-format "$f" | cmp -s "$f" - || {
        echo "$f: not laid out as .clang-format says (tools/lint.sh --fix)"
        status=1
    }
done
[ "$status" = 0 ] && echo "shellcheck, cppcheck and clang-format: clean"
exit "$status"
