#!/bin/bash
# SPDX-License-Identifier: MIT
# The live show as a player, in a real window under Xvfb at 1920x1080 with
# real key presses: --mode desktop covers the screen without a mode change,
# the picture in the middle 1440x1080 between black bars (screenshots too);
# Escape and S during loading have no effect; Space pauses (the music
# position holds) and resumes; Right, Left and Home seek where asked.
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1920x1080x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

screen_size() { xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p'; }
# Bytes of a region of the screen that are not black (x11grab, grey).
lit_bytes() {
    ffmpeg -nostdin -loglevel error -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 \
        -vf "crop=$1:$2:$3:$4,format=gray" -f rawvideo - | tr -d '\000-\020' | wc -c
}
press() {
    xdotool keydown "$1"
    sleep 0.3
    xdotool keyup "$1"
    sleep 0.3
}
log_has() { grep -q -- "$1" LogFile.txt 2>/dev/null; }
wait_log() {
    for _ in $(seq 1 "${2:-120}"); do
        log_has "$1" && return 0
        sleep 0.25
    done
    return 1
}

[ "$(screen_size)" = 1920x1080 ] || fail "Xvfb is not 1920x1080"
trap 'kill "$PID" 2>/dev/null; rm -rf "$WORK_DIR"' EXIT
# During loading: Escape and S do nothing. A key still held when the loop
# begins acts in its first frame (Escape held ends the show), so a press
# that the loop's start overtook before the release proves nothing: such a
# run is started again, and the third goes on without the press.
for attempt in 1 2 3; do
    rm -f LogFile.txt
    "$PROGRAM" --mode desktop --log >out.txt 2>&1 &
    PID=$!
    WID=$(timeout 60 xdotool search --sync --onlyvisible --name '^Ostravelle$' | head -n 1)
    [ -n "$WID" ] || fail "no window"
    LOADING_PRESS=0
    # The last try goes on without a press: loading here is too short for one.
    log_has 'LOOP: +++ joining loop' || [ "$attempt" = 3 ] && break
    xdotool keydown Escape keydown s
    sleep 0.2
    xdotool keyup Escape keyup s
    log_has 'LOOP: +++ joining loop' || { LOADING_PRESS=1; break; }
    echo "attempt $attempt: loading ended while the keys were down; again"
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    rm -rf data/shots
done
wait_log 'LOOP: +++ joining loop' 240 || fail "start-up did not reach the loop"
sleep 2
kill -0 "$PID" 2>/dev/null || { cat out.txt; fail "Escape during loading ended the show"; }
[ -z "$(ls data/shots 2>/dev/null)" ] || fail "S during loading took a picture"
log_has 'escape pressed' && fail "Escape during loading reached the loop"
echo "loading press tried: ${LOADING_PRESS:-0}"

eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = 1920 ] && [ "$HEIGHT" = 1080 ] || fail "the window is ${WIDTH}x$HEIGHT, not the whole screen"
[ "$(screen_size)" = 1920x1080 ] || fail "the display mode changed to $(screen_size)"
[ "$(lit_bytes 236 1080 0 0)" -eq 0 ] || fail "the left bar is not black"
[ "$(lit_bytes 236 1080 1684 0)" -eq 0 ] || fail "the right bar is not black"
[ "$(lit_bytes 1400 1000 260 40)" -gt 0 ] || fail "nothing drawn in the picture"

xdotool windowfocus --sync "$WID" 2>/dev/null || true
press space
wait_log 'LOOP: paused at' 20 || fail "Space did not pause"
PAUSED=$(sed -n 's/.*LOOP: paused at \([0-9]*\) ms.*/\1/p' LogFile.txt | tail -n 1)
sleep 1.5
press s
press space
wait_log 'LOOP: resumed at' 20 || fail "Space did not resume"
RESUMED=$(sed -n 's/.*LOOP: resumed at \([0-9]*\) ms.*/\1/p' LogFile.txt | tail -n 1)
[ "$RESUMED" -ge "$PAUSED" ] && [ "$RESUMED" -le $((PAUSED + 100)) ] ||
    fail "paused at $PAUSED ms, resumed at $RESUMED ms: the position moved while paused"
SHOT=$(ls data/shots/shot_*.tga 2>/dev/null | head -n 1)
[ -n "$SHOT" ] || fail "S while paused took no picture"
[ "$(stat -c %s "$SHOT")" -eq "$(tga_size 1440 1080)" ] || fail "the screenshot is not the 1440x1080 picture"

press Right
wait_log 'LOOP: seek from' 40 || fail "Right did not seek"
line=$(grep 'LOOP: seek from' LogFile.txt | tail -n 1)
from=$(echo "$line" | sed -n 's/.*seek from \([0-9]*\) ms to \([0-9]*\) ms.*/\1/p')
to=$(echo "$line" | sed -n 's/.*seek from \([0-9]*\) ms to \([0-9]*\) ms.*/\2/p')
[ "$to" -eq $((from + 10000)) ] || fail "Right went from $from to $to ms"
sleep 1
press Left
press Home
# As long as the Right seek above may take on a busy machine.
for _ in $(seq 1 160); do [ "$(grep -c 'LOOP: seek from' LogFile.txt)" -ge 3 ] && break; sleep 0.25; done
grep 'LOOP: seek from' LogFile.txt | sed -n 2p | grep -Eq 'seek from ([0-9]+) ms to ' || fail "Left did not seek"
left=$(grep 'LOOP: seek from' LogFile.txt | sed -n 2p | sed -n 's/.*seek from \([0-9]*\) ms to \([0-9]*\) ms.*/\1 \2/p')
set -- $left
[ "$2" -eq $(($1 > 10000 ? $1 - 10000 : 0)) ] || fail "Left went from $1 to $2 ms"
grep 'LOOP: seek from' LogFile.txt | sed -n 3p | grep -q ' to 0 ms' || fail "Home did not go back to 0"
sleep 1
kill -0 "$PID" 2>/dev/null || fail "the show ended after the seeks"

press Escape
for _ in $(seq 1 40); do kill -0 "$PID" 2>/dev/null || break; sleep 0.25; done
kill -0 "$PID" 2>/dev/null && fail "Escape did not end the show"
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat out.txt; fail "exit status $STATUS"; }
[ "$(screen_size)" = 1920x1080 ] || fail "the display mode is $(screen_size) after the show"
echo "ok"
