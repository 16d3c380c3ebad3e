#!/bin/bash
# make dist: two tarballs of the same commit are the same bytes, with no name
# or time in the gzip header, and hold the commit's tracked files, every one
# under lumpeko-VERSION/. Skipped (77) outside a git repository, e.g. in an
# unpacked tarball.
#
#   dist.sh SOURCE_DIR VERSION
set -u

SRC=$(cd "$1" && pwd -P)
VERSION=$2
[ "$(git -C "$SRC" rev-parse --show-toplevel 2>/dev/null)" = "$SRC" ] || {
    echo "not the top of a git repository: nothing to make a tarball of"
    exit 77
}
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/lumpeko-dist.XXXXXX") || exit 1
trap 'rm -rf "$SCRATCH"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for run in 1 2; do
    "$SRC/tools/release.sh" dist "$SCRATCH/$run" >"$SCRATCH/log" 2>&1 ||
        { cat "$SCRATCH/log" >&2; fail "tools/release.sh dist, run $run"; }
done
name=lumpeko-$VERSION.tar.gz
cmp "$SCRATCH/1/$name" "$SCRATCH/2/$name" || fail "the two tarballs differ"

# Byte 3 of the header holds the flags (0x08: a file name follows), bytes
# 4-7 the time stamp: all zero.
header=$(od -An -tx1 -N10 "$SCRATCH/1/$name" | tr -d ' \n')
[ "${header:6:10}" = "0000000000" ] || fail "the gzip header carries a name or a time: $header"

tar -tzf "$SCRATCH/1/$name" | grep -v '/$' | sort >"$SCRATCH/listed"
git -C "$SRC" ls-tree -r --name-only HEAD | sed "s|^|lumpeko-$VERSION/|" | sort >"$SCRATCH/tracked"
diff "$SCRATCH/tracked" "$SCRATCH/listed" >&2 ||
    fail "the tarball's files are not the tracked files of HEAD under lumpeko-$VERSION/"
echo "$name: $(wc -l <"$SCRATCH/listed") files, the same bytes twice"
