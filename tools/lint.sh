#!/bin/sh
# The maintainer's checks: shellcheck on every shell script (warnings and
# errors), cppcheck on the C and C++ with its warnings on, the C and C++
# laid out as .clang-format says (tools/lint.sh --fix lays them out),
# pyflakes on the Python, and tools/jslint.mjs on the page's JavaScript
# and its tests (names declared and not used, or used and not declared).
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
PY=$(files | while read -r f; do
    case $f in
    *.py) echo "$f" ;;
    *.*) ;;
    *) head -n1 "$f" 2>/dev/null | grep -qE '^#!.*python' && echo "$f" ;;
    esac
done)
JS=$(files | grep -E '\.m?js$')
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
# shellcheck disable=SC2086
pyflakes3 $PY || status=1
# The Python inline in the shell scripts (a here-document fed to python3
# or written to a .py file), each at its own lines, named after its script.
inline=$(mktemp -d "${TMPDIR:-/tmp}/lumpeko-lint.XXXXXX") || exit 1
for f in $SH; do
    awk -v out="$inline/$(echo "$f" | tr / @).py" '
        !inside && /(python3|\.py"?) .*<<-?\x27?[A-Za-z_]+/ {
            tag = $0; sub(/.*<<-?\x27?/, "", tag); sub(/[^A-Za-z_].*$/, "", tag)
            inside = 1; print "" >out; next
        }
        inside && $0 == tag { inside = 0 }
        { print (inside ? $0 : "") >out }
    ' "$f"
    grep -q . "$inline/$(echo "$f" | tr / @).py" || rm -f "$inline/$(echo "$f" | tr / @).py"
done
if [ -n "$(ls "$inline")" ]; then
    (cd "$inline" && pyflakes3 ./*.py) | sed 's|^\./||; s|\.py:|:|' | tr @ / | grep . && status=1
fi
rm -rf "$inline"
# Debian's own Node modules (acorn, eslint-scope, globals); the node on
# PATH may be another one.
# shellcheck disable=SC2086
NODE_PATH=/usr/share/nodejs /usr/bin/node tools/jslint.mjs $JS || status=1
[ "$status" = 0 ] && echo "shellcheck, cppcheck, clang-format, pyflakes and jslint: clean"
exit "$status"
