#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The setup dialog under Xvfb: its quit button and Escape end the program with
# status 0 before any window or log exists; its start button opens the show in
# the chosen mode, and Escape in the show ends it with status 0.
set -u
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/shell_helpers.bash"
ensure_xvfb "$@"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT; cd "$WORK"
small_show "$2"

start_with_dialog() {
  rm -f LogFile.txt
  "$PROGRAM" --log >stdout.txt 2>stderr.txt &
  PID=$!
  DIALOG=$(wait_for dialog_window 20) || fail "$1: no setup dialog appeared"
  geometry "$DIALOG"
  [ "$WIDTH" = 228 ] && [ "$HEIGHT" = 184 ] || fail "dialog is ${WIDTH}x${HEIGHT}"
  # Centred on the 1024x768 screen.
  [ "$X" = $(( (1024 - 228) / 2 )) ] && [ "$Y" = $(( (768 - 184) / 2 )) ] || fail "dialog at $X,$Y"
  sleep 0.3
}

# Quit button ("nah huus jon"): exit 0 before the demo starts (it would open the log).
start_with_dialog "quit button"
xdotool mousemove $((X + 113)) $((Y + 160)) sleep 0.2 click 1
wait_exit $PID 10
[ "$RC" = 0 ] || fail "quit button: status $RC"
[ ! -e LogFile.txt ] || fail "quit button: the demo started"

# Escape cancels the dialog the same way. A full-screen toggle sent while
# only the dialog exists changes nothing.
start_with_dialog "escape"
kill -USR1 $PID
sleep 0.3
kill -0 $PID 2>/dev/null || fail "SIGUSR1 ended the program during the dialog"
xdotool mousemove $((X + 113)) $((Y + 40)) sleep 0.1 key Escape
wait_exit $PID 10
[ "$RC" = 0 ] || fail "escape in dialog: status $RC"
[ ! -e LogFile.txt ] || fail "escape in dialog: the demo started"

message_box_shown() { xwininfo -root -children 2>/dev/null | grep -q '"Error": ()'; }

# choose_entry N: opens the list and picks entry N (0 = 640x480).
choose_entry() {
  xdotool mousemove $((X + 60)) $((Y + 89)) sleep 0.2 click 1 sleep 0.5
  xdotool mousemove $((X + 40)) $((Y + 115 + 17 * $1)) sleep 0.2 click 1 sleep 0.3
}

# 800x600 from the list, full-screen box cleared, start button ("afrocke"):
# an 800x600 window, no message.
start_with_dialog "windowed start"
choose_entry 1
xdotool mousemove $((X + 141)) $((Y + 92)) sleep 0.2 click 1 sleep 0.3
xdotool mousemove $((X + 113)) $((Y + 131)) sleep 0.2 click 1
SHOW=$(wait_for gl_window 20) || fail "start button: no show window"
[ -n "$(dialog_window)" ] && fail "the dialog is still open"
geometry "$SHOW"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "show window is ${WIDTH}x${HEIGHT}, wanted 800x600"
message_box_shown && fail "windowed start: a message box"
escape_until_exit $PID 30
[ "$RC" = 0 ] || fail "escape in the show: status $RC"
grep -q "LOOP: +++ joining loop" LogFile.txt || fail "no joining line"
grep -q "LOOP: --- escape pressed" LogFile.txt || fail "no escape line"
tail -1 LogFile.txt | grep -q '\*\*\*\*\* END \*\*\*\*\*' || fail "log does not end with END"

# 640x480 from the list, full screen kept: the display (1024x768 only) refuses
# the mode, so one message box and then a 640x480 window.
start_with_dialog "640x480 start"
choose_entry 0
xdotool mousemove $((X + 113)) $((Y + 131)) sleep 0.2 click 1
dismiss_message_box
SHOW=$(wait_for gl_window 20) || fail "640x480: no show window"
geometry "$SHOW"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "show window is ${WIDTH}x${HEIGHT}, wanted 640x480"
escape_until_exit $PID 30
[ "$RC" = 0 ] || fail "640x480 show: status $RC"
