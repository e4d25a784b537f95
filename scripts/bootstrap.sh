#!/usr/bin/env bash
# Installs whatever the build and the tests need on a Debian machine and is safe to run again:
# the i686 mingw-w64 cross toolchain, 32-bit Wine and Wine's own fonts (fonts-wine, only a
# recommendation of Wine's packages: Tahoma, which the dialog font "MS Shell Dlg" maps to), an X
# server for the window tests, xdotool to drive them, ImageMagick for the picture fixtures, CMake and
# GoogleTest's sources; Xephyr and 32-bit Xinerama for the tests on two monitors (Wine reads the
# monitor layout from the Xinerama heads); clang for the native fuzzing; Little CMS (liblcms2-dev),
# the reference the native tests hold the colour conversion to.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

for pkg in cmake g++ googletest mingw-w64 g++-mingw-w64-i686-posix xvfb xdotool imagemagick x11-apps \
    x11-utils wine wine32:i386 fonts-wine python3 fonts-liberation clang-tidy clang-format cppcheck clang xserver-xephyr libxinerama1:i386 \
    liblcms2-dev; do
    have_pkg "$pkg" || need+=("$pkg")
done

if ((${#need[@]} == 0)); then
    exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
echo "bootstrap: installing ${need[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
