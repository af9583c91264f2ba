#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Resident memory over full-screen toggles. Starts the show in a 640x480 window
# under Xvfb, sends SIGUSR1 TOGGLES times (default 20), each once the previous
# restart has finished loading, and prints VmRSS after the first start and
# after every restart, with the growth since the first start; then ends the
# show with SIGTERM. The Xvfb screen is 640x480 itself, so every other restart
# really runs full screen (a larger screen would refuse the mode switch with a
# message box that nobody is there to click).
#
# usage: bench/toggle_memory.sh [BUILD_DIR] [TOGGLES]
#   BUILD_DIR holds the program and its generated data set (default: build)
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(readlink -f "${1:-$ROOT/build}")
TOGGLES=${2:-20}
PROGRAM="$BUILD/ostravelle"

if [ -z "${OSTRAVELLE_BENCH_XVFB:-}" ]; then
  [ -x "$PROGRAM" ] || { echo "no program at $PROGRAM (build the 'ostravelle' target)" >&2; exit 1; }
  [ -f "$BUILD/data/vigildnb.mp3" ] || { echo "no data set in $BUILD/data (build the 'data' target)" >&2; exit 1; }
  export OSTRAVELLE_BENCH_XVFB=1
  exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 640x480x24" bash "$0" "$BUILD" "$TOGGLES"
fi
unset SDL_VIDEODRIVER

WORK=$(mktemp -d /tmp/ostravelle-bench-XXXXXX)
PID=""
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill -9 "$PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
# A data folder of links: the screenshots folder the program empties is this run's own.
mkdir "$WORK/data"
for f in "$BUILD"/data/*; do
  [ -f "$f" ] && ln -s "$f" "$WORK/data/$(basename "$f")"
done
cd "$WORK" || exit 1

die() {
  echo "toggle_memory: $*" >&2
  [ -s stderr.txt ] && tail -n 5 stderr.txt >&2
  exit 1
}

# Every start writes the log afresh and ends its start-up with this line.
wait_started() {
  local i
  for i in $(seq 1 1200); do
    grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && return 0
    kill -0 "$PID" 2>/dev/null || die "the show ended early"
    sleep 0.1
  done
  die "no restart within 120 s"
}

rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$PID/status"; }

"$PROGRAM" --mode 640x480 --windowed --log >stdout.txt 2>stderr.txt &
PID=$!
wait_started
# Let a few hundred frames play before reading, so that the figure holds what
# a running show keeps, not a start-up peak that is about to be freed.
sleep 2
FIRST=$(rss_kb)
printf 'start      VmRSS %7d kB\n' "$FIRST"

for n in $(seq 1 "$TOGGLES"); do
  rm -f LogFile.txt
  kill -USR1 "$PID"
  wait_started
  sleep 2
  RSS=$(rss_kb)
  printf 'toggle %2d  VmRSS %7d kB  growth %+7d kB\n' "$n" "$RSS" $((RSS - FIRST))
done

HWM=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$PID/status")
kill -TERM "$PID"
for _ in $(seq 1 300); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PID" 2>/dev/null && die "SIGTERM did not end the show"
wait "$PID"
STATUS=$?
PID=""
GROWTH=$((RSS - FIRST))
printf 'growth over %d toggles: %d kB (%d.%d MB); peak VmHWM %d kB; exit status %d\n' \
  "$TOGGLES" "$GROWTH" $((GROWTH / 1024)) $(((GROWTH % 1024) * 10 / 1024)) "$HWM" "$STATUS"
