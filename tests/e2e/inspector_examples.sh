#!/bin/bash
# SPDX-License-Identifier: MIT
# The scene inspector's examples as docs/scenes.md gives them, run in a copy of
# the build folder's layout: a G3D scene of the show, the T3D scene the build
# writes into examples/, and a scene and an archive that are not there, each
# of which says so in one line on stderr (no summary) with status 1.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"
SCENE_TOOL=$(dirname "$PROGRAM")/ostravelle-scene
[ -f "$BUILD_DIR/examples/pyramid.t3d" ] || fail "no examples/pyramid.t3d in $BUILD_DIR (build the 'scene_example' target)"
ln -s "$BUILD_DIR/examples" examples

"$SCENE_TOOL" boxen >out.txt 2>err.txt || fail "boxen: status $?: $(cat err.txt)"
grep -qE "^scene 'boxen\.g3d': [1-9][0-9]* objects" out.txt || fail "boxen: $(cat out.txt)"
"$SCENE_TOOL" pyramid --t3d --data examples >out.txt 2>err.txt || fail "pyramid: status $?: $(cat err.txt)"
[ "$(head -1 out.txt)" = "scene 'pyramid.t3d': 1 objects, 1 materials, 1 cameras" ] || fail "pyramid: $(cat out.txt)"
[ ! -s err.txt ] || fail "pyramid: stderr: $(cat err.txt)"

while IFS='|' read -r args line; do
    # shellcheck disable=SC2086
    "$SCENE_TOOL" $args >out.txt 2>err.txt; RC=$?
    [ "$RC" = 1 ] || fail "'$args': status $RC"
    [ ! -s out.txt ] || fail "'$args': a summary of nothing: $(cat out.txt)"
    [ "$(cat err.txt)" = "$line" ] || fail "'$args': $(cat err.txt)"
done <<'CASES'
mine|ostravelle-scene: no scene 'mine': data/mine.g3d is not there
mine --t3d|ostravelle-scene: no scene 'mine': neither data/mine.t3d nor data/mine.rar is there
boxen --extract|ostravelle-scene: no archive 'boxen': data/boxen.rar is not there
CASES
echo "ok"
