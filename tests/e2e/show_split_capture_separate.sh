#!/bin/bash
# SPDX-License-Identifier: MIT
# Split capture over ssh on 127.0.0.1 to an sshd in a mount namespace of its
# own, with an empty tmpfs over this test's folder: a machine that does not
# see this one's disk. Frames and video come back equal to one run and
# nothing stays on either side; a piece that comes back short is rendered
# once more on the other machine; SIGTERM mid-run stops the remote job and
# removes its folder there. Skipped where the machine allows no namespace.
HERE=$(readlink -f "$(dirname "$0")")
source "$HERE/show_common.inc"
source "$HERE/split_capture.inc"
SCRIPT=$(readlink -f "$HERE/../../scripts/capture-parallel.sh")
setup_show_dir "$1" "$2"
source "$HERE/split_capture_ssh.inc"
export SDL_VIDEODRIVER=offscreen

mkdir "$SSH_DIR/probe"
if ! unshare -m --propagation private mount -t tmpfs tmpfs "$SSH_DIR/probe" 2>/dev/null; then
  echo "skipped: no mount namespace here (unshare -m), so no machine without a shared disk"
  exit 0
fi
# The namespace's folder holds only a data folder like this one's.
start_sshd beta unshare -m --propagation private sh -c '
  mount -t tmpfs tmpfs "$1" && mkdir "$1/data" || exit 1
  for f in "$2"/data/*; do [ -f "$f" ] && ln -s "$f" "$1/data/"; done
  shift 2
  exec "$@"' sh "$WORK_DIR" "$BUILD_DIR"
BETA=$SERVER_PID
on_beta() { nsenter -t "$BETA" -m "$@"; }
ON_BETA=(nsenter -t "$BETA" -m)
OPTS=(--size 160x120 --fps 10 --seed 11 --start-at 21000 --stop-at 24000)
split() { "$SCRIPT" --ssh "$SSH" --connect-timeout 3 "$@" 2>err.txt; }
"$PROGRAM" "${OPTS[@]}" --capture one 2>/dev/null || fail "single run"
[ "$(ls one | wc -l)" = 31 ] || fail "single run: $(ls one | wc -l) frames"
on_beta test -e "$WORK_DIR/one" && fail "beta sees this machine's folder"

# A program and a data folder only this machine has: one line for each,
# before anything renders.
ln -s "$PROGRAM" prog
cp -rL data data2
split --program "$WORK_DIR/prog" --sshlogin beta,: nothing "${OPTS[@]}" --data "$WORK_DIR/data2" &&
  fail "beta without the program and data was used"
grep -qx "capture-parallel: beta: no program at $WORK_DIR/prog" err.txt &&
  grep -qx "capture-parallel: beta: no data folder at $WORK_DIR/data2" err.txt ||
  { cat err.txt; fail "no program and data on beta: not one line each"; }
grep -q 'done on' err.txt && fail "no program and data on beta: segments rendered before the check"
[ -e nothing ] && fail "no program and data on beta: an output appeared"
no_leftovers "no program and data on beta" "${ON_BETA[@]}"

# Frames, one job on beta and one here, into a folder with quotes, $ and
# backticks in its name that beta has too: its piece is made there and
# comes back over rsync.
ODD="$WORK_DIR/odd 'q' \$x \`b\`"
mkdir "$ODD"
on_beta mkdir "$ODD"
split --program "$PROGRAM" --segments 2 --sshlogin 1/beta,1/: "$ODD/frames" "${OPTS[@]}" ||
  { cat err.txt; fail "frames over beta and here"; }
diff -r one "$ODD/frames" >/dev/null || fail "frames over beta: $(diff -rq one "$ODD/frames" | head -n 3)"
grep -q 'done on beta' err.txt && grep -q 'done on this machine' err.txt ||
  { cat err.txt; fail "frames: not both machines rendered"; }
no_leftovers "frames over beta" "${ON_BETA[@]}"

# Video from beta alone: every frame, evenly timed, with the sound.
split --program "$PROGRAM" --segments 2 --sshlogin 2/beta video.mp4 "${OPTS[@]}" ||
  { cat err.txt; fail "video over beta"; }
check_video video.mp4 31 0.1 "video over beta"
no_leftovers "video over beta" "${ON_BETA[@]}"

# On beta the program loses the last frame of what it renders: that piece is
# short, and its segment is rendered once more here.
cat >"$SSH_DIR/short-on-beta" <<EOF
#!/bin/sh
"$PROGRAM" "\$@" || exit
for last; do :; done
[ -e "$WORK_DIR/on-beta" ] && [ -d "\$last" ] && rm "\$last/\$(ls "\$last" | tail -n 1)"
exit 0
EOF
chmod +x "$SSH_DIR/short-on-beta"
on_beta touch "$WORK_DIR/on-beta"
split --program "$SSH_DIR/short-on-beta" --segments 2 --sshlogin 1/beta,1/: retried "${OPTS[@]}" ||
  { cat err.txt; fail "a short piece from beta"; }
grep -q '^capture-parallel: segment [01] (frames [0-9-]*) failed on beta: 1 of 1[56] frames missing .*; once more on this machine$' err.txt ||
  { cat err.txt; fail "short piece: no line names segment, machine and reason"; }
diff -r one retried >/dev/null || fail "short piece: the folder differs from one run"
on_beta rm "$WORK_DIR/on-beta"
no_leftovers "short piece" "${ON_BETA[@]}"

# SIGTERM while beta renders a long video: status 143, the job there is
# stopped and its folder there removed.
stop_mid_run TERM 143 2 long.mp4 "${ON_BETA[@]}" -- "$SCRIPT" --ssh "$SSH" --connect-timeout 3 \
  --program "$PROGRAM" --segments 2 --sshlogin 2/beta long.mp4 --size 160x120 --fps 30 --seed 5
echo "ok"
