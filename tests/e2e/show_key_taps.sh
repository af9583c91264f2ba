#!/bin/bash
# SPDX-License-Identifier: MIT
# Taps shorter than a frame under Xvfb: S pressed and released with no delay
# between the two X events gives exactly one screenshot per tap, and such a
# tap of Escape ends the show with status 0.
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

"$PROGRAM" --mode 1024x768 --windowed --log >out.txt 2>&1 &
PID=$!
stop() { kill -9 "$PID" 2>/dev/null; fail "$*"; }
WID=$(timeout 60 xdotool search --sync --onlyvisible --name '^Ostravelle$' | head -n 1)
[ -n "$WID" ] || stop "no window"
for _ in $(seq 1 120); do
    grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && break
    sleep 0.5
done
grep -q 'LOOP: +++ joining loop' LogFile.txt || stop "start-up did not reach the loop"
sleep 1
xdotool windowfocus --sync "$WID" 2>/dev/null || true

shots() { ls data/shots/shot_*.tga 2>/dev/null | wc -l; }
# Press and release back to back: both nearly always arrive between two polls
# of the keyboard, so a tap that only counted while held would be missed.
tap() { xdotool keydown --delay 0 "$1" keyup --delay 0 "$1"; }

for n in 1 2 3; do
    tap s
    sleep 1
    [ "$(shots)" -eq "$n" ] || stop "after tap $n of S: $(shots) screenshots"
done
tap Escape
for _ in $(seq 1 40); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$PID" 2>/dev/null && stop "a tap of Escape did not end the show"
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat out.txt; fail "exit status $STATUS"; }
grep -q 'LOOP: --- escape pressed' LogFile.txt || fail "no escape line in the log"
echo "ok"
