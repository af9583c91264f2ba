#!/bin/bash
# SPDX-License-Identifier: MIT
# Split capture over ssh on 127.0.0.1 to an sshd in a mount namespace of its
# own, with an empty tmpfs over this test's folder: a machine that does not
# see this one's disk. A program, data set or rsync it lacks, or data that
# differ by one byte, stop the capture before anything renders, one line each;
# frames and video come back (GNU parallel's --return) equal to one run and
# nothing stays on either side; SIGTERM mid-run stops the job there.
# Skipped where the machine allows no namespace.
HERE=$(readlink -f "$(dirname "$0")")
source "$HERE/show_common.inc"
source "$HERE/split_capture.inc"
SCRIPT=$(readlink -f "$HERE/../../scripts/capture-parallel.sh")
setup_show_dir "$1" "$2"
source "$HERE/split_capture_ssh.inc"
export SDL_VIDEODRIVER=offscreen
SSH="$SSH -o ConnectTimeout=3"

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
ON_BETA=(nsenter -t "$BETA" -m)
OPTS=(--size 160x120 --fps 10 --seed 11 --start-at 21000 --stop-at 24000)
split() { "$SCRIPT" -S "1/$SSH beta" -S 1/: "$@" 2>err.txt; }
"$PROGRAM" "${OPTS[@]}" --capture one 2>/dev/null || fail "single run"
"${ON_BETA[@]}" test -e "$WORK_DIR/one" && fail "beta sees this machine's folder"
# Beta's work folders are in its home, which is this machine's.
beta_work_left() { find "$HOME" -maxdepth 1 -name '.ostravelle-capture-*'; }
[ -z "$(beta_work_left)" ] || fail "work folders of an earlier capture in $HOME: $(beta_work_left)"

# Problems on beta, one line each and before anything renders: a program
# only this machine has, another version there, a data folder only this
# machine has, data that differ by one byte.
unset SSH_CONNECTION
cat >"$SSH_DIR/twofaced" <<END
#!/bin/sh
[ -n "\$SSH_CONNECTION" ] && [ "\$1" = --version ] && { echo "ostravelle 0.0.1"; exit 0; }
exec "$PROGRAM" "\$@"
END
chmod +x "$SSH_DIR/twofaced"
VERSION=$("$PROGRAM" --version)
ln -s "$PROGRAM" prog
cp -rL data data2
"${ON_BETA[@]}" sh -c "cp --remove-destination '$BUILD_DIR/data/vigildnb.mp3' '$WORK_DIR/data/' &&
  printf x >>'$WORK_DIR/data/vigildnb.mp3'"
while IFS='|' read -r program data expect; do
  split --program "$program" nothing "${OPTS[@]}" --data "$data" && fail "beta used: $expect"
  grep -qx "capture-parallel: 1/$SSH beta: $expect" err.txt || { cat err.txt; fail "beta: not said: $expect"; }
  grep -q 'segment' err.txt && fail "beta: rendered before the check: $expect"
  [ -e nothing ] && fail "beta: an output appeared: $expect"
done <<EOF
$WORK_DIR/prog|$WORK_DIR/data|no program at $WORK_DIR/prog
$SSH_DIR/twofaced|$WORK_DIR/data|the program is 'ostravelle 0.0.1', here '$VERSION'
$PROGRAM|$WORK_DIR/data2|no data folder at $WORK_DIR/data2/
$PROGRAM|$WORK_DIR/data|the data set in $WORK_DIR/data/ differs from this machine's
EOF
"${ON_BETA[@]}" ln -sf "$BUILD_DIR/data/vigildnb.mp3" "$WORK_DIR/data/vigildnb.mp3"
rm -rf nothing.pieces

# A machine like beta whose PATH has everything but rsync, which its pieces
# would need to come back.
mkdir "$SSH_DIR/bin"
ln -s /usr/bin/* "$SSH_DIR/bin/"
rm "$SSH_DIR/bin/rsync"
printf '#!/bin/sh\nPATH=%s\nexport PATH\nexec /bin/sh -c "$SSH_ORIGINAL_COMMAND"\n' "$SSH_DIR/bin" >"$SSH_DIR/no-rsync"
chmod +x "$SSH_DIR/no-rsync"
start_sshd gamma unshare -m --propagation private sh -c '
  mount -t tmpfs tmpfs "$1" && mkdir "$1/data" || exit 1
  for f in "$2"/data/*; do [ -f "$f" ] && ln -s "$f" "$1/data/"; done
  shift 2
  exec "$@"' sh "$WORK_DIR" "$BUILD_DIR" -- "ForceCommand $SSH_DIR/no-rsync"
"$SCRIPT" --program "$PROGRAM" -S "$SSH gamma" -S : nothing "${OPTS[@]}" 2>err.txt && fail "gamma without rsync was used"
grep -qx "capture-parallel: $SSH gamma: rsync is missing (Debian package 'rsync'), needed to bring pieces back" err.txt ||
  { cat err.txt; fail "gamma: no line says rsync is missing"; }
[ -e nothing ] && fail "gamma: an output appeared"
rm -rf nothing.pieces

# Frames, one job on beta and one here, into a folder with quotes, $ and
# backticks in its name that beta has too: its piece comes back. The
# program notes where each segment rendered (in a folder both see).
cat >"$SSH_DIR/where" <<END
#!/bin/sh
w=here
[ -z "\$SSH_CONNECTION" ] || w=beta
case " \$* " in *" --segment "*) echo "\$w" >>"$SSH_DIR/where.log" ;; esac
exec "$PROGRAM" "\$@"
END
chmod +x "$SSH_DIR/where"
ODD="$WORK_DIR/odd 'q' \$x \`b\`"
mkdir "$ODD"
"${ON_BETA[@]}" mkdir "$ODD"
split --program "$SSH_DIR/where" --segments 2 "$ODD/frames" "${OPTS[@]}" || { cat err.txt; fail "frames over beta and here"; }
diff -r one "$ODD/frames" >/dev/null || fail "frames over beta: $(diff -rq one "$ODD/frames" | head -n 3)"
[ "$(sort "$SSH_DIR/where.log" | tr '\n' ' ')" = "beta here " ] ||
  fail "frames: rendered on $(sort "$SSH_DIR/where.log" | tr '\n' ' ')"
no_leftovers "frames over beta" "${ON_BETA[@]}"
[ -z "$(beta_work_left)" ] || fail "frames over beta: left in beta's home: $(beta_work_left)"

# Video from beta alone: one run's pictures and sound; nothing left in
# beta's work folders.
VOPTS=(--size 160x120 --fps 10 --seed 11 --start-at 21000 --stop-at 25000)
"$PROGRAM" "${VOPTS[@]}" --capture one.mp4 2>/dev/null || fail "single video"
"$SCRIPT" --program "$PROGRAM" --segments 2 -S "2/$SSH beta" video.mp4 "${VOPTS[@]}" 2>err.txt ||
  { cat err.txt; fail "video over beta"; }
same_video one.mp4 video.mp4 "video over beta"
no_leftovers "video over beta" "${ON_BETA[@]}"
[ -z "$(beta_work_left)" ] || fail "video over beta: left in beta's home: $(beta_work_left)"

# SIGTERM while beta renders a long video: status 143, the job there stops.
stop_mid_run TERM 143 2 long.mp4 "${ON_BETA[@]}" -- "$SCRIPT" --program "$PROGRAM" --segments 2 -S "2/$SSH beta" \
  long.mp4 --size 160x120 --fps 30 --seed 5
[ -z "$(beta_work_left)" ] || fail "SIGTERM: left in beta's home: $(beta_work_left)"
echo "ok"
