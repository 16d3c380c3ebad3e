#!/bin/sh
# tools/gen_data.sh makes data/ and the icons again, byte for byte: once as
# this machine runs it, and once with numpy's and the C library's code for
# AVX, AVX2, AVX-512 and FMA turned off, as a processor without them runs
# it, so that a byte that hangs on the processor shows here whatever it is.
# Each run works in a copy of tools/ under OUT, which goes when all is well.
#   data_repeat.sh REPOSITORY OUT
set -u
SRC=$1
OUT=$2
PY=/usr/bin/python3
fail() { echo "FAIL: $*" >&2; exit 1; }

# The features this numpy dispatches to and this machine has.
NPY=$($PY -c 'import numpy.core._multiarray_umath as m
print(" ".join(f for f in m.__cpu_dispatch__ if m.__cpu_features__.get(f)))') ||
    fail "no numpy"
MASK_GLIBC=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-AVX2,-FMA,-FMA4,-AVX

# The masks must take: numpy without its AVX2 loops, the C library without
# its FMA ones, where the machine has either.
if [ -n "$NPY" ]; then
    left=$(NPY_DISABLE_CPU_FEATURES="$NPY" $PY -W ignore -c 'import numpy.core._multiarray_umath as m
print(" ".join(f for f in m.__cpu_dispatch__ if m.__cpu_features__.get(f)))')
    [ -z "$left" ] || fail "NPY_DISABLE_CPU_FEATURES left numpy: $left"
fi
if grep -qw fma /proc/cpuinfo; then
    LDSO=/lib64/ld-linux-x86-64.so.2
    [ "$($LDSO --list-diagnostics | grep active)" != \
      "$(GLIBC_TUNABLES=$MASK_GLIBC $LDSO --list-diagnostics | grep active)" ] ||
        fail "GLIBC_TUNABLES did not change the C library's view of the processor"
fi

rm -rf "$OUT"
run() {
    dir=$OUT/$1
    shift
    mkdir -p "$dir/tools" "$dir/dist/icons" "$dir/dist/web" "$dir/dist/windows" || return 1
    cp "$SRC"/tools/*.py "$SRC"/tools/gen_*.sh "$dir/tools/" || return 1
    (cd "$dir" && env -u GLIBC_TUNABLES -u NPY_DISABLE_CPU_FEATURES "$@" sh tools/gen_data.sh) \
        >"$dir.log" 2>&1
}
run plain &
plain=$!
run masked GLIBC_TUNABLES=$MASK_GLIBC NPY_DISABLE_CPU_FEATURES="$NPY" &
masked=$!
status=0
wait $plain || { echo "the plain run failed:"; cat "$OUT/plain.log"; status=1; }
wait $masked || { echo "the masked run failed:"; cat "$OUT/masked.log"; status=1; }
[ $status = 0 ] || exit 1

# Every file of data/ as committed, none more; every file the icons' run
# wrote into dist/ as committed.
for name in plain masked; do
    dir=$OUT/$name
    a=$(cd "$SRC" && find data -type f | sort)
    b=$(cd "$dir" && find data -type f | sort)
    [ "$a" = "$b" ] || { echo "$name: data/ holds other files than the repository's"; status=1; }
    for f in $(cd "$dir" && find data dist -type f | sort); do
        if ! cmp -s "$SRC/$f" "$dir/$f"; then
            echo "$name: $f differs ($(cmp -l "$SRC/$f" "$dir/$f" 2>/dev/null | wc -l) bytes)"
            status=1
        fi
    done
done
[ $status = 0 ] || fail "tools/gen_data.sh no longer makes the data committed (runs kept in $OUT)"
rm -rf "$OUT"
echo "data/ and the icons made again byte for byte, plain and masked"
