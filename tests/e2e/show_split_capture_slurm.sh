#!/bin/bash
# SPDX-License-Identifier: MIT
# Split capture on a one-node Slurm cluster of the test's own, with the
# commands of docs/capture.md (its settings lines replaced by the test's): a job array
# for the segments and a join after it. A frame folder equals one run. For a
# video, one task is cancelled mid-run: it leaves no piece under its name,
# the join that follows the array does not wait for ever but fails and names
# the segment, and the documented rerun then finishes a video that decodes to
# one run's pictures and sound.
HERE=$(readlink -f "$(dirname "$0")")
source "$HERE/show_common.inc"
source "$HERE/split_capture.inc"
DOC=$(readlink -f "$HERE/../../docs/capture.md")
setup_show_dir "$1" "$2"
source "$HERE/slurm.inc"
export SDL_VIDEODRIVER=offscreen

# The block after MARKER, without the lines that set OUT, SEGMENTS
# and CAPTURE.
readme_block() { # MARKER
  awk -v m="<!-- $1 -->" '$0 == m { on = 1; next } on && /^```sh/ { code = 1; next }
    code && /^```/ { exit } code && !/^(OUT|SEGMENTS|CAPTURE)=/ { print }' "$DOC"
}
EXAMPLE=$(readme_block slurm-example)
RERUN=$(readme_block slurm-rerun)
[ "$(grep -c sbatch <<<"$EXAMPLE")" = 2 ] && [ "$(grep -c sbatch <<<"$RERUN")" = 2 ] ||
  fail "the Slurm blocks of docs/capture.md are not found"
# Runs a block of docs/capture.md with the test's settings; prints the job ids.
run_block() { # BLOCK PROGRAM OUT OPTIONS...
  local block=$1 program=$2 OUT=$3 SEGMENTS=3 CAPTURE sbatch_ids
  shift 3
  CAPTURE="$program --data $WORK_DIR/data --capture $OUT $* --segments $SEGMENTS"
  sbatch_ids=$(mktemp)
  # sbatch prints the id of each job it submits, alone (--parsable, kept in
  # $job) or as "Submitted batch job N".
  sbatch() { command sbatch "$@" | tee -a "$sbatch_ids"; }
  eval "$block" >/dev/null || fail "the block of docs/capture.md failed"
  unset -f sbatch
  grep -o '[0-9]\+$' "$sbatch_ids" | tr '\n' ' '
  rm -f "$sbatch_ids"
}

start_slurm

# Frames: the array and the join.
OPTS=(--size 160x120 --fps 10 --seed 3 --start-at 60000 --stop-at 63000)
"$PROGRAM" "${OPTS[@]}" --capture one 2>/dev/null || fail "single run"
read -r ARRAY JOIN < <(run_block "$EXAMPLE" "$PROGRAM" "$WORK_DIR/frames" "${OPTS[@]}")
wait_job "$ARRAY" 120
wait_job "$JOIN" 60
[ "$(job_state "$JOIN")" = COMPLETED ] || { cat slurm-"$JOIN".out; fail "frames: the join ended $(job_state "$JOIN")"; }
diff -r one frames >/dev/null || fail "frames over Slurm: $(diff -rq one frames | head -n 3)"
[ -e frames.pieces ] && fail "frames: the pieces stayed after the join"

# Video, 61 frames in three segments. Segment 2 is held once it renders
# (stopped with SIGSTOP) until the test cancels its task.
VOPTS=(--size 160x120 --fps 10 --seed 3 --start-at 60000 --stop-at 66000)
"$PROGRAM" "${VOPTS[@]}" --capture one.mp4 2>/dev/null || fail "single video"
cat >held <<END
#!/bin/bash
case " \$* " in
*" --segment 2 "*)
  if [ ! -e "$WORK_DIR/was-held" ]; then
    : >"$WORK_DIR/was-held"
    "$PROGRAM" "\$@" &
    for i in \$(seq 1 600); do compgen -G "$WORK_DIR/video.mp4.pieces/.piece_0002.*" >/dev/null && break; sleep 0.05; done
    kill -STOP \$!
    : >"$WORK_DIR/held-now"
    wait
    exit
  fi ;;
esac
exec "$PROGRAM" "\$@"
END
chmod +x held
read -r ARRAY JOIN < <(run_block "$EXAMPLE" "$WORK_DIR/held" "$WORK_DIR/video.mp4" "${VOPTS[@]}")
for i in $(seq 1 600); do [ -e held-now ] && break; sleep 0.1; done
[ -e held-now ] || fail "segment 2 did not start"
scancel "${ARRAY}_2"
wait_job "$ARRAY" 120
wait_job "$JOIN" 60
[ "$(job_state "$JOIN")" = FAILED ] || fail "after a cancelled task the join ended $(job_state "$JOIN")"
grep -qx 'ostravelle: not joined: render --segment 2 again, then join' slurm-"$JOIN".out ||
  { cat slurm-"$JOIN".out; fail "the join does not name the cancelled segment"; }
[ -e video.mp4.pieces/piece_0002.mp4 ] && fail "the cancelled task left a piece under its name"
[ -e video.mp4 ] && fail "a join with a piece missing wrote the video"

read -r ARRAY JOIN < <(run_block "$RERUN" "$WORK_DIR/held" "$WORK_DIR/video.mp4" "${VOPTS[@]}")
wait_job "$ARRAY" 120
wait_job "$JOIN" 60
[ "$(job_state "$JOIN")" = COMPLETED ] || { cat slurm-"$JOIN".out; fail "rerun: the join ended $(job_state "$JOIN")"; }
same_video one.mp4 video.mp4 "video over Slurm"
[ -e video.mp4.pieces ] && fail "video: the pieces stayed after the join"
echo "ok"
