#!/bin/bash
# SPDX-License-Identifier: MIT
# --start-at in the live show under Xvfb: after the usual start-up the show
# catches up unseen and the music starts at the given time, so a start 2 s
# before the end closes the show by itself about 2 s after the loop begins
# (from the beginning it would play for 233 s).
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"
unset SDL_VIDEODRIVER

"$PROGRAM" --mode 640x480 --windowed --log --start-at 231000 >out.txt 2>&1 &
PID=$!
for _ in $(seq 1 240); do
    grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && break
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.5
done
grep -q 'LOOP: +++ joining loop' LogFile.txt || { kill "$PID"; cat out.txt; fail "start-up did not reach the loop"; }
JOINED=$(date +%s.%N)
for _ in $(seq 1 600); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$PID" 2>/dev/null; then
    kill "$PID"
    fail "the show did not end by itself within 60 s of joining the loop"
fi
ENDED=$(date +%s.%N)
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat out.txt; fail "exit status $STATUS"; }
PLAYED=$(awk -v a="$JOINED" -v b="$ENDED" 'BEGIN { printf "%.1f", b - a }')
echo "played for $PLAYED s after joining the loop"
# 2 s of music from 231 s; a clock started at 0 would still be in the first seconds.
awk -v p="$PLAYED" 'BEGIN { exit !(p >= 1.5) }' || fail "ended too early ($PLAYED s): the music did not start at 231 s"
grep -q 'escape pressed' LogFile.txt && fail "escape line in the log"
[ "$(grep -c 'LOOP: +++ joining loop' LogFile.txt)" -eq 1 ] || fail "the loop was joined more than once"
[ "$(tail -n 1 LogFile.txt | grep -c '\*\*\*\*\* END \*\*\*\*\*')" -eq 1 ] || fail "the log does not end with the END line"
echo "ok"
