#!/bin/bash
# SPDX-License-Identifier: MIT
# --timedemo with a stop time: renders the first five seconds offline and
# prints its one line of figures; --chart draws them into an SVG file.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

SDL_VIDEODRIVER=offscreen "$PROGRAM" --mode 640x480 --windowed --timedemo --stop-at 5000 --chart chart.svg >out.txt 2>err.txt
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat err.txt; fail "exit status $STATUS"; }
LINE=$(grep '^timedemo ' out.txt)
echo "$LINE"
echo "$LINE" | grep -Eq '^timedemo frames=[0-9]+ seconds=[0-9.]+ fps=[0-9.]+ median_ms=[0-9.]+ p95_ms=[0-9.]+ p99_ms=[0-9.]+ max_ms=[0-9.]+$' \
    || fail "unexpected line: $(cat out.txt)"
# 60 frames per second by default: frames at 0 .. 5000 ms.
FRAMES=$(echo "$LINE" | sed -E 's/.*frames=([0-9]+).*/\1/')
[ "$FRAMES" -eq 301 ] || fail "expected 301 frames, got $FRAMES"
# The chart: an SVG of the run, its one scene as a band.
head -c 200 chart.svg | grep -q '<svg ' || fail "no SVG chart"
grep -q '<title>sunstar</title>' chart.svg || fail "the chart has no band for the opening scene"
tail -1 chart.svg | grep -qx '</svg>' || fail "the chart is cut short"
SDL_VIDEODRIVER=offscreen "$PROGRAM" --size 64x64 --timedemo --stop-at 0 --chart no/such/folder/c.svg >out.txt 2>err.txt
STATUS=$?
[ "$STATUS" -eq 1 ] || fail "an unwritable chart: status $STATUS"
grep -qx "ostravelle: cannot write the chart 'no/such/folder/c.svg'" err.txt || fail "an unwritable chart: $(cat err.txt)"
echo "ok"
