#!/bin/sh
# The Wine prefix that the Windows tests share, made once and kept in the
# build tree (about 700 MB; wineboot takes some seconds).
#   prefix.sh DIR
set -eu
# Without Wine's .NET and HTML engines, and without the menu entries and
# file types that it would write into the home directory.
export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    env -u DISPLAY wineboot -i >"$WINEPREFIX.log" 2>&1 || { cat "$WINEPREFIX.log" >&2; exit 1; }
fi
# No server left from the last run, or from a test that was cut short.
wineserver -k 2>/dev/null || true
