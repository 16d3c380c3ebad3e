#!/bin/bash
# Every place that names the version agrees with project() in CMakeLists.txt:
# `lumpeko --version`, the installed man page, and the newest entry of the
# metainfo's releases, of NEWS.md and of the Debian changelog. The last three
# also agree on the release date.
#
#   version.sh BUILD_DIR SOURCE_DIR VERSION
set -u

BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
VERSION=$3
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/lumpeko-version.XXXXXX") || exit 1
trap 'rm -rf "$SCRATCH"' EXIT
bad=0

# same WHAT GOT WANT
same() {
    if [ "$2" = "$3" ]; then
        echo "$1: $2"
    else
        echo "FAIL: $1 is '$2', not '$3'" >&2
        bad=1
    fi
}

# --- the game ----------------------------------------------------------------

# No display, no video driver and no data/ where it runs: the option must
# answer before SDL or the data are touched.
mkdir "$SCRATCH/empty"
status=0
(cd "$SCRATCH/empty" && exec env -u DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER \
    timeout 5 "$BUILD/lumpeko" --version) >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
same "lumpeko --version, exit status" "$status" 0
# Exactly one line, to the byte.
printf 'Lumpeko %s\n' "$VERSION" >"$SCRATCH/want"
if cmp -s "$SCRATCH/want" "$SCRATCH/out"; then
    echo "lumpeko --version: $(cat "$SCRATCH/out")"
else
    echo "FAIL: lumpeko --version printed this, not 'Lumpeko $VERSION' and a newline:" >&2
    head -c 300 "$SCRATCH/out" | cat -v >&2
    echo >&2
    bad=1
fi
same "lumpeko --version, standard error" "$(head -c 300 "$SCRATCH/err")" ""

# --- the man page, as installed -------------------------------------------------

DESTDIR=$SCRATCH/stage cmake --install "$BUILD" --prefix /usr --component man \
    >"$SCRATCH/install.log" || { cat "$SCRATCH/install.log" >&2; exit 1; }
footer=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$SCRATCH/stage/usr/share/man/man6/lumpeko.6" |
    tail -n1)
same "man page footer" "$(sed -n 's/^Lumpeko \([^ ]*\) .*/\1/p' <<<"$footer")" "$VERSION"

# --- the release notes -----------------------------------------------------------

read -r meta_version meta_date < <(/usr/bin/python3 - "$SRC/dist/io.github.lumpeko.Lumpeko.metainfo.xml" <<'EOF'
import sys
import xml.etree.ElementTree as ET
release = ET.parse(sys.argv[1]).getroot().find("releases/release")
print(release.get("version"), release.get("date"))
EOF
)
same "metainfo's newest release" "$meta_version" "$VERSION"

news=$(grep -m1 '^## ' "$SRC/NEWS.md")
same "NEWS.md's newest entry" "$(sed -n 's/^## \([^ ]*\) (.*)$/\1/p' <<<"$news")" "$VERSION"
news_date=$(sed -n 's/^## [^ ]* (\(.*\))$/\1/p' <<<"$news")

changelog=$SRC/dist/debian/changelog
deb_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
same "Debian changelog's upstream version" "${deb_version%-*}" "$VERSION"
deb_date=$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)

same "NEWS.md's date" "$news_date" "$meta_date"
same "Debian changelog's date" "$deb_date" "$meta_date"

exit "$bad"
