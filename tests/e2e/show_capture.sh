#!/bin/bash
# SPDX-License-Identifier: MIT
# A short offline capture into a folder: one TGA of the window size per frame
# of the virtual clock up to the stop time, frame 0 at position 0.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

# 10 frames per second up to 1000 ms: frames at 0, 100, ... 1000 ms.
SDL_VIDEODRIVER=offscreen "$PROGRAM" --mode 640x480 --windowed --capture frames --fps 10 --stop-at 1000 \
    >out.txt 2>err.txt
STATUS=$?
[ "$STATUS" -eq 0 ] || { cat err.txt; fail "exit status $STATUS"; }

COUNT=$(ls frames/frame_*.tga 2>/dev/null | wc -l)
[ "$COUNT" -eq 11 ] || fail "expected 11 frames, found $COUNT"
SIZE=$(tga_size 640 480)
for f in frames/frame_*.tga; do
    [ "$(stat -c %s "$f")" -eq "$SIZE" ] || fail "$f is not $SIZE bytes"
done
[ -f frames/frame_000010.tga ] || fail "last frame missing"
# The opening scene comes out of black: the first frame is darker than the last.
first=$(od -An -tu1 -j 18 -N 30000 frames/frame_000000.tga | tr -s ' ' '\n' | awk '{s+=$1} END {print s}')
last=$(od -An -tu1 -j 18 -N 30000 frames/frame_000010.tga | tr -s ' ' '\n' | awk '{s+=$1} END {print s}')
[ "$first" -lt "$last" ] || fail "first frame ($first) is not darker than the last ($last)"

# --seed: the TV noise of the second scene (from 11.2 s) is drawn from the
# seed, not the calendar, so two runs with one seed are identical and another
# seed changes the picture.
SEEDED=(--size 160x120 --fps 10 --start-at 11500 --stop-at 12000)
for run in a:7 b:7 c:8; do
    SDL_VIDEODRIVER=offscreen "$PROGRAM" "${SEEDED[@]}" --seed "${run#*:}" --capture "seed_${run%%:*}" \
        >out.txt 2>err.txt || { cat err.txt; fail "seeded run ${run}"; }
done
[ "$(ls seed_a | wc -l)" -eq 6 ] || fail "seeded run: $(ls seed_a | wc -l) frames"
diff -r seed_a seed_b >/dev/null || fail "two runs with --seed 7 differ"
diff -r seed_a seed_c >/dev/null && fail "--seed 8 drew the same noise as --seed 7"
echo "ok"
