#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Capture speed against its two halves, side by side: the timedemo of the
# frames (rendering alone), ffmpeg encoding the same frames alone (read from
# a folder of captured TGA frames, with the soundtrack, the capture's
# settings), and the capture to MP4 itself, with the ratio
# capture / max(timedemo, encode) and capture / show time.
#
#   bench/capture_bench.sh [seconds] [size]        (defaults: 30 1024x768)
#
# Environment: BUILD (the build folder, default build/ beside bench/), FPS
# (60), START (music ms to start at, 0), PRESET and CRF (the capture's own
# defaults), REPEAT (runs of the three, 1; with more, medians are printed
# too), WORK (scratch folder, default a new one under /tmp; the frame folder
# needs 18 + 3 x width x height bytes per frame).
# Figures are wall and CPU (user + system) seconds of whole processes, start-up
# included; on a busy machine only the CPU figures mean much.
set -euo pipefail

SECONDS_OF_SHOW=${1:-30}
SIZE=${2:-1024x768}
FPS=${FPS:-60}
START=${START:-0}
REPEAT=${REPEAT:-1}
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(readlink -f "${BUILD:-$HERE/../build}")
PROGRAM="$BUILD/ostravelle"
[ -x "$PROGRAM" ] || { echo "capture_bench: no program at $PROGRAM (build it first)" >&2; exit 1; }
[ -f "$BUILD/data/vigildnb.mp3" ] || { echo "capture_bench: no data in $BUILD/data (build 'data')" >&2; exit 1; }

STOP=$((START + SECONDS_OF_SHOW * 1000))
OPTS=(--size "$SIZE" --fps "$FPS" --seed 1 --start-at "$START" --stop-at "$STOP")
WORK_PLAN=$(mktemp -d /tmp/capture-bench-plan-XXXXXX)
VIDEO_OPTS=()
[ -n "${PRESET:-}" ] && VIDEO_OPTS+=(--preset "$PRESET")
[ -n "${CRF:-}" ] && VIDEO_OPTS+=(--crf "$CRF")
# What the capture hands ffmpeg unless told otherwise (kept in step with
# capture/VideoEncoder.h).
PRESET=${PRESET:-$(sed -n 's/.*CAPTURE_DEFAULT_PRESET = "\(.*\)";/\1/p' "$HERE/../src/capture/VideoEncoder.h")}
CRF=${CRF:-$(sed -n 's/.*CAPTURE_DEFAULT_CRF = \([0-9]*\);/\1/p' "$HERE/../src/capture/VideoEncoder.h")}

# The frames of the run, as the program counts them (its plan of a capture
# in one segment).
FRAMES_OF_RUN=$(cd "$BUILD" && "$PROGRAM" "${OPTS[@]}" --capture "$WORK_PLAN/show.mp4" --segments 1 --plan |
    awk '$1 == "segment" { print $4 }')
rm -rf "$WORK_PLAN"
[ -n "$FRAMES_OF_RUN" ] || { echo "capture_bench: no frame between $START and $STOP ms" >&2; exit 1; }
FIRST=${FRAMES_OF_RUN%-*}
LAST=${FRAMES_OF_RUN#*-}
FRAMES=$((LAST - FIRST + 1))

if [ -n "${WORK:-}" ]; then
    mkdir -p "$WORK"
    trap 'rm -rf "$WORK/frames" "$WORK/show.mp4" "$WORK/alone.mp4"' EXIT
else
    WORK=$(mktemp -d /tmp/capture-bench-XXXXXX)
    trap 'rm -rf "$WORK"' EXIT
fi
cd "$BUILD"

# measure NAME COMMAND...: runs it and appends "NAME wall cpu" to $WORK/figures.
measure() {
    local name=$1 times
    shift
    local TIMEFORMAT='%R %U %S'
    times=$({ time "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"; } 2>&1) || {
        echo "capture_bench: $name failed:" >&2
        tail -n 5 "$WORK/$name.err" >&2
        exit 1
    }
    read -r wall user sys <<<"$times"
    echo "$name $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')" >>"$WORK/figures"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "capture_bench: $SECONDS_OF_SHOW s of show from $START ms at $SIZE, $FPS fps: $FRAMES frames;" \
    "x264 preset $PRESET, crf $CRF; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$WORK/figures"
for ((run = 1; run <= REPEAT; run++)); do
    rm -rf "$WORK/frames"
    measure timedemo "$PROGRAM" "${OPTS[@]}" --timedemo
    measure frames "$PROGRAM" "${OPTS[@]}" --capture "$WORK/frames"
    count=$(find "$WORK/frames" -name 'frame_*.tga' | wc -l)
    [ "$count" -eq "$FRAMES" ] || { echo "capture_bench: $count frames captured, $FRAMES expected" >&2; exit 1; }
    # The capture's own ffmpeg work on the same frames: the soundtrack from
    # the first frame's time, x264 with the same settings, into an MP4.
    measure encode ffmpeg -nostdin -hide_banner -loglevel error -y -framerate "$FPS" -start_number "$FIRST" \
        -i "$WORK/frames/frame_%06d.tga" -ss "$(awk -v k="$FIRST" -v f="$FPS" 'BEGIN { printf "%.6f", k / f }')" \
        -i "data/vigildnb.mp3" -map 0:v -map 1:a -c:a aac -b:a 192k -shortest -c:v libx264 -preset "$PRESET" \
        -qp "$CRF" -g $((FPS * 2)) -sc_threshold 0 -flags +cgop -threads 1 -pix_fmt yuv420p "$WORK/alone.mp4"
    rm -rf "$WORK/frames"
    measure capture "$PROGRAM" "${OPTS[@]}" "${VIDEO_OPTS[@]}" --capture "$WORK/show.mp4"
    got=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 \
        "$WORK/show.mp4")
    [ "$got" -eq "$FRAMES" ] || { echo "capture_bench: the video has $got frames, $FRAMES expected" >&2; exit 1; }
    awk -v run="$run" '$1 != "frames" { printf "run %d  %-9s wall %7.2f s  cpu %7.2f s\n", run, $1, $2, $3 }' \
        <(tail -n 4 "$WORK/figures")
    awk -v show="$SECONDS_OF_SHOW" '
        { wall[$1] = $2 }
        END {
            slower = wall["timedemo"] > wall["encode"] ? wall["timedemo"] : wall["encode"]
            printf "run %d  capture / max(timedemo, encode) = %.2f   capture / show time = %.2f\n",
                   run, wall["capture"] / slower, wall["capture"] / show
        }' run="$run" <(tail -n 4 "$WORK/figures")
done

if [ "$REPEAT" -gt 1 ]; then
    for name in timedemo encode capture; do
        w=$(awk -v n="$name" '$1 == n { print $2 }' "$WORK/figures" | median)
        c=$(awk -v n="$name" '$1 == n { print $3 }' "$WORK/figures" | median)
        printf "median %-9s wall %7.2f s  cpu %7.2f s\n" "$name" "$w" "$c"
        eval "MEDIAN_$name=$w"
    done
    awk -v t="$MEDIAN_timedemo" -v e="$MEDIAN_encode" -v c="$MEDIAN_capture" -v show="$SECONDS_OF_SHOW" 'BEGIN {
        printf "median capture / max(timedemo, encode) = %.2f   capture / show time = %.2f\n",
               c / (t > e ? t : e), c / show }'
fi
