#!/bin/bash
# Split capture (scripts/capture-parallel.sh): a few seconds in two segments,
# each its own process, give the folder of one run file for file; as a video
# the pieces join into one with every frame, evenly timed, and the sound.
source "$(dirname "$0")/show_common.inc"
SCRIPT=$(readlink -f "$(dirname "$0")/../../scripts/capture-parallel.sh")
setup_show_dir "$1" "$2"
export SDL_VIDEODRIVER=offscreen

OPTS=(--size 320x240 --fps 20 --seed 99 --start-at 21000 --stop-at 24000)
"$PROGRAM" "${OPTS[@]}" --capture one >out.txt 2>err.txt || { cat err.txt; fail "single run"; }
"$SCRIPT" --segments 2 --program "$PROGRAM" split "${OPTS[@]}" >out.txt 2>err.txt \
    || { cat err.txt; fail "split capture into a folder"; }
[ "$(ls one | wc -l)" -eq 61 ] || fail "single run: $(ls one | wc -l) frames"
diff -r one split >/dev/null || fail "the split folder differs from the single run: $(diff -rq one split | head -n 3)"
ls -a | grep -q capture-parts && fail "pieces were left behind"

"$SCRIPT" --segments 2 --program "$PROGRAM" split.mp4 "${OPTS[@]}" >out.txt 2>err.txt \
    || { cat err.txt; fail "split capture into a video"; }
STREAMS=$(ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 split.mp4 | sort | tr '\n' ' ')
[ "$STREAMS" = "audio video,320,240 " ] || fail "video: streams '$STREAMS'"
FRAMES=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 split.mp4)
[ "$FRAMES" = 61 ] || fail "video: $FRAMES frames"
# One frame every 50 ms from 0, also across the join.
ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 split.mp4 | sort -n |
    awk '{ if (($1 - (NR - 1) * 0.05) ^ 2 > 1e-6) { print "frame " NR - 1 " at " $1; exit 1 } }' \
    || fail "video: frames are not evenly timed"
echo "ok"
