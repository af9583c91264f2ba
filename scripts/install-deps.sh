#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: apt-get skips
# what is already there, and the package lists are only refreshed when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libimgui-dev libmpg123-dev libjpeg62-turbo-dev libasound2-dev
  nlohmann-json3-dev libssl-dev zlib1g-dev libcairo2-dev
  unar ffmpeg parallel libyuv-dev
  libmp3lame-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev googletest
  xvfb xauth xdotool x11-utils
  libpng-dev dpkg-dev desktop-file-utils man-db
  openssl procps
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
