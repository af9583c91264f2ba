#!/bin/bash
# SPDX-License-Identifier: MIT
# Where the show comes from. Without one the program says in one line where it
# looked and how to fix it, and exits with status 1 before any window or
# dialog, live and offline; --data plays a show kept in another folder, and is
# the only folder looked at when given.
source "$(dirname "$0")/show_common.inc"
PROGRAM=$(readlink -f "$1")
BUILD_DIR=$(readlink -f "$2")
[ -f "$BUILD_DIR/data/vigildnb.mp3" ] || fail "no generated data in $BUILD_DIR/data (build the 'data' target)"
WORK=$(mktemp -d /tmp/ostravelle-data-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/here" "$WORK/empty"
cd "$WORK/here" || fail "cannot enter $WORK/here"
# Live runs get a video driver that cannot open anything: a program that went
# on past the check would fail there with other lines.
unset DISPLAY WAYLAND_DISPLAY

no_show() {
    local what=$1 expected=$2
    shift 2
    rm -f out.txt err.txt LogFile.txt
    "$@" --log >out.txt 2>err.txt
    local rc=$?
    [ "$rc" -eq 1 ] || fail "$what: status $rc, stderr: $(cat err.txt)"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "$what: stderr is not one line: $(cat err.txt)"
    grep -q "$expected" err.txt || fail "$what: '$(cat err.txt)'"
    [ ! -s out.txt ] || fail "$what: wrote to stdout"
    [ ! -e LogFile.txt ] || fail "$what: the show started"
    [ ! -e frames ] || fail "$what: the capture started"
}

WHERE="^ostravelle: no show found in $WORK/here/data/ or .*; run it from the build folder (cd build) or pass --data DIR\$"
no_show "dialog" "$WHERE" env SDL_VIDEODRIVER=dummy "$PROGRAM"
no_show "live window" "$WHERE" env SDL_VIDEODRIVER=dummy "$PROGRAM" --mode 640x480 --windowed
no_show "timedemo" "$WHERE" "$PROGRAM" --timedemo --stop-at 100
no_show "capture" "$WHERE" "$PROGRAM" --capture frames --stop-at 100
# A data/ folder with pictures but neither soundtrack nor scene is no show.
mkdir data
ln -s "$BUILD_DIR/data/kind_ol.jpg" data/kind_ol.jpg
no_show "data/ without a show" "$WHERE" "$PROGRAM" --timedemo --stop-at 100

# A show in another folder, named relative to this one: it plays whole, and
# every file comes from there.
mkdir -p ../elsewhere/show
for f in "$BUILD_DIR"/data/*; do
    [ -f "$f" ] && ln -s "$f" "../elsewhere/show/$(basename "$f")"
done
"$PROGRAM" --data ../elsewhere/show --timedemo --stop-at 1000 --log >out.txt 2>err.txt
RC=$?
[ "$RC" -eq 0 ] || fail "--data: status $RC: $(cat err.txt)"
grep -qE '^timedemo frames=61 ' out.txt || fail "--data: $(cat out.txt)"
[ ! -s err.txt ] || fail "--data: stderr: $(cat err.txt)"
grep -q "SOND: try to open '../elsewhere/show/vigildnb.mp3'" LogFile.txt || fail "--data: soundtrack not from the folder"
grep -q "TXGL: try to load '../elsewhere/show/font.jpg'" LogFile.txt || fail "--data: pictures not from the folder"
# A timedemo takes no screenshot, so it makes no folder for them.
[ ! -e ../elsewhere/show/shots ] || fail "--data: the timedemo made a screenshot folder"

# Given --data, no other folder counts, even a data/ here that holds a show.
ln -s "$BUILD_DIR/data/vigildnb.mp3" data/vigildnb.mp3
no_show "--data without a show" "^ostravelle: no show found: '$WORK/empty/' holds none of the show's files .*--data" \
    "$PROGRAM" --data "$WORK/empty" --timedemo --stop-at 100
echo "ok"
