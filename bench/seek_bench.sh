#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Seek times of the live player at a size (default 1024x768): forward to 60,
# 120 and 230 s, back to 10 s, the longest way back and the longest way
# forward (0 to 235 s). Run from the build
# folder after building seek_bench and the data set:
#   cmake --build build --target seek_bench data && cd build && ../bench/seek_bench.sh [WxH] [runs]
set -euo pipefail
SIZE=${1:-1024x768}
RUNS=${2:-3}
BIN=${SEEK_BENCH:-./bench/seek_bench}
[ -x "$BIN" ] || { echo "no $BIN: build the seek_bench target and run from the build folder" >&2; exit 1; }
[ -f data/vigildnb.mp3 ] || { echo "no data/ here: build the data target and run from the build folder" >&2; exit 1; }
for run in $(seq 1 "$RUNS"); do
    echo "run $run of $RUNS"
    "$BIN" data/ "$SIZE" | sed 's/^/  /'
done
