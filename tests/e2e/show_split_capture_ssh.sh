#!/bin/bash
# SPDX-License-Identifier: MIT
# Split capture over real ssh connections on 127.0.0.1, to an sshd that sees
# the same disk as this machine: frames (into a folder with quotes, $ and
# backticks in its name) and video equal one run; a machine without rsync
# stops everything before it renders; a host that accepts and never answers
# is dropped and the others finish; SIGTERM mid-run stops every job here and
# there and leaves nothing behind.
HERE=$(readlink -f "$(dirname "$0")")
source "$HERE/show_common.inc"
source "$HERE/split_capture.inc"
SCRIPT=$(readlink -f "$HERE/../../scripts/capture-parallel.sh")
setup_show_dir "$1" "$2"
source "$HERE/split_capture_ssh.inc"
export SDL_VIDEODRIVER=offscreen

OPTS=(--size 160x120 --fps 10 --seed 5 --start-at 21000 --stop-at 24000)
split() { "$SCRIPT" --ssh "$SSH" --connect-timeout 3 --program "$PROGRAM" "$@" 2>err.txt; }
"$PROGRAM" "${OPTS[@]}" --capture one 2>/dev/null || fail "single run"
[ "$(ls one | wc -l)" = 31 ] || fail "single run: $(ls one | wc -l) frames"

start_sshd alpha

# Frames, one job on alpha and one here: both render, the folder equals one run.
ODD="$WORK_DIR/odd 'q' \$x \`b\`"
mkdir "$ODD"
split --segments 2 --sshlogin 1/alpha,1/: "$ODD/frames" "${OPTS[@]}" || { cat err.txt; fail "frames over alpha and here"; }
diff -r one "$ODD/frames" >/dev/null || fail "frames over alpha: $(diff -rq one "$ODD/frames" | head -n 3)"
grep -q 'done on alpha' err.txt && grep -q 'done on this machine' err.txt ||
  { cat err.txt; fail "frames: not both machines rendered"; }
no_leftovers "frames over alpha"

# Video from alpha alone.
split --segments 2 --sshlogin 2/alpha video.mp4 "${OPTS[@]}" || { cat err.txt; fail "video over alpha"; }
check_video video.mp4 31 0.1 "video over alpha"
no_leftovers "video over alpha"

# A machine whose PATH has everything but rsync: one line says so, and
# nothing renders anywhere.
mkdir "$SSH_DIR/bin"
ln -s /usr/bin/* "$SSH_DIR/bin/"
rm "$SSH_DIR/bin/rsync"
printf '#!/bin/sh\nPATH=%s\nexport PATH\nexec /bin/sh -c "$SSH_ORIGINAL_COMMAND"\n' "$SSH_DIR/bin" >"$SSH_DIR/no-rsync"
chmod +x "$SSH_DIR/no-rsync"
start_sshd norsync -- "ForceCommand $SSH_DIR/no-rsync"
split --sshlogin norsync,: nothing "${OPTS[@]}" && fail "a machine without rsync was used"
grep -qx 'capture-parallel: norsync: rsync is missing' err.txt || { cat err.txt; fail "no rsync: no line says so"; }
grep -q 'done on' err.txt && fail "no rsync: segments rendered before the check"
[ -e nothing ] && fail "no rsync: an output appeared"
no_leftovers "no rsync"

# A host that accepts and never answers is dropped within the connection
# limit; alpha renders everything.
start_silent silent
START=$SECONDS
split --segments 2 --sshlogin 1/silent,2/alpha rescued "${OPTS[@]}" || { cat err.txt; fail "with a silent host"; }
grep -q '^capture-parallel: silent does not answer' err.txt || { cat err.txt; fail "silent host: not reported"; }
diff -r one rescued >/dev/null || fail "silent host: the folder differs from one run"
[ $((SECONDS - START)) -lt 60 ] || fail "silent host: took $((SECONDS - START)) s"
no_leftovers "silent host"

# SIGTERM while both machines render a long video.
stop_mid_run TERM 143 2 long.mp4 -- "$SCRIPT" --ssh "$SSH" --connect-timeout 3 --program "$PROGRAM" \
  --segments 2 --sshlogin 1/alpha,1/: long.mp4 --size 160x120 --fps 30 --seed 5
echo "ok"
