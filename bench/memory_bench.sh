#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of whole-show runs: a timedemo at 640x480, 800x600 and
# 1024x768 and a video capture at 1024x768, each printed with where its
# memory was at the sample of highest residence (every 0.2 s from
# /proc/PID/smaps): the C heap and other anonymous memory (the GL driver's
# textures and buffers are malloc'd there too), the GL driver's own code
# (the software rasteriser and LLVM), other shared libraries, and the rest.
#
# usage: bench/memory_bench.sh [BUILD_DIR] [STOP_AT_MS]
#   BUILD_DIR holds the program and its generated data set (default: build);
#   STOP_AT_MS shortens every run (default: the whole show). On two shared
#   cores without a graphics card the four whole-show runs take 15 minutes or more.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(readlink -f "${1:-$ROOT/build}")
STOP=${2:-}
PROGRAM="$BUILD/ostravelle"
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build the 'ostravelle' target)" >&2; exit 1; }
[ -f "$BUILD/data/vigildnb.mp3" ] || { echo "no data set in $BUILD/data (build the 'data' target)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/ostravelle-membench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
ln -s "$BUILD/data" "$WORK/data"
cd "$WORK" || exit 1

# One smaps sample as "total anon driver libs other" in kB.
sample() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { path = $6; next }
    /^Rss:/ {
      if (path == "" || path == "[heap]" || path ~ /^\[anon/) anon += $2
      else if (path ~ /(swrast_dri|libgallium|libLLVM|libglapi|libGLX_mesa|libEGL_mesa)/) driver += $2
      else if (path ~ /\.so/) libs += $2
      else other += $2
      total += $2
    }
    END { printf "%d %d %d %d %d\n", total, anon, driver, libs, other }' "/proc/$1/smaps" 2>/dev/null
}

# Runs the program with the given options; prints one line of figures.
measure() {
  local name=$1
  shift
  local start end best="0 0 0 0 0" s hwm=0 status
  start=$(date +%s.%N)
  "$PROGRAM" "$@" ${STOP:+--stop-at "$STOP"} >/dev/null 2>run.err &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    s=$(sample "$pid")
    [ -n "$s" ] && [ "${s%% *}" -gt "${best%% *}" ] && best=$s
    h=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null)
    [ -n "$h" ] && [ "$h" -gt "$hwm" ] && hwm=$h
    sleep 0.2
  done
  wait "$pid"
  status=$?
  end=$(date +%s.%N)
  read -r total anon driver libs other <<<"$best"
  printf '%-22s peak_rss=%5.1fMiB  at_peak: anon+heap=%5.1fMiB gl_driver_code=%5.1fMiB other_libs=%5.1fMiB other=%4.1fMiB  wall=%.0fs status=%d\n' \
    "$name" "$(echo "$hwm/1024" | bc -l)" "$(echo "$anon/1024" | bc -l)" "$(echo "$driver/1024" | bc -l)" \
    "$(echo "$libs/1024" | bc -l)" "$(echo "$other/1024" | bc -l)" "$(echo "$end - $start" | bc -l)" "$status"
  [ "$status" -eq 0 ] || tail -3 run.err >&2
}

measure "timedemo 640x480" --mode 640x480 --timedemo
measure "timedemo 800x600" --mode 800x600 --timedemo
measure "timedemo 1024x768" --mode 1024x768 --timedemo
measure "capture 1024x768" --mode 1024x768 --capture "$WORK/show.mp4"
