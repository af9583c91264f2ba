#!/bin/bash
# SPDX-License-Identifier: MIT
# Scrubbing in a real 1024x768 window under Xvfb: while paused '.' and ','
# step one 60 fps frame forward and back; a click on the position bar seeks
# to the time under the pointer, a drag along it seeks wherever the pointer
# goes, a click while playing holds the music only until the button is let
# go, and moving the mouse shows the bar for 2 s.
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

press() {
    xdotool keydown "$1"
    sleep 0.3
    xdotool keyup "$1"
    sleep 0.3
}
seeks() { grep -c 'LOOP: seek from' LogFile.txt 2>/dev/null; }
# Waits until there are at least $1 seek lines; prints "from to" of line $1.
seek_line() {
    for _ in $(seq 1 80); do [ "$(seeks)" -ge "$1" ] && break; sleep 0.25; done
    grep 'LOOP: seek from' LogFile.txt | sed -n "$1p" | sed -n 's/.*seek from \([0-9]*\) ms to \([0-9]*\) ms.*/\1 \2/p'
}
wait_log() {
    for _ in $(seq 1 "${2:-120}"); do
        grep -q -- "$1" LogFile.txt 2>/dev/null && return 0
        sleep 0.25
    done
    return 1
}

"$PROGRAM" --mode 1024x768 --windowed --log >out.txt 2>&1 &
PID=$!
trap 'kill "$PID" 2>/dev/null; rm -rf "$WORK_DIR"' EXIT
WID=$(timeout 60 xdotool search --sync --onlyvisible --name '^Ostravelle$' | head -n 1)
[ -n "$WID" ] || fail "no window"
wait_log 'LOOP: +++ joining loop' 240 || fail "start-up did not reach the loop"
sleep 1
xdotool windowfocus --sync "$WID" 2>/dev/null || true
# The bar's strip is the picture's bottom 30 rows; the bar runs from x 8 to
# 1016, 233 s long.
BAR_Y=753

press space
wait_log 'LOOP: paused at' 20 || fail "Space did not pause"
press period
set -- $(seek_line 1)
[ -n "$2" ] && [ $(($2 - $1)) -ge 1 ] && [ $(($2 - $1)) -le 17 ] || fail "'.' went from $1 to $2 ms"
# Frame k of a 60 fps clock shows floor(k * 1000 / 60) ms.
[ $((($2 * 60 + 999) / 1000 * 1000 / 60)) -eq "$2" ] || fail "'.' landed at $2 ms, not on a 60 fps frame"
press comma
set -- $(seek_line 2)
[ -n "$2" ] && [ $(($1 - $2)) -ge 16 ] && [ $(($1 - $2)) -le 17 ] || fail "',' went from $1 to $2 ms"

xdotool mousemove --window "$WID" 500 400
sleep 0.3
xdotool mousemove --window "$WID" 512 "$BAR_Y" click 1
set -- $(seek_line 3)
[ "$2" = 116500 ] || fail "a click in the middle of the bar went to $2 ms"

# A drag from a quarter to three quarters: the picture follows on the way.
before=$(seeks)
xdotool mousemove --window "$WID" 260 "$BAR_Y" mousedown 1
sleep 0.4
for x in 380 500 620 764; do
    xdotool mousemove --window "$WID" "$x" "$BAR_Y"
    sleep 0.4
done
xdotool mouseup 1
sleep 0.5
after=$(seeks)
[ $((after - before)) -ge 4 ] || fail "a drag over the bar sought $((after - before)) times"
grep 'LOOP: seek from' LogFile.txt | sed -n "$((before + 1))p" | grep -q ' to 58250 ms' || fail "the drag did not start at a quarter"
grep 'LOOP: seek from' LogFile.txt | tail -n 1 | grep -q ' to 174750 ms' || fail "the drag did not end at three quarters"
grep -q 'LOOP: resumed at' LogFile.txt && fail "a drag while paused resumed the show"

# Playing: a click pauses for the seek and plays on from there.
press space
wait_log 'LOOP: resumed at' 20 || fail "Space did not resume"
xdotool mousemove --window "$WID" 300 400
sleep 0.2
xdotool mousemove --window "$WID" 764 "$BAR_Y" click 1
for _ in $(seq 1 40); do [ "$(grep -c 'LOOP: resumed at' LogFile.txt)" -ge 2 ] && break; sleep 0.25; done
grep 'LOOP: seek from' LogFile.txt | tail -n 1 | grep -q ' to 174750 ms' || fail "a click while playing did not seek"
[ "$(grep -c 'LOOP: resumed at' LogFile.txt)" -ge 2 ] || fail "the show did not play on after the click"
resumed=$(sed -n 's/.*LOOP: resumed at \([0-9]*\) ms.*/\1/p' LogFile.txt | tail -n 1)
[ "$resumed" -ge 174750 ] && [ "$resumed" -le 176000 ] || fail "it played on from $resumed ms"

# Moving the mouse shows the bar for 2 s: the played part of the bar (x 8 on,
# row 743 from the top) is near white, which the show's picture there is not.
bright_bar() {
    ffmpeg -nostdin -loglevel error -f x11grab -video_size 1024x768 -i "$DISPLAY" -frames:v 1 \
        -vf "crop=692:1:8:743,format=gray" -f rawvideo - | od -An -v -tu1 | tr -s ' ' '\n' | awk '$1 >= 220' | wc -l
}
sleep 2.5
hidden=$(bright_bar)
[ "$hidden" -lt 600 ] || fail "the bar still shows 2 s after the click ($hidden bright pixels)"
xdotool mousemove --window "$WID" 400 300
sleep 0.2
xdotool mousemove --window "$WID" 420 320
sleep 0.3
shown=$(bright_bar)
[ "$shown" -ge 600 ] || fail "moving the mouse did not show the bar ($shown bright pixels)"
sleep 2.5
again=$(bright_bar)
[ "$again" -lt 600 ] || fail "the bar still shows 2 s after the mouse stopped ($again bright pixels)"
echo "bright pixels of the bar row: $hidden hidden, $shown shown, $again hidden again"

press Escape
for _ in $(seq 1 40); do kill -0 "$PID" 2>/dev/null || break; sleep 0.25; done
kill -0 "$PID" 2>/dev/null && fail "Escape did not end the show"
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat out.txt; fail "exit status $STATUS"; }
echo "ok"
