#!/bin/sh
# Installs the Debian packages that are missing for one purpose:
#   tools/deps.sh game   - build and play
#   tools/deps.sh test   - build and run every test
#   tools/deps.sh builds - the builds of the tests alone: the game with its
#                          tests, and the Windows and browser zips
#   tools/deps.sh data   - regenerate data/ and the screenshots in docs/
#   tools/deps.sh deb    - build the Debian package (make deb)
#   tools/deps.sh windows - cross-build the Windows zip (make windows)
#   tools/deps.sh web    - build the browser zip (make web)
# Quick and silent when everything is there already. Without apt-get it
# installs nothing: it goes on when the game's build needs are there, and
# otherwise says what to install.
set -e

GAME="make cmake g++ pkg-config libsdl1.2-dev libsdl-mixer1.2-dev"
DEB="$GAME git debhelper dpkg-dev"
# The Windows build: mingw-w64, and dpkg-source to unpack the libraries'
# Debian source packages. The tests run the zip under 64-bit Wine.
WINDOWS="$GAME g++-mingw-w64-x86-64 dpkg-dev zip"
# The browser build: emscripten, dpkg-source, the autotools that remake
# SDL's configure once its drivers are in, zopfli, which packs the code
# and the data, and zlib, with which tools/rowfilter.c picks how to filter
# the pictures' rows before that. The tests drive Chromium over its
# DevTools protocol with python3-websocket.
WEB="$GAME emscripten dpkg-dev autoconf automake libtool zip zopfli zlib1g-dev"
# libsdl1.2-compat: the SDL2-backed SDL 1.2 of current distributions, which
# the tests run the same binary on too (it installs beside classic SDL).
TEST="$DEB $WINDOWS $WEB chromium firefox-esr webkit2gtk-driver pulseaudio python3-websocket wine wine64 libsdl1.2-compat libgtest-dev xvfb xauth xdotool x11-utils openbox libx11-dev imagemagick faketime sox python3 python3-pil
      python3-numpy fonts-dejavu-core espeak-ng vorbis-tools
      clang libclang-rt-14-dev desktop-file-utils appstream man-db groff-base lintian
      shellcheck cppcheck clang-format pyflakes3 node-acorn node-eslint-scope node-globals"
# The page's unit tests run under Node's own test runner (emscripten brings
# nodejs too).
TEST="$TEST nodejs"
# strace follows the unit tests to what they leave behind.
TEST="$TEST strace"
# What the builds of the tests need (make builds): ./check installs the
# rest of TEST, browsers and Wine above all, while they run.
BUILDS="$DEB $WINDOWS $WEB libgtest-dev libx11-dev"
DATA="$GAME python3 python3-pil python3-numpy fonts-dejavu-core espeak-ng sox vorbis-tools pngquant"

case "$1" in
game) WANT="$GAME" ;;
test) WANT="$TEST" ;;
builds) WANT="$BUILDS" ;;
data) WANT="$DATA" ;;
deb) WANT="$DEB" ;;
windows) WANT="$WINDOWS" ;;
web) WANT="$WEB" ;;
*) echo "usage: $0 game|test|builds|data|deb|windows|web" >&2; exit 2 ;;
esac

if ! command -v apt-get >/dev/null 2>&1; then
    LACK=""
    for tool in make cmake c++ pkg-config; do
        command -v "$tool" >/dev/null 2>&1 || LACK="$LACK $tool"
    done
    if [ -z "$LACK" ]; then
        for module in sdl SDL_mixer; do
            pkg-config --exists "$module" || LACK="$LACK $module(pkg-config)"
        done
    fi
    if [ -n "$LACK" ]; then
        cat >&2 <<MSG
tools/deps.sh: no apt-get here, and the build lacks:$LACK
Install the compiler, CMake, pkg-config and the SDL 1.2 and SDL_mixer 1.2
development packages with your distribution's tools, then run this again:
  Fedora:  sudo dnf install gcc-c++ make cmake pkgconf-pkg-config sdl12-compat-devel SDL_mixer-devel
  Arch:    sudo pacman -S --needed base-devel cmake sdl12-compat sdl_mixer
MSG
        exit 1
    fi
    [ "$1" = game ] ||
        echo "tools/deps.sh: no apt-get: only the game's build needs were checked; the rest expects Debian 12's packages (see $0)" >&2
    exit 0
fi

# The accessibility audit of the browser tests (tests/web/audit.py):
# axe-core, pinned, of which only axe.min.js is needed, from npm into
# build-axe/ (what tests/web/CMakeLists.txt names).
AXE_VERSION=4.14.1
axe() {
    [ "$1" = test ] || return 0
    dir=$(cd "$(dirname "$0")/.." && pwd)/build-axe/axe-core-$AXE_VERSION
    [ -f "$dir/axe.min.js" ] && return 0
    # Debian's npm, unless the nodejs installed brings one of its own
    command -v npm >/dev/null 2>&1 ||
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq npm
    mkdir -p "$dir"
    (cd "$dir" && npm pack --silent "axe-core@$AXE_VERSION" >/dev/null &&
        tar -xzf "axe-core-$AXE_VERSION.tgz" --strip-components=1 package/axe.min.js package/LICENSE &&
        rm "axe-core-$AXE_VERSION.tgz")
}

MISSING=""
for p in $WANT; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        MISSING="$MISSING $p"
    fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ -z "$MISSING" ]; then
    axe "$1"
    exit 0
fi
echo "Installing:$MISSING"
$SUDO apt-get update -qq
# Wine and mingw-w64 without what they recommend: Wine's alone would bring
# hundreds of megabytes that the Windows build and its tests do not use.
BARE=""
REST=""
for p in $MISSING; do
    case $p in
    wine | wine64 | g++-mingw-w64-x86-64) BARE="$BARE $p" ;;
    *) REST="$REST $p" ;;
    esac
done
[ -z "$REST" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $REST
[ -z "$BARE" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $BARE
axe "$1"
