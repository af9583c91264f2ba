#!/bin/bash
# SPDX-License-Identifier: MIT
# The picture against the heard sound on the default sound path, measured
# from outside: bench/av_sync_bench.sh plays the live show in a private
# PipeWire session and a private X server, records the sink's monitor and
# reads each frame's music time from the screen. The typical offset (the
# median over twenty seconds of frames, long enough that the load of other
# work on the machine, which comes in episodes, does not decide it) must be
# within one 60 Hz frame (17 ms); the largest is printed.
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(readlink -f "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$BUILD/bench/av_sync_probe" ] || fail "no $BUILD/bench/av_sync_probe (build the av_sync_probe target)"
LINE=$(bash "$ROOT/bench/av_sync_bench.sh" "$BUILD" 20 pulse idle) || fail "the bench failed"
echo "$LINE"
MEDIAN=$(echo "$LINE" | sed -n 's/.* median_ms=\(-\?[0-9.]*\).*/\1/p')
[ -n "$MEDIAN" ] || fail "no measurement: $LINE"
awk -v m="$MEDIAN" 'BEGIN { exit (m <= 17 && m >= -17) ? 0 : 1 }' ||
    fail "the picture is $MEDIAN ms off the heard sound (median)"
exit 0
