#!/bin/bash
# SPDX-License-Identifier: MIT
# The sound server goes away while the show plays: in a private PipeWire
# session (its PulseAudio service is the program's default path) the show
# plays in a window under Xvfb; the test stops the whole session by its
# process ids. Then the log and stderr each hold one line saying so, and the
# show goes on from the same music position on the silent clock: a pause two
# seconds later stands two seconds after the position where the sound stopped
# (no jump back or forward, no hang), and Escape still ends it cleanly.
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
source "$(dirname "$0")/sound_server.inc"
setup_show_dir "$1" "$2"
PID=""
trap 'kill "$PID" 2>/dev/null; stop_sound_server; rm -rf "$WORK_DIR"' EXIT
unset SDL_VIDEODRIVER SDL_AUDIODRIVER

log_has() { grep -q -- "$1" LogFile.txt 2>/dev/null; }
wait_log() {
    for _ in $(seq 1 "${2:-120}"); do
        log_has "$1" && return 0
        sleep 0.25
    done
    return 1
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

start_sound_server "$WORK_DIR/sound" || fail "the private sound server did not start"
"$PROGRAM" --mode 640x480 --windowed --log --start-at 20000 >stdout.txt 2>stderr.txt &
PID=$!
wait_log 'LOOP: +++ joining loop' 240 || fail "start-up did not reach the loop"
log_has 'SOND: success to init sound system' || fail "the sound server was not used"
sleep 2
pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "Ostravelle"' || fail "nothing plays on the server"

STOPPING_AT=$(now_ms)
stop_sound_server
STOPPED_AT=$(now_ms)
wait_log 'SOND: the sound device was lost at' 20 || fail "no log line for the lost server"
sleep 2
kill -0 "$PID" 2>/dev/null || fail "the show ended when the server went away"
WID=$(xdotool search --name '^Ostravelle$' | head -n 1)
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool keydown space
PRESSED_AT=$(now_ms)
sleep 0.2
xdotool keyup space
wait_log 'LOOP: paused at' 20 || fail "Space did not pause after the loss"

# Where the sound stopped, and where the silent clock stood when Space came.
LOST_MS=$(sed -n 's/.*SOND: the sound device was lost at \([0-9]*\)\.\([0-9]*\) s.*/\1\2/p' LogFile.txt)
PAUSED_MS=$(sed -n 's/.*LOOP: paused at \([0-9]*\) ms.*/\1/p' LogFile.txt | tail -n 1)
RAN=$((PAUSED_MS - LOST_MS))
LEAST=$((PRESSED_AT - STOPPED_AT))
MOST=$((PRESSED_AT - STOPPING_AT))
echo "lost at $LOST_MS ms, paused at $PAUSED_MS ms: the show ran $RAN ms in $LEAST..$MOST ms"
[ "$LOST_MS" -gt 20000 ] || fail "the loss is told at $LOST_MS ms, before the start point"
# The server went away while it was being stopped; Space is read at the next
# frame. A jump back or forward, or a held clock, is far outside.
[ "$RAN" -ge $((LEAST - 300)) ] && [ "$RAN" -le $((MOST + 300)) ] ||
    fail "the music position moved $RAN ms in $LEAST..$MOST ms after the loss"

xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
wait_exit() {
    for _ in $(seq 1 300); do kill -0 "$PID" 2>/dev/null || { wait "$PID"; RC=$?; return; }; sleep 0.1; done
    RC=124
}
wait_exit
[ "$RC" = 0 ] || fail "exit status $RC"
[ "$(grep -c 'SOND: the sound device was lost' LogFile.txt)" = 1 ] || fail "the log tells the loss more than once"
[ "$(cat stderr.txt)" = "ostravelle: the sound device was lost: the show plays on silently" ] ||
    fail "stderr is not the one line: $(head -5 stderr.txt)"
[ -s stdout.txt ] && fail "stdout: $(head -3 stdout.txt)"
exit 0
