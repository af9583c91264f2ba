#!/bin/bash
# SPDX-License-Identifier: MIT
# --timedemo's per-scene lines: after the summary, one line per scene shown,
# in order of first appearance, whose frames add up to the summary's.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

# 10 fps up to 12 s: sunstar from 0, kind from the switch after 11221 ms (frame 113).
SDL_VIDEODRIVER=offscreen "$PROGRAM" --size 320x240 --timedemo --fps 10 --stop-at 12000 >out.txt 2>err.txt \
    || { cat err.txt; fail "timedemo"; }
cat out.txt
[ "$(wc -l <out.txt)" -eq 3 ] || fail "expected 3 lines"
head -n 1 out.txt | grep -q '^timedemo frames=121 ' || fail "summary line"
NUM='[0-9]+\.[0-9]{3}'
sed -n 2p out.txt | grep -Eq "^scene sunstar frames=113 median_ms=$NUM p99_ms=$NUM max_ms=$NUM\$" || fail "first scene line"
sed -n 3p out.txt | grep -Eq "^scene kind frames=8 median_ms=$NUM p99_ms=$NUM max_ms=$NUM\$" || fail "second scene line"
echo "ok"
