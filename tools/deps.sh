#!/bin/sh
# Installs the Debian packages that are missing for one purpose:
#   tools/deps.sh game   - build and play
#   tools/deps.sh test   - build and run every test
#   tools/deps.sh data   - regenerate data/ with the tools under tools/
#   tools/deps.sh deb    - build the Debian package (make deb)
# Quick and silent when everything is there already.
set -e

GAME="make cmake g++ pkg-config libsdl1.2-dev libsdl-mixer1.2-dev"
DEB="$GAME git debhelper dpkg-dev"
TEST="$DEB libgtest-dev xvfb xauth xdotool libx11-dev imagemagick faketime sox python3 python3-pil
      clang libclang-rt-14-dev desktop-file-utils appstream man-db groff-base lintian"
DATA="$GAME python3 python3-pil python3-numpy fonts-dejavu-core espeak-ng sox vorbis-tools"

case "$1" in
game) WANT="$GAME" ;;
test) WANT="$TEST" ;;
data) WANT="$DATA" ;;
deb) WANT="$DEB" ;;
*) echo "usage: $0 game|test|data|deb" >&2; exit 2 ;;
esac

MISSING=""
for p in $WANT; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        MISSING="$MISSING $p"
    fi
done
[ -z "$MISSING" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$MISSING"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $MISSING
