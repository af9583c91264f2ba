#!/bin/bash
# SPDX-License-Identifier: MIT
# Split capture on this machine (scripts/capture-parallel.sh on GNU parallel,
# the program cutting and joining): a video in three segments decodes to
# exactly the pictures and the sound of one run; a frame folder equals one
# run file for file after a segment failed once and was retried; a segment
# that keeps failing fails the run but keeps the finished pieces, and the
# same command then renders only what is missing; the join names a missing
# piece and refuses pieces of another capture; SIGTERM and SIGINT stop
# everything; a segment stopped mid-run leaves no piece; --cleanup removes
# the pieces; a killed capture leaves no sound file behind.
HERE=$(readlink -f "$(dirname "$0")")
source "$HERE/show_common.inc"
source "$HERE/split_capture.inc"
SCRIPT=$(readlink -f "$HERE/../../scripts/capture-parallel.sh")
setup_show_dir "$1" "$2"
export SDL_VIDEODRIVER=offscreen

# Video: 61 frames at 10 fps, keyframes every 20; three segments.
VOPTS=(--size 160x120 --fps 10 --seed 99 --start-at 21000 --stop-at 27000)
"$PROGRAM" "${VOPTS[@]}" --capture one.mp4 2>/dev/null || fail "single video"
"$SCRIPT" --segments 3 --program "$PROGRAM" split.mp4 "${VOPTS[@]}" 2>err.txt || { cat err.txt; fail "split video"; }
same_video one.mp4 split.mp4 "split video"
[ -e split.mp4.pieces ] && fail "split video: the pieces stayed after the join"
no_leftovers "split video"

OPTS=(--size 160x120 --fps 10 --seed 99 --start-at 21000 --stop-at 24000)
"$PROGRAM" "${OPTS[@]}" --capture one 2>/dev/null || fail "single run"
[ "$(ls one | wc -l)" -eq 31 ] || fail "single run: $(ls one | wc -l) frames"

# A program that logs each segment it is given, fails the first try of
# segment 1, and fails segment 2 every time while "broken" exists.
cat >flaky <<END
#!/bin/sh
for a; do case \$prev in --segment) seg=\$a ;; esac; prev=\$a; done
[ -z "\$seg" ] || echo "\$seg" >>"$WORK_DIR/rendered"
[ "\$seg" = 1 ] && [ ! -e "$WORK_DIR/tried" ] && { : >"$WORK_DIR/tried"; exit 3; }
[ "\$seg" = 2 ] && [ -e "$WORK_DIR/broken" ] && exit 4
exec "$PROGRAM" "\$@"
END
chmod +x flaky
"$SCRIPT" --segments 3 --jobs 3 --program "$WORK_DIR/flaky" retried "${OPTS[@]}" 2>err.txt ||
  { cat err.txt; fail "a retry"; }
diff -r one retried >/dev/null || fail "after a retry the folder differs from one run"
[ "$(sort rendered | tr '\n' ' ')" = "0 1 1 2 " ] || fail "a retry: segments rendered: $(sort rendered | tr '\n' ' ')"
no_leftovers "a retry"

# Segment 2 keeps failing: the run fails, no output, pieces 0 and 1 stay;
# the join names what is missing; the same command again renders segment 2
# alone.
: >broken
rm rendered
"$SCRIPT" --segments 3 --jobs 3 --retries 1 --program "$WORK_DIR/flaky" resumed "${OPTS[@]}" 2>err.txt &&
  fail "a failing segment passed"
grep -q '^capture-parallel: 1 segment(s) failed; the finished pieces stay in ' err.txt ||
  { cat err.txt; fail "the failure is not reported"; }
[ -e resumed ] && fail "a failed run left an output"
[ -d resumed.pieces/piece_0000 ] && [ -d resumed.pieces/piece_0001 ] || fail "the finished pieces were not kept"
no_leftovers "a failed segment"
"$PROGRAM" "${OPTS[@]}" --capture resumed --segments 3 --join 2>err.txt && fail "joined with a piece missing"
grep -qx 'ostravelle: segment 2 (frames 230-240): piece_0002 missing' err.txt &&
  grep -qx 'ostravelle: not joined: render --segment 2 again, then join' err.txt ||
  { cat err.txt; fail "the join does not name the missing piece"; }
