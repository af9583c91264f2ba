#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Offline rendering without display or sound card: --capture into a folder of
# TGA frames and into a video with the soundtrack, --timedemo's one line, and
# the failures of a capture that cannot write.
set -u
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/shell_helpers.bash"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT; cd "$WORK"
small_show "$2"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

# Frames 0..6 cover music times 0, 16, 33, 50, 66, 83, 100 ms at 60 fps.
"$PROGRAM" --mode 640x480 --capture frames --stop-at 100 --log >out.txt 2>err.txt; RC=$?
[ "$RC" = 0 ] || fail "capture: status $RC: $(cat err.txt)"
[ "$(ls frames | wc -l)" = 7 ] || fail "capture: $(ls frames | wc -l) frames"
for f in frames/frame_000000.tga frames/frame_000006.tga; do
  [ "$(stat -c %s "$f")" = $((18 + 640 * 480 * 3)) ] || fail "capture: $f has the wrong size"
  [ "$(od -An -tu1 -j2 -N1 "$f" | tr -d ' ')" = 2 ] || fail "capture: $f is not an uncompressed TGA"
done
grep -q "100%" err.txt || fail "capture: no finished progress bar"
grep -q "SOND: success to init sound system" LogFile.txt || fail "capture: the offline clock did not start"
grep -q "ALSA" err.txt && fail "capture: a sound device was tried"

# The timedemo line; 31 frames at 30 fps up to 1000 ms.
"$PROGRAM" --timedemo --fps 30 --stop-at 1000 >out.txt 2>err.txt; RC=$?
[ "$RC" = 0 ] || fail "timedemo: status $RC"
# The summary first, then one line per scene shown (only the opening scene here).
[ "$(wc -l <out.txt)" = 2 ] || fail "timedemo: $(wc -l <out.txt) lines"
head -n 1 out.txt | grep -qE '^timedemo frames=31 seconds=[0-9]+\.[0-9]{3} fps=[0-9]+\.[0-9]{2} median_ms=[0-9]+\.[0-9]{3} p95_ms=[0-9]+\.[0-9]{3} p99_ms=[0-9]+\.[0-9]{3} max_ms=[0-9]+\.[0-9]{3}$' \
  || fail "timedemo: '$(cat out.txt)'"
tail -n 1 out.txt | grep -qE '^scene sunstar frames=31 median_ms=[0-9]+\.[0-9]{3} p99_ms=[0-9]+\.[0-9]{3} max_ms=[0-9]+\.[0-9]{3}$' \
  || fail "timedemo: '$(cat out.txt)'"

# A video with the soundtrack (a generated tone stands in for the music).
mkdir -p data
ffmpeg -nostdin -loglevel error -f lavfi -i sine=frequency=440:duration=3 -ac 2 -ar 44100 -c:a libmp3lame data/vigildnb.mp3 \
  || fail "cannot make a test MP3"
"$PROGRAM" --mode 640x480 --capture show.mp4 --fps 25 --stop-at 1000 >out.txt 2>err.txt; RC=$?
[ "$RC" = 0 ] || fail "video: status $RC: $(cat err.txt)"
STREAMS=$(ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 show.mp4 | sort | tr '\n' ' ')
[ "$STREAMS" = "audio video,640,480 " ] || fail "video: streams '$STREAMS'"
FRAMES=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 show.mp4)
[ "$FRAMES" = 26 ] || fail "video: $FRAMES frames"

# Places that cannot be written end with status 1.
"$PROGRAM" --capture no/such/folder --stop-at 10 >out.txt 2>err.txt; RC=$?
[ "$RC" = 1 ] || fail "bad folder: status $RC"
grep -q "cannot create the folder" err.txt || fail "bad folder: $(cat err.txt)"
"$PROGRAM" --capture no/such/place.mkv --stop-at 500 >out.txt 2>err.txt; RC=$?
[ "$RC" = 1 ] || fail "bad video path: status $RC"
exit 0
