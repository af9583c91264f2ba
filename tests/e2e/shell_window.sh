#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The show's window under Xvfb (one 1024x768 screen mode), without the dialog:
# --mode opens it directly; SIGUSR1 toggles full screen by restarting the
# whole demo in a new window (full screen at 800x600 is refused by this
# display: one message box, then a window); SIGTERM ends it cleanly; full
# screen at the display's own size needs no message; without GL, status 1.
set -u
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/shell_helpers.bash"
ensure_xvfb "$@"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT; cd "$WORK"
small_show "$2"

# wait_new_window OLD: the next show window other than OLD.
wait_new_window() {
  local i new
  for i in $(seq 1 200); do
    new=$(gl_window)
    if [ -n "$new" ] && [ "$new" != "$1" ]; then echo "$new"; return 0; fi
    sleep 0.1
  done
  return 1
}

"$PROGRAM" --mode 800x600 --windowed --log >stdout.txt 2>stderr.txt &
PID=$!
SHOW=$(wait_for gl_window 20) || fail "no show window"
[ -z "$(dialog_window)" ] || fail "the dialog appeared despite --mode"
geometry "$SHOW"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}"
message_box_shown && fail "a message box in windowed mode"

# First toggle: full screen wanted, refused, one box, then a new 800x600 window.
kill -USR1 $PID
dismiss_message_box
SHOW=$(wait_new_window "$SHOW") || fail "toggle 1: no new window"
geometry "$SHOW"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "toggle 1: window is ${WIDTH}x${HEIGHT}"

# Second toggle: back to windowed, no box.
sleep 0.5
kill -USR1 $PID
SHOW=$(wait_new_window "$SHOW") || fail "toggle 2: no new window"
sleep 0.5
message_box_shown && fail "toggle 2: a message box"

for i in $(seq 1 100); do grep -q "LOOP: +++ joining loop" LogFile.txt 2>/dev/null && break; sleep 0.1; done
kill -TERM $PID
wait_exit $PID 20
[ "$RC" = 0 ] || fail "SIGTERM: status $RC"
# Each start truncates the log: the last run's log is started, joined, torn
# down once and closed last.
[ "$(count_lines '\*\*\*\*\* START \*\*\*\*\*' LogFile.txt)" = 1 ] || fail "log not started once"
[ "$(count_lines 'LOOP: +++ joining loop' LogFile.txt)" = 1 ] || fail "log not joined once"
[ "$(count_lines "SOND: deleting 'CiSound'" LogFile.txt)" = 1 ] || fail "music not deleted once"
tail -1 LogFile.txt | grep -q '\*\*\*\*\* END \*\*\*\*\*' || fail "log does not end with END"

# Full screen at the display's own size: no message, the whole screen.
rm -f LogFile.txt
"$PROGRAM" --mode 1024x768 --log >stdout.txt 2>stderr.txt &
PID=$!
SHOW=$(wait_for gl_window 20) || fail "1024x768: no window"
geometry "$SHOW"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] && [ "$X" = 0 ] && [ "$Y" = 0 ] || fail "1024x768: ${WIDTH}x${HEIGHT}+$X+$Y"
sleep 0.5
message_box_shown && fail "1024x768: a message box"
escape_until_exit $PID 30
[ "$RC" = 0 ] || fail "1024x768: status $RC"
grep -q "LOOP: --- escape pressed" LogFile.txt || fail "1024x768: no escape line"

# No GL at all: the window cannot be made, status 1 and the message on stderr.
SDL_VIDEODRIVER=dummy "$PROGRAM" --mode 640x480 --windowed 2>stderr.txt
RC=$?
[ "$RC" = 1 ] || fail "no GL: status $RC"
grep -q "Error: Error Creating OpenGL Window" stderr.txt || fail "no GL: message missing: $(cat stderr.txt)"
exit 0
