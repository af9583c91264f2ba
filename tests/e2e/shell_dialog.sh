#!/usr/bin/env bash
# The setup dialog under Xvfb: its quit button and Escape end the program with
# status 0 before any window or log exists; its start button opens the show in
# the chosen mode, and Escape in the show ends it with status 0.
set -u
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/shell_helpers.bash"
ensure_xvfb "$@"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT; cd "$WORK"

start_with_dialog() {
  rm -f LogFile.txt
  "$PROGRAM" --log 2>stderr.txt &
  PID=$!
  DIALOG=$(wait_for dialog_window 20) || fail "no setup dialog appeared"
  geometry "$DIALOG"
  [ "$WIDTH" = 228 ] && [ "$HEIGHT" = 184 ] || fail "dialog is ${WIDTH}x${HEIGHT}"
  # Centred on the 1024x768 screen.
  [ "$X" = $(( (1024 - 228) / 2 )) ] && [ "$Y" = $(( (768 - 184) / 2 )) ] || fail "dialog at $X,$Y"
  sleep 0.3
}

# Quit button ("nah huus jon"): exit 0 before the demo starts (it would open the log).
start_with_dialog
xdotool mousemove $((X + 113)) $((Y + 160)) sleep 0.2 click 1
wait_exit $PID 10
[ "$RC" = 0 ] || fail "quit button: status $RC"
[ ! -e LogFile.txt ] || fail "quit button: the demo started"

# Escape cancels the dialog the same way. A full-screen toggle sent while
# only the dialog exists changes nothing.
start_with_dialog
kill -USR1 $PID
sleep 0.3
kill -0 $PID 2>/dev/null || fail "SIGUSR1 ended the program during the dialog"
xdotool mousemove $((X + 113)) $((Y + 40)) sleep 0.1 key Escape
wait_exit $PID 10
[ "$RC" = 0 ] || fail "escape in dialog: status $RC"
[ ! -e LogFile.txt ] || fail "escape in dialog: the demo started"

# Full-screen box cleared, start button ("afrocke"): a 1024x768 window.
start_with_dialog
xdotool mousemove $((X + 141)) $((Y + 92)) sleep 0.2 click 1 sleep 0.3
xdotool mousemove $((X + 113)) $((Y + 131)) sleep 0.2 click 1
SHOW=$(wait_for gl_window 20) || fail "start button: no show window"
geometry "$SHOW"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] || fail "show window is ${WIDTH}x${HEIGHT}"
[ -n "$(dialog_window)" ] && fail "the dialog is still open"
sleep 1
xdotool mousemove 300 300 sleep 0.1 key Escape
wait_exit $PID 20
[ "$RC" = 0 ] || fail "escape in the show: status $RC"
grep -q "LOOP: +++ joining loop" LogFile.txt || fail "no joining line"
grep -q "LOOP: --- escape pressed" LogFile.txt || fail "no escape line"
tail -1 LogFile.txt | grep -q '\*\*\*\*\* END \*\*\*\*\*' || fail "log does not end with END"

# The list: 640x480 chosen with the mouse, full screen refused by the display
# (it has only 1024x768), so one message box and then a 640x480 window.
start_with_dialog
xdotool mousemove $((X + 60)) $((Y + 89)) sleep 0.2 click 1 sleep 0.4
xdotool mousemove $((X + 40)) $((Y + 115)) sleep 0.2 click 1 sleep 0.3
xdotool mousemove $((X + 113)) $((Y + 131)) sleep 0.2 click 1
dismiss_message_box
SHOW=$(wait_for gl_window 20) || fail "640x480: no show window"
geometry "$SHOW"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "show window is ${WIDTH}x${HEIGHT}, wanted 640x480"
sleep 0.5
xdotool mousemove 300 300 sleep 0.1 key Escape
wait_exit $PID 20
[ "$RC" = 0 ] || fail "640x480 show: status $RC"
