#!/bin/bash
# SPDX-License-Identifier: MIT
# A video's sound is the show's own: with a free-format soundtrack (which the
# show plays and ffmpeg cannot read), and with a FLAC file named
# vigildnb.mp3, a capture from a later start has sound, and that sound is the
# track as its own decoder (the mpg123 program, flac) decodes it from the
# sample of the first frame's time, within what AAC changes, and aligned to
# the sample (one sample of shift makes it clearly worse).
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"
for tool in lame mpg123 sox ffprobe flac; do command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"; done

ffmpeg -nostdin -loglevel error -ss 100 -t 6 -i data/vigildnb.mp3 -ar 44100 -ac 2 clip.wav || fail "ffmpeg"
mkdir tmp

# capture_matches_track KIND: KIND is freeformat or flac.
capture_matches_track() {
  rm -f data/vigildnb.mp3 out.mp4 got.raw track.raw
  case $1 in
    freeformat) lame --quiet --freeformat -b 400 clip.wav data/vigildnb.mp3 || fail "lame" ;;
    flac) flac -s -f clip.wav -o data/vigildnb.mp3 2>/dev/null || fail "flac" ;;
  esac

  # Frames 20..40 at 10 fps: 2.0 s to 4.0 s of music; the sound starts at sample 88200.
  SDL_VIDEODRIVER=offscreen TMPDIR=$PWD/tmp "$PROGRAM" --size 64x64 --fps 10 --start-at 2000 --stop-at 4000 --capture out.mp4 \
      >out.txt 2>err.txt
  STATUS=$?
  [ "$STATUS" -eq 0 ] || { cat err.txt; fail "exit status $STATUS"; }
  tr '\r' '\n' <err.txt | grep -v '^\[' | grep -q . && fail "stderr: $(head -3 err.txt)"
  [ "$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 out.mp4 | sort | tr '\n' ' ')" = "audio video " ] ||
      fail "the video has no sound"
  [ -z "$(ls -A tmp)" ] || fail "the sound file was left behind: $(ls tmp)"

  ffmpeg -nostdin -loglevel error -i out.mp4 -f s16le -ac 2 -ar 44100 got.raw || fail "cannot decode the video's sound"
  case $1 in
    freeformat) mpg123 -q --stereo -e s16 -s data/vigildnb.mp3 | cat >track.raw ;;
    flac) flac -s -d -f --force-raw-format --endian=little --sign=signed data/vigildnb.mp3 -o track.raw ;;
  esac
  RAW=(-t raw -r 44100 -e signed -b 16 -c 2)
  # RMS of the video's sound less the track from sample FROM, over 1.5 s from 0.2 s in.
  residual() {
    sox "${RAW[@]}" track.raw "${RAW[@]}" shifted.raw trim "$1s"
    sox -m -v 1 "${RAW[@]}" got.raw -v -1 "${RAW[@]}" shifted.raw -n trim 0.2 1.5 stat 2>&1 |
      sed -n 's/^RMS *amplitude: *//p'
}
signal=$(sox "${RAW[@]}" got.raw -n trim 0.2 1.5 stat 2>&1 | sed -n 's/^RMS *amplitude: *//p')
aligned=$(residual 88200)
early=$(residual 88199)
late=$(residual 88201)
echo "$1: sound rms $signal, residual aligned $aligned, one sample off $early / $late"
awk -v s="$signal" -v a="$aligned" -v e="$early" -v l="$late" \
    'BEGIN { exit !(s > 0.01 && a < s / 5 && a < e / 1.5 && a < l / 1.5) }' ||
    fail "$1: the video's sound is not the track from the first frame's sample"
}
capture_matches_track freeformat
capture_matches_track flac
exit 0
