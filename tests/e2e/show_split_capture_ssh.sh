#!/bin/bash
# SPDX-License-Identifier: MIT
# Split capture over real ssh connections on 127.0.0.1, to an sshd that sees
# the same disk as this machine, named in the forms GNU parallel accepts: a
# login with its own ssh command and a slot count, a plain "ssh -p PORT
# HOST" command, and an --sshloginfile. Frames (into a folder with quotes, $
# and backticks in its name) equal one run and both machines render; a video
# from the other machine decodes to one run's pictures and sound; a host that
# accepts and never answers is left out and the others finish; SIGTERM
# mid-run stops every job here and there.
HERE=$(readlink -f "$(dirname "$0")")
source "$HERE/show_common.inc"
source "$HERE/split_capture.inc"
SCRIPT=$(readlink -f "$HERE/../../scripts/capture-parallel.sh")
setup_show_dir "$1" "$2"
source "$HERE/split_capture_ssh.inc"
export SDL_VIDEODRIVER=offscreen
SSH="$SSH -o ConnectTimeout=3"
# Jobs that come over ssh know it by SSH_CONNECTION; those here must not.
unset SSH_CONNECTION

OPTS=(--size 160x120 --fps 10 --seed 5 --start-at 21000 --stop-at 24000)
split() { "$SCRIPT" --program "$PROGRAM" "$@" 2>err.txt; }
"$PROGRAM" "${OPTS[@]}" --capture one 2>/dev/null || fail "single run"
[ "$(ls one | wc -l)" = 31 ] || fail "single run: $(ls one | wc -l) frames"

start_sshd alpha
PORT=$(awk '$1 == "Host" && $2 == "alpha" { getline; print $2; exit }' "$SSH_DIR/config")

# Frames from an sshlogin file: one slot on alpha, one here; a program that
# notes where each segment rendered.
cat >where <<END
#!/bin/sh
w=here
[ -z "\$SSH_CONNECTION" ] || w=alpha
case " \$* " in *" --segment "*) echo "\$w" >>"$WORK_DIR/where.log" ;; esac
exec "$PROGRAM" "\$@"
END
chmod +x where
ODD="$WORK_DIR/odd 'q' \$x \`b\`"
mkdir "$ODD"
printf '# the farm\n1/%s alpha\n\n1/:\n' "$SSH" >logins
"$SCRIPT" --program "$WORK_DIR/where" --segments 2 --sshloginfile logins "$ODD/frames" "${OPTS[@]}" 2>err.txt ||
  { cat err.txt; fail "frames over alpha and here"; }
diff -r one "$ODD/frames" >/dev/null || fail "frames over alpha: $(diff -rq one "$ODD/frames" | head -n 3)"
[ "$(sort where.log | tr '\n' ' ')" = "alpha here " ] || fail "frames: rendered on $(sort where.log | tr '\n' ' ')"
no_leftovers "frames over alpha"

# A video from alpha alone, named as a plain ssh command with a port.
VOPTS=(--size 160x120 --fps 10 --seed 5 --start-at 21000 --stop-at 25000)
"$PROGRAM" "${VOPTS[@]}" --capture one.mp4 2>/dev/null || fail "single video"
split --segments 2 -S "2/$SSH -p $PORT 127.0.0.1" video.mp4 "${VOPTS[@]}" || { cat err.txt; fail "video over alpha"; }
same_video one.mp4 video.mp4 "video over alpha"
no_leftovers "video over alpha"

# A host that accepts and never answers is left out; alpha renders all.
start_silent silent
START=$SECONDS
split --segments 2 -S "1/$SSH silent" -S "2/$SSH alpha" rescued "${OPTS[@]}" || { cat err.txt; fail "with a silent host"; }
grep -q '^capture-parallel: .* silent does not answer: left out$' err.txt || { cat err.txt; fail "silent host: not reported"; }
diff -r one rescued >/dev/null || fail "silent host: the folder differs from one run"
[ $((SECONDS - START)) -lt 60 ] || fail "silent host: took $((SECONDS - START)) s"
no_leftovers "silent host"

# SIGTERM while both machines render a long video.
stop_mid_run TERM 143 2 long.mp4 -- "$SCRIPT" --program "$PROGRAM" --segments 2 -S "1/$SSH alpha,1/:" long.mp4 \
  --size 160x120 --fps 30 --seed 5
echo "ok"
