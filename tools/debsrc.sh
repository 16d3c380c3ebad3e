# shellcheck shell=bash
# Debian 12's source packages of the libraries that the Windows and the
# browser builds link the game with: libogg, libvorbis, SDL 1.2 (libsdl1.2)
# and SDL_mixer 1.2 (sdl-mixer1.2). Sourced by tools/winlibs.sh and
# tools/weblibs.sh.
#
#   debsrc_fetch DIR   apt fetches and verifies them into DIR/sources and
#                      dpkg-source unpacks them, Debian's patches applied,
#                      into DIR/work
#   debsrc_dir NAME    the unpacked tree of package NAME in DIR/work
#   debsrc_build NAME STEP...
#                      runs a step in that tree, its output appended to
#                      DIR/NAME.log, which is shown when the step fails
#   debsrc_ogg_music   fails unless SDL_mixer was configured with Ogg
#                      Vorbis music, which the game's tunes need
#   debsrc_licences TO copies the four licences in as SDL.txt,
#                      SDL_mixer.txt, libogg.txt and libvorbis.txt

DEBSRC_DIR=""
DEBSRC_TOOL=$(basename "$0")

debsrc_mirror() {
    local m
    m=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
    [ -n "$m" ] || m=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null)
    [ -n "$m" ] || { echo "$DEBSRC_TOOL: found no Debian mirror in /etc/apt" >&2; exit 1; }
    echo "${m%% *}"
}

# A private list and state directory, so the system's apt configuration is
# left as it is; the mirror is the one the machine already uses. The signed
# index vouches for each .dsc, and each .dsc for its tarballs.
debsrc_fetch() {
    DEBSRC_DIR=$1
    local apt=$DEBSRC_DIR/apt dsc
    rm -rf "$DEBSRC_DIR/sources" "$DEBSRC_DIR/work" "$apt"
    mkdir -p "$DEBSRC_DIR/sources" "$DEBSRC_DIR/work" "$apt/lists/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(debsrc_mirror) bookworm main" \
        >"$apt/sources.list"
    local opt=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o Dir::Etc::sourceparts=-
        -o "Dir::State::Lists=$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
        -o APT::Sandbox::User=root -q)
    echo "Fetching the libraries' Debian source packages"
    apt-get "${opt[@]}" update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; exit 1; }
    # By name: a point release may replace a revision.
    (cd "$DEBSRC_DIR/sources" && apt-get "${opt[@]}" source --download-only libogg libvorbis libsdl1.2 sdl-mixer1.2 >/dev/null)
    for dsc in "$DEBSRC_DIR"/sources/*.dsc; do
        # Checks each tarball against the .dsc. The "cannot verify inline
        # signature" warning only means that debian-keyring is not
        # installed; the signed index has vouched for the .dsc.
        (cd "$DEBSRC_DIR/work" && dpkg-source -x "$dsc" >/dev/null 2>&1) ||
            { echo "$DEBSRC_TOOL: could not unpack $dsc" >&2; exit 1; }
    done
    rm -f "$DEBSRC_DIR"/*.log
}

debsrc_dir() {
    find "$DEBSRC_DIR/work" -maxdepth 1 -type d -name "$1-*" | head -n1
}

debsrc_build() {
    local name=$1 dir log
    dir=$(debsrc_dir "$name")
    log=$DEBSRC_DIR/$name.log
    shift
    (cd "$dir" && "$@") >>"$log" 2>&1 || {
        tail -40 "$log" >&2
        echo "$DEBSRC_TOOL: building $name failed (log: $log)" >&2
        exit 1
    }
}

# SDL_mixer's configure drops Ogg music without a word when it cannot link
# Vorbis.
debsrc_ogg_music() {
    grep -q -- -DOGG_MUSIC "$(debsrc_dir sdl-mixer1.2)/Makefile" && return 0
    echo "$DEBSRC_TOOL: SDL_mixer was configured without Ogg Vorbis music, which the game's tunes need (log: $DEBSRC_DIR/sdl-mixer1.2.log)" >&2
    exit 1
}

debsrc_licences() {
    mkdir -p "$1"
    cp "$(debsrc_dir libsdl1.2)/COPYING" "$1/SDL.txt"
    cp "$(debsrc_dir sdl-mixer1.2)/COPYING" "$1/SDL_mixer.txt"
    cp "$(debsrc_dir libogg)/COPYING" "$1/libogg.txt"
    cp "$(debsrc_dir libvorbis)/COPYING" "$1/libvorbis.txt"
}
