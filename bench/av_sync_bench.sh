#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The picture against the heard sound, measured from outside the program
# (bench/av_sync_probe.cpp), in a private PipeWire session with a null sink
# and a private X server: for each sound path and condition one line
#   PATH CONDITION frames=N median_ms=M max_ms=X min_ms=Y unmatched=U shown=S largest_ms=L within_17ms=W [after_stall_ms=A]
# N frames placed against the heard sound of the S shown; offsets signed,
# positive when the picture is ahead of the sound; largest is the largest size
# of an offset, W the placed frames within one 60 Hz frame (17 ms) of the
# sound; after_stall the largest size from 1 s after the end of the stall on.
#   bench/av_sync_bench.sh [BUILD_DIR] [SECONDS] [PATHS] [CONDITIONS]
# PATHS: any of "pulse alsa pulseaudio" (default all): the program's own
# sound-server path and its own ALSA path (SDL_AUDIODRIVER=alsa, through
# PipeWire's ALSA plugin) on PipeWire, and the sound-server path on a
# PulseAudio daemon (the Debian package, downloaded once and unpacked into
# BUILD_DIR/pulseaudio, since it cannot be installed beside PipeWire's).
# CONDITIONS: any of "idle loaded quantum256 stall" (default all): loaded runs
# two busy loops beside the show, quantum256 forces PipeWire's quantum to 256
# frames (PipeWire only), stall stops the sound server for 500 ms in the
# middle.
# AV_SYNC_KEEP=DIR keeps each run's offsets ("seconds offset_ms picture_ms
# heard_ms" per frame) as DIR/PATH-CONDITION.txt, and the show's stderr and
# log beside them (.stderr, .log); AV_SYNC_SETTLE=SECONDS waits
# that long (default 1) between the show's start and the measurement;
# AV_SYNC_START=MS starts the show at that music time (default 30000); the
# whole show is AV_SYNC_START=0 with SECONDS 230.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:-$ROOT/build}")
SECONDS_EACH=${2:-12}
PATHS=${3:-pulse alsa pulseaudio}
CONDITIONS=${4:-idle loaded quantum256 stall}
PROGRAM=$BUILD/ostravelle
PROBE=$BUILD/bench/av_sync_probe
for f in "$PROGRAM" "$PROBE" "$BUILD/data/vigildnb.mp3"; do
  [ -e "$f" ] || { echo "av_sync_bench: $f missing (build ostravelle, av_sync_probe and data)" >&2; exit 2; }
done
source "$ROOT/tests/e2e/sound_server.inc"

WORK=$(mktemp -d /tmp/ostravelle-avsync-XXXXXX)
XVFB_PID=""; SHOW_PID=""; LOAD_PIDS=""
cleanup() {
  local p
  for p in $SHOW_PID $LOAD_PIDS $XVFB_PID; do kill "$p" 2>/dev/null; done
  stop_sound_server
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

DISPLAY_NUMBER=$((200 + $$ % 500))
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# measure PATH CONDITION: one run of the show and the probe.
measure() {
  local path=$1 condition=$2 run=$WORK/$1-$2 window="" line stall_line=""
  mkdir -p "$run" && cd "$run" || return 1
  ln -s "$BUILD/data" data
  # A loaded machine can keep the session from coming up in time: once more.
  local start=(start_sound_server)
  [ "$path" = pulseaudio ] && start=(start_pulseaudio_server_in)
  "${start[@]}" "$run/sound" || { stop_sound_server; "${start[@]}" "$run/sound-again"; } ||
    { echo "$path $condition: the sound server did not start" >&2; return 1; }
  [ "$condition" = quantum256 ] && pw-metadata -n settings 0 clock.force-quantum 256 >/dev/null
  if [ "$condition" = loaded ]; then
    for _ in 1 2; do (while :; do :; done) & LOAD_PIDS="$LOAD_PIDS $!"; done
  fi
  local driver=()
  [ "$path" = alsa ] && driver=(SDL_AUDIODRIVER=alsa)
  env "${driver[@]}" OSTRAVELLE_TIME_MARKER=1 "$PROGRAM" --mode 640x480 --windowed --log --start-at "${AV_SYNC_START:-30000}" \
    >stdout.txt 2>stderr.txt &
  SHOW_PID=$!
  for _ in $(seq 1 300); do
    grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && break
    sleep 0.1
  done
  window=$(xdotool search --name '^Ostravelle$' 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    echo "$path $condition: no window" >&2
  else
    sleep ${AV_SYNC_SETTLE:-1}
    local staller=""
    if [ "$condition" = stall ]; then
      # The process that plays: PipeWire's graph, or the PulseAudio daemon.
      local server=${PIPEWIRE_PID:-}
      [ "$path" = pulseaudio ] && server=${PULSE_PID:-}
      (sleep $((SECONDS_EACH / 2)); kill -STOP "$server"; sleep 0.5; kill -CONT "$server") &
      staller=$!
    fi
    line=$("$PROBE" "$window" "$SOUND_SINK.monitor" data/vigildnb.mp3 "$SECONDS_EACH" offsets.txt) ||
      line="no result"
    if [ -n "$staller" ]; then
      wait "$staller"
      stall_line=" after_stall_ms=$(awk -v from=$((SECONDS_EACH / 2)).5 '$1 > from + 1.0 { a = $2 < 0 ? -$2 : $2; if (a > m) m = a } END { printf "%.1f", m }' offsets.txt)"
    fi
    if [ -n "${AV_SYNC_KEEP:-}" ]; then
      cp offsets.txt "$AV_SYNC_KEEP/$path-$condition.txt"
      cp stderr.txt "$AV_SYNC_KEEP/$path-$condition.stderr"
      cp LogFile.txt "$AV_SYNC_KEEP/$path-$condition.log"
    fi
    local largest within
    largest=$(awk '{ a = $2 < 0 ? -$2 : $2; if (a > m) m = a } END { printf "%.1f", m }' offsets.txt 2>/dev/null)
    within=$(awk '$2 >= -17 && $2 <= 17 { n++ } END { print n + 0 }' offsets.txt 2>/dev/null)
    echo "$path $condition $line largest_ms=$largest within_17ms=$within$stall_line"
  fi
  kill "$SHOW_PID" 2>/dev/null; wait "$SHOW_PID" 2>/dev/null; SHOW_PID=""
  for p in $LOAD_PIDS; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  LOAD_PIDS=""
  stop_sound_server
  cd "$WORK" || return 1
}

PULSEAUDIO_ROOT=$BUILD/pulseaudio
start_pulseaudio_server_in() { start_pulseaudio_server "$1" "$PULSEAUDIO_ROOT"; }
if [[ " $PATHS " == *" pulseaudio "* ]] && ! unpack_pulseaudio "$PULSEAUDIO_ROOT"; then
  echo "av_sync_bench: cannot download and unpack the Debian package pulseaudio: no pulseaudio runs" >&2
  PATHS=${PATHS//pulseaudio/}
fi

for path in $PATHS; do
  for condition in $CONDITIONS; do
    if [ "$path" = pulseaudio ] && [ "$condition" = quantum256 ]; then
      echo "pulseaudio quantum256: not run (a PipeWire setting)"
      continue
    fi
    measure "$path" "$condition"
  done
done
