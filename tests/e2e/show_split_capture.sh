#!/bin/bash
# SPDX-License-Identifier: MIT
# Split capture (scripts/capture-parallel.sh) on this machine: a few seconds
# in segments, each its own process, give the folder of one run file for
# file, and as a video every frame evenly timed with the sound; a segment
# that hangs or comes back short is rendered once more, one that stays short
# fails the capture by name and leaves nothing; the --plan lines run by hand
# and --join give the same folder, and the join refuses a missing piece;
# SIGTERM and SIGINT stop everything; missing tools are named up front.
HERE=$(readlink -f "$(dirname "$0")")
source "$HERE/show_common.inc"
source "$HERE/split_capture.inc"
SCRIPT=$(readlink -f "$HERE/../../scripts/capture-parallel.sh")
setup_show_dir "$1" "$2"
export SDL_VIDEODRIVER=offscreen

OPTS=(--size 160x120 --fps 10 --seed 99 --start-at 21000 --stop-at 24000)
"$PROGRAM" "${OPTS[@]}" --capture one >/dev/null 2>&1 || fail "single run"
[ "$(ls one | wc -l)" -eq 31 ] || fail "single run: $(ls one | wc -l) frames"

"$SCRIPT" --segments 2 --program "$PROGRAM" split.mp4 "${OPTS[@]}" 2>err.txt || { cat err.txt; fail "split capture into a video"; }
check_video split.mp4 31 0.1 "video"
no_leftovers "video"

# Into a folder, three segments starting at 21000, 22000 and 23000 ms. The
# first run of the second hangs, the first run of the third loses its last
# frame (every run once always-short exists); the folder still equals one
# run file for file.
cat >flaky <<EOF
#!/bin/sh
for last; do :; done
case " \$* " in
*" --start-at 22000 "*) [ -e "$WORK_DIR/hung" ] || { echo \$\$ >"$WORK_DIR/hung"; exec sleep 600; } ;;
esac
"$PROGRAM" "\$@" || exit
case " \$* " in
*" --start-at 23000 "*)
  if [ -e "$WORK_DIR/always-short" ] || [ ! -e "$WORK_DIR/shortened" ]; then
    : >"$WORK_DIR/shortened"
    rm "\$last/\$(ls "\$last" | tail -n 1)"
  fi ;;
esac
EOF
chmod +x flaky
"$SCRIPT" --segments 3 --jobs 3 --segment-timeout 12 --program "$WORK_DIR/flaky" retried "${OPTS[@]}" 2>err.txt ||
  { cat err.txt; fail "retries"; }
grep -q '^capture-parallel: segment 1 (frames 220-229) failed on this machine: not finished within 12 s' err.txt ||
  { cat err.txt; fail "the hung segment is not named"; }
grep -q '^capture-parallel: segment 2 (frames 230-240) failed on this machine: 1 of 11 frames missing' err.txt ||
  { cat err.txt; fail "the short segment is not named"; }
diff -r one retried >/dev/null || fail "after retries the folder differs from the single run"
kill -0 "$(cat hung)" 2>/dev/null && fail "the hung segment still runs"
no_leftovers "retries"

: >always-short
"$SCRIPT" --segments 3 --jobs 3 --program "$WORK_DIR/flaky" short "${OPTS[@]}" 2>err.txt && fail "a short segment passed"
grep -q '^capture-parallel: segment 2 (frames 230-240) failed on this machine (1 of 11 frames missing .*) and on this machine (1 of 11 frames missing .*)$' err.txt ||
  { cat err.txt; fail "the failing segment is not named"; }
[ -e short ] && fail "a short capture left an output"
no_leftovers "a short segment"

# --plan: one ready line per segment and the join; run by hand in a folder
# whose name needs quoting, out of order, one left out at first.
ODD="$WORK_DIR/odd 'q' \$x \`b\`"
mkdir "$ODD"
"$SCRIPT" --plan --segments 3 --program "$PROGRAM" "$ODD/planned" "${OPTS[@]}" >plan.txt 2>err.txt ||
  { cat err.txt; fail "--plan"; }
[ "$(wc -l <plan.txt)" = 4 ] || fail "--plan: $(wc -l <plan.txt) lines for 3 segments"
for n in 3 2; do sh -c "$(sed -n "${n}p" plan.txt)" >/dev/null 2>&1 || fail "--plan line $n: $(sed -n "${n}p" plan.txt)"; done
sh -c "$(tail -n 1 plan.txt)" 2>err.txt && fail "--join with a piece missing"
grep -q '^capture-parallel: segment 0 (frames 210-219), piece_0000: no frames$' err.txt ||
  { cat err.txt; fail "--join does not name the missing piece"; }
[ -e "$ODD/planned" ] && fail "--join with a piece missing left an output"
sh -c "$(sed -n 1p plan.txt)" >/dev/null 2>&1 || fail "--plan line 1"
sh -c "$(tail -n 1 plan.txt)" 2>err.txt || { cat err.txt; fail "--join"; }
diff -r one "$ODD/planned" >/dev/null || fail "--plan and --join: the folder differs from the single run"
no_leftovers "--plan and --join"

# A stop mid-run, as kill and as Ctrl-C would send it.
for row in "TERM 143" "INT 130"; do
  read -r sig status <<<"$row"
  stop_mid_run "$sig" "$status" 2 long.mp4 -- "$SCRIPT" --segments 2 --program "$PROGRAM" long.mp4 \
    --size 160x120 --fps 30 --seed 5
done

# Tools missing here are named before anything starts.
while IFS='|' read -r hide out extra expect; do
  rm -rf bin
  mkdir bin
  ln -s /usr/bin/* bin/
  for tool in $hide; do rm "bin/$tool"; done
  # shellcheck disable=SC2086
  PATH="$WORK_DIR/bin" "$SCRIPT" $extra --program "$PROGRAM" "$out" "${OPTS[@]}" 2>err.txt &&
    fail "without $hide: the capture ran"
  grep -q "^capture-parallel: $expect" err.txt || { cat err.txt; fail "without $hide: no line says so"; }
  [ -e "$out" ] && fail "without $hide: an output appeared"
  no_leftovers "without $hide"
done <<'EOF'
parallel|a||GNU parallel is missing
ffmpeg ffprobe|b.mp4||ffmpeg is missing
rsync|c|--sshlogin nobody@127.0.0.1|rsync is missing
EOF
echo "ok"
