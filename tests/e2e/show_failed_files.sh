#!/bin/bash
# SPDX-License-Identifier: MIT
# A show with some of its files missing still plays, and one line on stderr at
# the end of loading says how many failed (scenes, pictures, the soundtrack),
# each counted once, and where to see which.
source "$(dirname "$0")/show_common.inc"
setup_show_dir "$1" "$2"

# missing files | the line on stderr ("" for none) | options
while IFS='|' read -r missing expected options; do
    find data -maxdepth 1 -type l -delete
    for f in "$BUILD_DIR"/data/*; do
        [ -f "$f" ] && ln -s "$f" "data/$(basename "$f")"
    done
    for m in $missing; do rm -f "data/$m"; done
    rm -f LogFile.txt
    # shellcheck disable=SC2086
    "$PROGRAM" --timedemo --stop-at 200 $options >out.txt 2>err.txt
    RC=$?
    [ "$RC" -eq 0 ] || fail "[$missing]: status $RC: $(cat err.txt)"
    grep -q '^timedemo ' out.txt || fail "[$missing]: the show did not play"
    [ "$(cat err.txt)" = "$expected" ] || fail "[$missing]: stderr '$(cat err.txt)', wanted '$expected'"
done <<'CASES'
kind_ol.jpg|ostravelle: 1 of the show's files failed to load; run with --log to see which|
kind_ol.jpg boxen.g3d vigildnb.mp3|ostravelle: 3 of the show's files failed to load; run with --log to see which|
checker.jpg|ostravelle: 1 of the show's files failed to load; LogFile.txt lists them|--log
||
CASES

# The log names the missing picture (the last case above left the set whole).
rm -f data/kind_ol.jpg
"$PROGRAM" --timedemo --stop-at 200 --log >out.txt 2>err.txt || fail "logged run: status $?"
grep -q "TXGL: failed to load 'data/kind_ol.jpg'" LogFile.txt || fail "the log does not name the missing picture"
echo "ok"
