#!/bin/bash
# SPDX-License-Identifier: MIT
# The picture against the heard sound on the default sound path, measured
# from outside: bench/av_sync_bench.sh plays the live show in a private
# PipeWire session and a private X server, records the sink's monitor and
# reads each frame's music time from the screen. Over twenty seconds of
# frames, at least 99 of every 100 placed against the heard sound must lie
# within one 60 Hz frame (17 ms) of it, and at least half of the frames shown
# must have been placed, so that the measure stands for the show.
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(readlink -f "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$BUILD/bench/av_sync_probe" ] || fail "no $BUILD/bench/av_sync_probe (build the av_sync_probe target)"
LINE=$(bash "$ROOT/bench/av_sync_bench.sh" "$BUILD" 20 pulse idle) || fail "the bench failed"
echo "$LINE"
field() { echo "$LINE" | sed -n "s/.* $1=\(-\?[0-9.]*\).*/\1/p"; }
PLACED=$(field frames)
SHOWN=$(field shown)
WITHIN=$(field within_17ms)
[ -n "$PLACED" ] && [ -n "$SHOWN" ] && [ -n "$WITHIN" ] || fail "no measurement: $LINE"
[ "$SHOWN" -gt 0 ] && [ $((PLACED * 2)) -ge "$SHOWN" ] ||
    fail "only $PLACED of $SHOWN frames could be placed against the heard sound"
[ $((WITHIN * 100)) -ge $((PLACED * 99)) ] ||
    fail "only $WITHIN of $PLACED frames lie within 17 ms of the heard sound"
exit 0