rm broken rendered
"$SCRIPT" --segments 3 --jobs 3 --program "$WORK_DIR/flaky" resumed "${OPTS[@]}" 2>err.txt ||
  { cat err.txt; fail "the rerun"; }
[ "$(cat rendered)" = 2 ] || fail "the rerun rendered segments $(tr '\n' ' ' <rendered)"
diff -r one resumed >/dev/null || fail "after the rerun the folder differs from one run"
[ -e resumed.pieces ] && fail "the pieces stayed after the join"

# Pieces of another capture are refused, and --cleanup removes them.
"$PROGRAM" "${OPTS[@]}" --capture other --segments 3 --segment 0 2>/dev/null || fail "segment 0"
"$SCRIPT" --segments 3 --program "$PROGRAM" other "${OPTS[@]/99/98}" 2>err.txt && fail "pieces of another seed were used"
grep -q "^ostravelle: .*other.pieces holds the pieces of another capture ('seed 99' where this run has 'seed 98')" err.txt ||
  { cat err.txt; fail "other pieces: not named"; }
"$SCRIPT" --cleanup --segments 3 --program "$PROGRAM" other "${OPTS[@]}" 2>/dev/null || fail "--cleanup"
[ -e other.pieces ] && fail "--cleanup left the pieces"

# A stop mid-run, as kill and as Ctrl-C would send it.
for row in "TERM 143" "INT 130"; do
  read -r sig status <<<"$row"
  stop_mid_run "$sig" "$status" 2 long.mp4 -- "$SCRIPT" --segments 2 --program "$PROGRAM" long.mp4 \
    --size 160x120 --fps 30 --seed 5
done
rm -rf long.mp4.pieces

# A segment stopped while it renders: no piece under its name, nothing half
# made left, and a line that says how far it got.
"$PROGRAM" --size 160x120 --fps 30 --seed 5 --capture cut.mp4 --segments 2 --segment 1 2>err.txt &
CUT=$!
# Once ffmpeg has started on the piece (after the replay to the segment's start).
for i in $(seq 1 600); do [ -n "$(find cut.mp4.pieces -name '.piece_0001.*' -size +0 2>/dev/null)" ] && break; sleep 0.1; done
sleep 0.5
kill -TERM "$CUT"
wait "$CUT" && fail "a stopped segment passed"
grep -q '^ostravelle: segment 1 (frames 3480-6990) failed: the piece holds [0-9]* of 3511 frames$' err.txt ||
  { cat err.txt; fail "a stopped segment: no line says how far it got"; }
[ -z "$(ls -A cut.mp4.pieces | grep -vx segments)" ] || fail "a stopped segment left $(ls -A cut.mp4.pieces)"
rm -rf cut.mp4.pieces

# A capture killed outright leaves no sound file.
mkdir tmp
TMPDIR="$WORK_DIR/tmp" "$PROGRAM" --size 160x120 --fps 30 --seed 5 --capture killed.mp4 2>/dev/null &
KILLED=$!
for i in $(seq 1 100); do [ -s killed.mp4 ] && break; sleep 0.1; done
kill -KILL "$KILLED"
wait "$KILLED" 2>/dev/null
[ -z "$(ls -A tmp)" ] || fail "a killed capture left $(ls -A tmp)"

# No GNU parallel here: one line says so before anything starts.
mkdir bin
ln -s /usr/bin/* bin/
rm bin/parallel
PATH="$WORK_DIR/bin" "$SCRIPT" --program "$PROGRAM" a "${OPTS[@]}" 2>err.txt && fail "ran without parallel"
grep -qx "capture-parallel: GNU parallel is missing (Debian package 'parallel')" err.txt ||
  { cat err.txt; fail "no parallel: no line says so"; }
echo "ok"
