#!/bin/bash
# SPDX-License-Identifier: MIT
# The real window under Xvfb with real key presses: the show plays, S twice
# gives two screenshots of the window size, numbered after one an earlier run
# left (which stays as it was), Escape ends it with status 0.
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"
mkdir data/shots
printf 'earlier' >data/shots/shot_003.tga

"$PROGRAM" --mode 640x480 --windowed --log >out.txt 2>&1 &
PID=$!
WID=$(timeout 60 xdotool search --sync --onlyvisible --name '^Ostravelle$' | head -n 1)
[ -n "$WID" ] || { kill "$PID"; fail "no window"; }
# Let the start-up finish and the show play a little.
for _ in $(seq 1 120); do
    grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && break
    sleep 0.5
done
grep -q 'LOOP: +++ joining loop' LogFile.txt || { kill "$PID"; fail "start-up did not reach the loop"; }
sleep 2
xdotool windowfocus --sync "$WID" 2>/dev/null || true

press() {
    xdotool keydown "$1"
    sleep 0.4
    xdotool keyup "$1"
    sleep 0.4
}
press s
press s
sleep 0.5
press Escape

for _ in $(seq 1 40); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$PID" 2>/dev/null; then
    kill "$PID"
    fail "Escape did not end the show"
fi
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat out.txt; fail "exit status $STATUS"; }

SIZE=$(tga_size 640 480)
COUNT=$(ls data/shots/shot_*.tga 2>/dev/null | wc -l)
[ "$COUNT" -eq 3 ] || fail "expected 3 screenshots, found $COUNT"
[ "$(cat data/shots/shot_003.tga)" = earlier ] || fail "the earlier screenshot changed"
for f in data/shots/shot_004.tga data/shots/shot_005.tga; do
    [ "$(stat -c %s "$f")" -eq "$SIZE" ] || fail "$f is not $SIZE bytes"
done
grep -q 'LOOP: --- escape pressed' LogFile.txt || fail "no escape line in the log"
[ "$(tail -n 1 LogFile.txt | grep -c '\*\*\*\*\* END \*\*\*\*\*')" -eq 1 ] || fail "the log does not end with the END line"
echo "ok"
