# shellcheck shell=bash
# What tools/windows.sh and tools/web.sh share: the game's version, its
# build, and the zip and the source tarball packed as the same bytes every
# time. Sourced by them.
#
#   PACK_VERSION        the version in project() of CMakeLists.txt
#   pack_build GAME CONFIGURE...
#                       the game built in GAME, configured the first time by
#                       CONFIGURE (a cmake command); LUMPEKO_WERROR=ON makes
#                       warnings errors, from then on in GAME
#   pack_zip DIR NAME ZIP [PROGRAM...]
#                       the folder DIR/NAME into ZIP, its PROGRAMs (paths
#                       in the folder) executable; with NAME . the files of
#                       DIR at the zip's root (zip drops the ./)
#   pack_tar DIR NAME TGZ   the folder DIR/NAME into the tarball TGZ

PACK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck disable=SC2034 # read by the scripts that source this file
PACK_VERSION=$(sed -n 's/^project(Lumpeko VERSION \([0-9][0-9.]*\).*/\1/p' "$PACK_ROOT/CMakeLists.txt")

pack_build() {
    local game=$1
    shift
    mkdir -p "$game"
    [ -f "$game/CMakeCache.txt" ] || "$@" >"$game/configure.log" 2>&1 ||
        { tail -40 "$game/configure.log" >&2; exit 1; }
    [ "${LUMPEKO_WERROR:-OFF}" != ON ] || grep -q '^LUMPEKO_WERROR:BOOL=ON' "$game/CMakeCache.txt" ||
        cmake -DLUMPEKO_WERROR=ON "$game" >/dev/null
    cmake --build "$game" -j"$(nproc)" >"$game/build.log" 2>&1 || { tail -40 "$game/build.log" >&2; exit 1; }
    grep -F 'warning:' "$game/build.log" >&2 || true
}

# Fixed times, modes and order, and no extra fields. zip stores local
# times: in UTC they are the same on every machine.
pack_stamps() { # DIR
    find "$1" -type d -exec chmod 755 {} +
    find "$1" -type f -exec chmod 644 {} +
    find "$1" -exec touch -h -d '2000-01-01 00:00:00 UTC' {} +
}

pack_zip() {
    local program
    pack_stamps "$1/$2"
    for program in "${@:4}"; do
        chmod 755 "$1/$2/$program"
    done
    rm -f "$3"
    (cd "$1" && find "$2" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$3" -@)
}

pack_tar() {
    pack_stamps "$1/$2"
    tar --sort=name --mtime='2000-01-01 00:00:00 UTC' --owner=0 --group=0 --numeric-owner \
        -C "$1" -cf - "$2" | gzip -n -9 >"$3"
}
