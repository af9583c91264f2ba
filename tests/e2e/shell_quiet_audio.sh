#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A live show under Xvfb, started once and restarted once by a full-screen
# toggle: without an audio device its stderr holds exactly one line saying so
# (nothing from alsa-lib or a sound server, and not again after the restart);
# with a device it holds nothing.
set -u
PROGRAM=$(realpath "$1")
DATA=$(realpath "$2")/data
source "$(dirname "$0")/shell_helpers.bash"
ensure_xvfb "$@"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT; cd "$WORK"
ln -s "$DATA" data

wait_joined() {
  local i
  for i in $(seq 1 600); do
    grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && return 0
    kill -0 "$PID" 2>/dev/null || fail "the show ended early"
    sleep 0.1
  done
  fail "start-up did not reach the loop"
}

# Full screen at the display's own size: the toggle needs no message box.
"$PROGRAM" --mode 1024x768 --windowed --log >stdout.txt 2>stderr.txt &
PID=$!
wait_joined
# Each start writes the log afresh: the device outcome of the restart is what it holds next.
rm -f LogFile.txt
kill -USR1 "$PID"
wait_joined
kill -TERM "$PID"
wait_exit "$PID" 30
[ "$RC" = 0 ] || fail "status $RC"

[ -s stdout.txt ] && fail "stdout: $(head -3 stdout.txt)"
if grep -q 'SOND: failed to init sound system' LogFile.txt; then
  [ "$(cat stderr.txt)" = "ostravelle: no audio device: the show plays silently" ] ||
    fail "without a device, stderr is not the one line: $(head -12 stderr.txt)"
else
  grep -q 'SOND: success to init sound system' LogFile.txt || fail "no sound line in the log"
  [ -s stderr.txt ] && fail "with a device, stderr is not empty: $(head -12 stderr.txt)"
fi
exit 0
