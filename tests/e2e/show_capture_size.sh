#!/bin/bash
# SPDX-License-Identifier: MIT
# --size: an offline capture at 1440x1080 writes frames of that size.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

SDL_VIDEODRIVER=offscreen "$PROGRAM" --size 1440x1080 --capture frames --fps 10 --stop-at 200 >out.txt 2>err.txt \
    || { cat err.txt; fail "capture at 1440x1080"; }
[ "$(ls frames | wc -l)" -eq 3 ] || fail "expected 3 frames, found $(ls frames | wc -l)"
SIZE=$(tga_size 1440 1080)
for f in frames/*.tga; do
    [ "$(stat -c %s "$f")" -eq "$SIZE" ] || fail "$f is not $SIZE bytes"
    # Width and height in the header, little-endian at bytes 12..15.
    [ "$(od -An -tu2 -j12 -N4 "$f" | tr -s ' ')" = " 1440 1080" ] || fail "$f header: $(od -An -tu2 -j12 -N4 "$f")"
done
echo "ok"
