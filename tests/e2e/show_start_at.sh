#!/bin/bash
# SPDX-License-Identifier: MIT
# --start-at offline: a two-second capture from 10 s equals, byte for byte,
# the same frames of a run from 0 (same seed, frame rate and size), and its
# files keep the whole show's frame numbers. A start past the show's end
# captures nothing and says so.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"
export SDL_VIDEODRIVER=offscreen

OPTS=(--size 320x240 --fps 20 --seed 4242)
"$PROGRAM" "${OPTS[@]}" --capture whole --stop-at 12000 >out.txt 2>err.txt || { cat err.txt; fail "run from 0"; }
"$PROGRAM" "${OPTS[@]}" --capture part --start-at 10000 --stop-at 12000 >out.txt 2>err.txt \
    || { cat err.txt; fail "run from 10 s"; }

# 20 fps: 10 s is frame 200, 12 s frame 240.
EXPECTED=$(seq -f 'frame_%06g.tga' 200 240)
[ "$(ls part)" = "$EXPECTED" ] || fail "frames from 10 s: $(ls part | head -n 1) .. $(ls part | tail -n 1), $(ls part | wc -l) files"
for f in $EXPECTED; do
    cmp -s "part/$f" "whole/$f" || fail "$f differs from the run from 0"
done
# The stretch is not still: the comparison above compared pictures that move.
cmp -s part/frame_000200.tga part/frame_000240.tga && fail "the first and last frames are the same"

"$PROGRAM" "${OPTS[@]}" --capture late --start-at 240000 >out.txt 2>err.txt && fail "a start past the end succeeded"
grep -q "nothing captured" err.txt || fail "no message for a start past the end: $(cat err.txt)"
echo "ok"
