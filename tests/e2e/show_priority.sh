#!/bin/bash
# SPDX-License-Identifier: MIT
# The live show asks for a raised priority (nice -10) for its thread and the
# threads it starts (a software rasterizer's), so that a busy machine does
# not hold a frame back after its clock read. Three users of a private X
# server, each seen from outside through /proc:
#   root: raises it itself;
#   an unprivileged user on a desktop with RealtimeKit: gets it for the
#     main thread (rtkit's grant is not inherited) from rtkit-daemon, on a
#     private system bus with polkitd, whose one rule grants what logind's
#     active session grants on a desktop (this machine has no logind;
#     polkitd runs in a mount namespace of its own that puts the rule in
#     place);
#   an unprivileged user where nothing grants it: runs as before, and says
#     nothing about it.
# Needs root (to act as the other user and start the system daemons): exits
# 77, skipped, otherwise.
source "$(dirname "$0")/show_common.inc"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run the show as another user"; exit 77; }
setup_show_dir "$1" "$2"
chmod 755 "$WORK_DIR"

DAEMON_PIDS=""
SHOW=""
cleanup() {
    local p
    [ -n "$SHOW" ] && kill "$SHOW" 2>/dev/null
    for p in $DAEMON_PIDS; do kill "$p" 2>/dev/null; done
    for p in $DAEMON_PIDS; do
        for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$p" 2>/dev/null
    done
    rm -rf "$WORK_DIR"
}
trap cleanup EXIT
unset SDL_VIDEODRIVER SDL_AUDIODRIVER XDG_RUNTIME_DIR PULSE_SERVER

# A private X server any local user may draw on.
DISPLAY_NUMBER=$((300 + $$ % 500))
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp -ac >"$WORK_DIR/xvfb.log" 2>&1 &
DAEMON_PIDS=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The system bus for the unprivileged runs: a private one, or a socket that
# is not there, so that the machine's own bus and RealtimeKit never answer.
SYSTEM=$WORK_DIR/system
mkdir -p "$SYSTEM/rules"
chmod 755 "$SYSTEM" "$SYSTEM/rules"
cat >"$SYSTEM/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$SYSTEM/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
cat >"$SYSTEM/rules/50-show.rules" <<'EOF'
polkit.addRule(function(action, subject) {
    if (action.id == "org.freedesktop.RealtimeKit1.acquire-high-priority")
        return polkit.Result.YES;
});
EOF

# show_threads LABEL RUNAS...: starts the show as RUNAS, waits for its loop
# and writes "NAME NICE" for each of its threads to LABEL/threads.txt.
show_threads() {
    local label=$1 run=$WORK_DIR/$1 pid=""
    shift
    mkdir -p "$run"
    ln -s "$WORK_DIR/data" "$run/data"
    chown 65534:65534 "$run"
    (cd "$run" && exec "$@" env HOME="$run" "$PROGRAM" --mode 640x480 --windowed --log >stdout.txt 2>stderr.txt) &
    SHOW=$!
    for _ in $(seq 1 600); do
        grep -q 'LOOP: +++ joining loop' "$run/LogFile.txt" 2>/dev/null && break
        kill -0 "$SHOW" 2>/dev/null || break
        sleep 0.1
    done
    grep -q 'LOOP: +++ joining loop' "$run/LogFile.txt" 2>/dev/null ||
        fail "$label: the show did not reach its loop: $(cat "$run/stderr.txt")"
    # The program itself, or the child of the session bus that started it.
    pid=$SHOW
    [ "$(ps -o comm= -p "$pid")" = ostravelle ] || pid=$(pgrep -n -x ostravelle -P "$SHOW")
    [ -n "$pid" ] || fail "$label: no show process"
    ps -L -o comm=,nice= -p "$pid" >"$run/threads.txt"
    kill "$pid"
    wait "$SHOW"
    SHOW=""
}

# expect_nice LABEL NICE [main]: the show's main thread ran at NICE, and so
# did the rasterizer's threads it started, unless only the main one is asked
# for (RealtimeKit's priority is not inherited).
expect_nice() {
    local label=$1 want=$2 only=${3:-} threads main
    threads=$(cat "$WORK_DIR/$label/threads.txt")
    main=$(echo "$threads" | awk '$1 == "ostravelle" { print $2; exit }')
    [ "$main" = "$want" ] || fail "$label: the show's thread runs at nice '$main', not $want"$'\n'"$threads"
    [ -n "$only" ] && return 0
    echo "$threads" | awk -v want="$want" '$1 ~ /^llvmpipe/ && $2 != want { bad = 1 } END { exit bad }' ||
        fail "$label: the rasterizer's threads do not run at nice $want"$'\n'"$threads"
}

AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups dbus-run-session --)

show_threads root
expect_nice root -10

export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SYSTEM/none
show_threads unprivileged "${AS_USER[@]}"
expect_nice unprivileged 0
[ -s "$WORK_DIR/unprivileged/stderr.txt" ] &&
    grep -v -e '^ALSA lib' -e 'no audio device' "$WORK_DIR/unprivileged/stderr.txt" | grep -q . &&
    fail "the unprivileged show said more on stderr than the missing sound:"$'\n'"$(cat "$WORK_DIR/unprivileged/stderr.txt")"

# A desktop's RealtimeKit: the bus, polkit with the rule, rtkit-daemon.
dbus-daemon --config-file="$SYSTEM/bus.conf" --nofork >"$SYSTEM/bus.log" 2>&1 &
DAEMON_PIDS="$DAEMON_PIDS $!"
for _ in $(seq 1 50); do [ -S "$SYSTEM/bus" ] && break; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SYSTEM/bus
unshare -m --propagation private sh -c \
    "mount --bind '$SYSTEM/rules' /etc/polkit-1/rules.d && exec /usr/lib/polkit-1/polkitd --no-debug" \
    >"$SYSTEM/polkit.log" 2>&1 &
DAEMON_PIDS="$DAEMON_PIDS $!"
# Without its own limits: they count every rtkit process of the machine, and
# one may run there already.
/usr/libexec/rtkit-daemon --stderr --no-limit-resources 2>"$SYSTEM/rtkit.log" &
DAEMON_PIDS="$DAEMON_PIDS $!"
names() { dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames 2>/dev/null; }
for _ in $(seq 1 100); do
    names | grep -q org.freedesktop.PolicyKit1 && names | grep -q org.freedesktop.RealtimeKit1 && break
    sleep 0.1
done
names | grep -q org.freedesktop.RealtimeKit1 || fail "rtkit-daemon did not start: $(cat "$SYSTEM/rtkit.log" "$SYSTEM/polkit.log")"

show_threads rtkit "${AS_USER[@]}"
expect_nice rtkit -10 main
grep -q "owned by '65534' high priority at nice level -10" "$SYSTEM/rtkit.log" ||
    fail "rtkit-daemon did not grant it: $(cat "$SYSTEM/rtkit.log")"
echo "PASS: root -10, unprivileged 0, unprivileged with RealtimeKit -10"
