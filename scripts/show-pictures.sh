#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The README's picture of the show: twelve moments, one from each of the first
# scenes, rendered by the program's own capture and tiled 4 x 3 into one
# small JPEG.
#
#   scripts/show-pictures.sh [BUILD_DIR [OUT]]   (default: build, docs/show.jpg)
#
# The build folder must hold the program and its data set (./run or
# cmake --build build --target ostravelle data). The noise is seeded, so the
# picture only changes when the show does.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
OUT=$(realpath -m "${2:-docs/show.jpg}")
[ -x "$BUILD/ostravelle" ] && [ -f "$BUILD/data/vigildnb.mp3" ] ||
    { echo "show-pictures: no program and data set in $BUILD (build the targets ostravelle and data)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "show-pictures: needs ffmpeg: install the package 'ffmpeg'" >&2; exit 1; }

# Music times (ms), each well inside a scene: sunstar, kind, frauheadphone,
# headphone, lorn1, quadshit, ziravav, greetings, vigil, kamera, a, boxen.
MOMENTS=(5000 16000 23500 29000 34500 40000 45500 67000 90000 97500 110000 132000)
FPS=2
TILE=280x210

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ostravelle-pictures.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# One offline run through all of them at 2 frames a second: frame k shows
# k x 500 ms, so every moment is one frame of it.
(cd "$BUILD" && ./ostravelle --size "$TILE" --fps "$FPS" --seed 7 --stop-at "${MOMENTS[-1]}" \
    --capture "$WORK/frames" 2>"$WORK/capture.log") ||
    { cat "$WORK/capture.log" >&2; echo "show-pictures: the capture failed" >&2; exit 1; }
i=0
for ms in "${MOMENTS[@]}"; do
    cp "$WORK/frames/$(printf 'frame_%06d.tga' $((ms * FPS / 1000)))" "$WORK/$(printf 'pick_%02d.tga' "$i")"
    i=$((i + 1))
done
mkdir -p "$(dirname "$OUT")"
ffmpeg -nostdin -loglevel error -y -i "$WORK/pick_%02d.tga" -vf "tile=4x3:padding=4:margin=0:color=black" \
    -frames:v 1 -q:v 8 "$OUT"
echo "show-pictures: $OUT ($(stat -c %s "$OUT") bytes)" >&2
