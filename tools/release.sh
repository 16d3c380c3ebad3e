#!/bin/bash
# The release files, made from the last commit (HEAD) of this repository:
#
#   tools/release.sh dist DIR   DIR/lumpeko-VERSION.tar.gz: the tracked files
#                               under lumpeko-VERSION/, the same bytes every
#                               time for one commit
#   tools/release.sh deb DIR    the tarball as DIR/lumpeko_VERSION.orig.tar.gz,
#                               then the Debian source and binary packages
#                               built from it in DIR, with dist/debian/ of the
#                               tarball as debian/
#
# VERSION is the one of project() in CMakeLists.txt. Changes not committed
# yet are in neither. Extra dpkg-buildpackage options may come after DIR.
set -euo pipefail

die() {
    echo "release.sh: $*" >&2
    exit 1
}

[ $# -ge 2 ] || die "usage: tools/release.sh dist|deb DIR [dpkg-buildpackage options]"
what=$1
out=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd -P)
VERSION=$(sed -n 's/^project(Lumpeko VERSION \([0-9][0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$VERSION" ] || die "no version in project() of CMakeLists.txt"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# tarball FILE: git archive of HEAD. The entries carry the commit's time and
# fixed modes; gzip -n leaves out the name and time of its own.
tarball() {
    # This tree's own history, not that of a repository it may sit in.
    if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" != "$src" ] ||
        ! git -C "$src" rev-parse --verify -q HEAD >/dev/null; then
        die "the tarball is made from the git history, and $src has none"
    fi
    if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
        echo "release.sh: uncommitted changes are left out; the tarball is HEAD" >&2
    fi
    git -C "$src" -c tar.umask=0022 archive --format=tar --prefix="lumpeko-$VERSION/" HEAD |
        gzip -n -9 >"$1.part"
    mv -f "$1.part" "$1"
}

case $what in
dist)
    tarball "$out/lumpeko-$VERSION.tar.gz"
    echo "$out/lumpeko-$VERSION.tar.gz"
    ;;
deb)
    tree=$out/lumpeko-$VERSION
    rm -rf "$tree" "$out"/lumpeko_"$VERSION"[.-]* "$out"/lumpeko-dbgsym_"$VERSION"-*
    tarball "$out/lumpeko_$VERSION.orig.tar.gz"
    tar -xzf "$out/lumpeko_$VERSION.orig.tar.gz" -C "$out"
    cp -a "$tree/dist/debian" "$tree/debian"
    deb_version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
    [ "${deb_version%-*}" = "$VERSION" ] ||
        die "dist/debian/changelog is at $deb_version, the project at $VERSION"
    (cd "$tree" && dpkg-buildpackage -us -uc "$@")
    rm -rf "$tree"
    ls "$out"/lumpeko_"$deb_version"_*.deb
    ;;
*)
    die "usage: tools/release.sh dist|deb DIR [dpkg-buildpackage options]"
    ;;
esac
