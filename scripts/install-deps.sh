#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Installs the Debian packages the project needs, plus any named on the
# command line (scripts/install-deps.sh [PACKAGE...]).
#
# Quiet: nothing at all when everything is there; otherwise one line that
# names what it installs and one when done, on stderr. The package manager's
# own output goes to a log file, shown only when the install fails. Only
# missing packages are installed; nothing already there is upgraded. As root
# it runs apt-get itself, otherwise through sudo (which may ask for the
# password on a terminal); with neither it prints the one command to run as
# root and exits 1, so that no build starts without its packages.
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
  dpkg-dev desktop-file-utils man-db
  openssl procps
  lintian appstream
  openssh-server rsync libsoxr-dev lame sox mpg123
  weston imagemagick
  shellcheck slurmctld slurmd slurm-client munge
  libpulse-dev libx11-dev pipewire wireplumber pipewire-pulse pipewire-alsa pulseaudio-utils dbus
  # A desktop's RealtimeKit, which the priority test runs on a private bus.
  rtkit polkitd
  # What the PulseAudio daemon needs that the sync bench unpacks (its package
  # cannot be installed beside pipewire-pulse).
  libtdb1 libspeexdsp1
  libsndfile1-dev libogg-dev libvorbis-dev libopusfile-dev flac vorbis-tools opus-tools
  "$@"
)

# One query for all (dpkg-query fails when it knows some name not at all):
# the names of the installed ones, between spaces.
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null || true; } |
              awk '$1 ~ /^.i$/ { printf "%s ", $2 }') "
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# What apt-get needs to hear, whoever runs it: no questions, and a wait for
# the package database when another install holds it.
APT=(env DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=300)
if [ "$(id -u)" -eq 0 ]; then
  AS_ROOT=()
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
  AS_ROOT=(sudo)
else
  echo "install-deps: these packages are missing and installing them needs root (or sudo):" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
LOG=$(mktemp "${TMPDIR:-/tmp}/ostravelle-install-deps.XXXXXX.log")
# The package lists are refreshed first: on a fresh machine they may be empty
# or stale, and then nothing can be found.
if "${AS_ROOT[@]}" "${APT[@]}" update </dev/null >"$LOG" 2>&1 &&
   "${AS_ROOT[@]}" "${APT[@]}" install --no-upgrade "${missing[@]}" </dev/null >>"$LOG" 2>&1; then
  rm -f "$LOG"
  echo "install-deps: done" >&2
  exit 0
fi
cat "$LOG" >&2
echo "install-deps: the install failed; apt-get's output above is kept in $LOG" >&2
exit 1
