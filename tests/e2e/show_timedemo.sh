#!/bin/bash
# SPDX-License-Identifier: MIT
# --timedemo with a stop time: renders the first five seconds offline and
# prints its one line of figures.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

SDL_VIDEODRIVER=offscreen "$PROGRAM" --mode 640x480 --windowed --timedemo --stop-at 5000 >out.txt 2>err.txt
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat err.txt; fail "exit status $STATUS"; }
LINE=$(grep '^timedemo ' out.txt)
echo "$LINE"
echo "$LINE" | grep -Eq '^timedemo frames=[0-9]+ seconds=[0-9.]+ fps=[0-9.]+ median_ms=[0-9.]+ p95_ms=[0-9.]+ p99_ms=[0-9.]+ max_ms=[0-9.]+$' \
    || fail "unexpected line: $(cat out.txt)"
# 60 frames per second by default: frames at 0 .. 5000 ms.
FRAMES=$(echo "$LINE" | sed -E 's/.*frames=([0-9]+).*/\1/')
[ "$FRAMES" -eq 301 ] || fail "expected 301 frames, got $FRAMES"
echo "ok"
