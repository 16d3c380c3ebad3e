#!/bin/bash
# make deb, in a scratch directory: the source and binary packages build from
# the tarball of HEAD, lintian finds no error and no warning in them, apt
# resolves the package's dependencies, and the game extracted from it (not
# installed) sits in Debian's places, starts from an unrelated directory
# through /usr/games/lumpeko, shows its title and ends with Escape, status 0,
# and watches a replay recorded with the repository's data.
# Skipped (77) outside a git repository, e.g. in an unpacked tarball.
#
#   deb.sh SOURCE_DIR VERSION
#
# Uncommitted changes are not in the package: it is made from HEAD.
SRC=$(cd "$1" && pwd -P)
VERSION=$2
[ "$(git -C "$SRC" rev-parse --show-toplevel 2>/dev/null)" = "$SRC" ] || {
    echo "not the top of a git repository: nothing to make a tarball of"
    exit 77
}
# shellcheck source=SCRIPTDIR/../e2e/lib.sh
. "$SRC/tests/e2e/lib.sh" || exit 1

OUT=$SCRATCH/deb
# Outside make's jobs: the package build runs its own make.
unset MAKEFLAGS MFLAGS MAKELEVEL
log "building the packages (log in $OUT.log)"
DEB_BUILD_OPTIONS=nocheck "$SRC/tools/release.sh" deb "$OUT" -j1 >"$OUT.log" 2>&1 ||
    { tail -n 40 "$OUT.log" >&2; fail "tools/release.sh deb"; }

debs=("$OUT"/lumpeko_"$VERSION"-*_amd64.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "not one lumpeko_$VERSION-*_amd64.deb in $OUT"
fi
DEB=${debs[0]}
changes=${DEB%.deb}.changes
for f in "$OUT/lumpeko_$VERSION.orig.tar.gz" "${DEB%_amd64.deb}.dsc" "$changes"; do
    [ -f "$f" ] || fail "no $(basename "$f")"
done

# lintian leaves its mldbm-elf-* files in TMPDIR: they go with the scratch.
mkdir "$SCRATCH/tmp"
TMPDIR=$SCRATCH/tmp lintian --fail-on error,warning "$changes" >"$SCRATCH/lintian.log" 2>&1 ||
    { cat "$SCRATCH/lintian.log" >&2; fail "lintian"; }
apt-get install --simulate "$DEB" >"$SCRATCH/apt.log" 2>&1 ||
    { cat "$SCRATCH/apt.log" >&2; fail "apt-get install --simulate"; }

ROOT=$SCRATCH/root
dpkg -x "$DEB" "$ROOT"
for f in usr/games/lumpeko usr/lib/games/lumpeko/lumpeko; do
    [ -x "$ROOT/$f" ] || fail "no program /$f in the package"
done
for f in usr/share/games/lumpeko/data/tausta1.bmp \
    usr/share/applications/io.github.lumpeko.Lumpeko.desktop \
    usr/share/metainfo/io.github.lumpeko.Lumpeko.metainfo.xml \
    usr/share/icons/hicolor/48x48/apps/io.github.lumpeko.Lumpeko.png \
    usr/share/man/man6/lumpeko.6.gz usr/share/doc/lumpeko/copyright; do
    [ -f "$ROOT/$f" ] || fail "no /$f in the package"
done

# The game of the package, compared with the package's own data.
LUMPEKO=$ROOT/usr/games/lumpeko
LUMPEKO_ROOT=$ROOT/usr/share/games/lumpeko
DATA=$LUMPEKO_ROOT/data
mkdir "$SCRATCH/elsewhere"
open_title 24 "$SCRATCH/elsewhere"
focus
key_tap Escape
expect_exit 0 5
# It found every picture, frame set and sound where the launcher looked.
[ ! -s "$GAME_OUT" ] || fail "the packaged game complained on standard output"
# Its data is the repository's, though the font's licence went elsewhere:
# a replay made here plays there.
cp "$SRC/tests/replays/quit.replay" "$SCRATCH/elsewhere/"
watched=$(cd "$SCRATCH/elsewhere" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$LUMPEKO" --replay quit.replay --fast 2>&1) || fail "the packaged game watched: $watched"
[ "$watched" = "$(sed -n 's/^quit 0 //p' "$SRC/tests/replays/outcomes.txt")" ] ||
    fail "the packaged game watched quit.replay as '$watched'"
log "$(basename "$DEB"): built, lintian-clean, resolvable, and it plays"
