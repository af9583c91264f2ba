#!/usr/bin/env bash
# The show's window under Xvfb, without the dialog: --mode/--windowed open it
# directly; SIGUSR1 toggles full screen by restarting the whole demo; SIGTERM
# ends it cleanly; a full-screen size the display lacks gives one message box
# and a window; a machine without GL gives status 1.
set -u
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/shell_helpers.bash"
ensure_xvfb "$@"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT; cd "$WORK"

# Windowed 1024x768, no dialog; toggled to full screen and back; then SIGTERM.
"$PROGRAM" --mode 1024x768 --windowed --log 2>stderr.txt &
PID=$!
SHOW=$(wait_for gl_window 20) || fail "no show window"
[ -z "$(dialog_window)" ] || fail "the dialog appeared despite --mode"
geometry "$SHOW"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] || fail "window is ${WIDTH}x${HEIGHT}"
# Every restart makes a new window (and starts the log afresh).
for run in 2 3; do
  kill -USR1 $PID
  for i in $(seq 1 100); do
    NEW=$(gl_window)
    [ -n "$NEW" ] && [ "$NEW" != "$SHOW" ] && break
    sleep 0.1
  done
  [ -n "$NEW" ] && [ "$NEW" != "$SHOW" ] || fail "toggle $run: no new window"
  SHOW=$NEW
  geometry "$SHOW"
  [ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] || fail "toggle $run: window is ${WIDTH}x${HEIGHT}"
done
for i in $(seq 1 100); do grep -q "LOOP: +++ joining loop" LogFile.txt 2>/dev/null && break; sleep 0.1; done
kill -TERM $PID
wait_exit $PID 20
[ "$RC" = 0 ] || fail "SIGTERM: status $RC"
# The last run's log: started once, joined once, torn down once, closed last.
[ "$(count_lines '\*\*\*\*\* START \*\*\*\*\*' LogFile.txt)" = 1 ] || fail "log not started once"
[ "$(count_lines 'LOOP: +++ joining loop' LogFile.txt)" = 1 ] || fail "log not joined once"
[ "$(count_lines "SOND: deleting 'CiSound'" LogFile.txt)" = 1 ] || fail "music not deleted once"
tail -1 LogFile.txt | grep -q '\*\*\*\*\* END \*\*\*\*\*' || fail "log does not end with END"
grep -q "Mode Switch Failed" stderr.txt && fail "unexpected mode-switch message"

# Full screen at a size the display lacks: one box, then a window of that size.
rm -f LogFile.txt
"$PROGRAM" --mode 800x600 --log 2>stderr.txt &
PID=$!
dismiss_message_box
SHOW=$(wait_for gl_window 20) || fail "800x600: no window after the message"
geometry "$SHOW"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}"
sleep 0.5
xdotool mousemove 400 300 sleep 0.1 key Escape
wait_exit $PID 20
[ "$RC" = 0 ] || fail "800x600: status $RC"
grep -q "LOOP: --- escape pressed" LogFile.txt || fail "800x600: no escape line"

# No GL at all: the window cannot be made, status 1 and the message on stderr.
SDL_VIDEODRIVER=dummy "$PROGRAM" --mode 640x480 --windowed 2>stderr.txt
RC=$?
[ "$RC" = 1 ] || fail "no GL: status $RC"
grep -q "Error: Error Creating OpenGL Window" stderr.txt || fail "no GL: message missing: $(cat stderr.txt)"
exit 0
