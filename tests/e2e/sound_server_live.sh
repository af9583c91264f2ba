#!/bin/bash
# SPDX-License-Identifier: MIT
# The sound server's part of the live show: in a private PipeWire session
# (its PulseAudio service is the program's default path) the show plays in a
# window under Xvfb. Space stops the sound at once: its stream leaves the
# server, and the recorded monitor is silent from then on; Space brings it
# back. Then the test stops the whole session by its process ids: the log
# and stderr each hold one line saying so, and the show goes on from the same
# music position on the silent clock: a pause two seconds later stands two
# seconds after the position where the sound stopped (no jump back or
# forward, no hang), and Escape still ends it cleanly.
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
playing() { pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "Ostravelle"'; }
playing || fail "nothing plays on the server"
WID=$(xdotool search --name '^Ostravelle$' | head -n 1)
xdotool windowfocus --sync "$WID" 2>/dev/null || true

# Space pauses: what the server had queued is dropped, the sound stops at
# once. The sink's monitor is recorded around the press, each sample dated
# by the server's latency (bench/av_sync_probe --last-sound).
PROBE=$BUILD_DIR/bench/av_sync_probe
[ -x "$PROBE" ] || fail "no $PROBE (build the av_sync_probe target)"
"$PROBE" --last-sound "$SOUND_SINK.monitor" 3 >last_sound.txt &
REC=$!
sleep 1
xdotool keydown space
sleep 0.1
xdotool keyup space
# The pause takes the stream off the server: when it is gone, so is the sound.
for _ in $(seq 1 200); do playing || break; sleep 0.01; done
GONE_AT=$(now_ms)
playing && fail "the stream still plays while paused"
wait "$REC" || fail "the monitor could not be recorded"
wait_log 'LOOP: paused at' 20 || fail "Space did not pause"
LAST=$(sed -n 's/^last_sound_ms=//p' last_sound.txt)
[ -n "$LAST" ] && [ "$LAST" != none ] || fail "no sound recorded before the pause"
TAIL=$((LAST - GONE_AT))
echo "sound after the stream went: $TAIL ms"
# The dating of the recording is good to a few tens of ms on a busy machine;
# a queue played out (150 ms and more) is far outside.
[ "$TAIL" -lt 60 ] || fail "the sound played on for $TAIL ms after the pause"
xdotool keydown space; sleep 0.1; xdotool keyup space
wait_log 'LOOP: resumed at' 20 || fail "Space did not resume"
sleep 1
playing || fail "the sound did not come back after the pause"

STOPPING_AT=$(now_ms)
stop_sound_server
STOPPED_AT=$(now_ms)
wait_log 'SOND: the sound device was lost at' 20 || fail "no log line for the lost server"
sleep 2
kill -0 "$PID" 2>/dev/null || fail "the show ended when the server went away"
xdotool keydown space
PRESSED_AT=$(now_ms)
sleep 0.2
xdotool keyup space
for _ in $(seq 1 80); do [ "$(grep -c 'LOOP: paused at' LogFile.txt)" = 2 ] && break; sleep 0.25; done
[ "$(grep -c 'LOOP: paused at' LogFile.txt)" = 2 ] || fail "Space did not pause after the loss"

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
