#!/bin/bash
# SPDX-License-Identifier: MIT
# The show as a native Wayland client, under a compositor of the test's own
# (Weston's X11 backend on Xvfb, 1280x752: its headless backend has no
# keyboard), with X11 there too, as in a Wayland session: the program picks
# Wayland. The setup dialog confirmed with Enter opens the show (no crash);
# full-screen toggles both ways; Space, Right, Left, Home, S and Escape. The
# classic full-screen modes, which the compositor only emulates, show the 4:3
# picture with black bars and no message. S while the show runs in desktop
# full screen and in a 1280x720 window saves the picture the screen shows.
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x752x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
source "$(dirname "$0")/shell_helpers.bash"
setup_show_dir "$1" "$2"
unset SDL_VIDEODRIVER

# The compositor, in a runtime folder of its own; stopped by its id, also
# when a check fails.
export XDG_RUNTIME_DIR=$WORK_DIR/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
SOCKET=ostravelle-test-$$
weston --backend=x11-backend.so --socket="$SOCKET" --width=1280 --height=752 --use-pixman --idle-time=0 \
    >weston.log 2>&1 &
WESTON=$!
trap 'kill "$WESTON" 2>/dev/null; wait "$WESTON" 2>/dev/null; cd /; rm -rf "$WORK_DIR"' EXIT
for _ in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/$SOCKET" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$SOCKET" ] || { cat weston.log >&2; fail "the compositor did not start"; }
# Its window on the X server carries no WM_NAME: found by its class.
compositor_window() { xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor"\)/ { print $1; exit }'; }
OUTPUT=$(wait_for compositor_window 10) || fail "no compositor window"
export WAYLAND_DISPLAY=$SOCKET
sleep 1

# Keys typed into the compositor's window reach the focused client.
keys() {
    local action=$1
    shift
    local command=()
    # One xdotool for all, without its 12 ms pause after each key: keys
    # pressed together arrive together.
    for key in "$@"; do command+=("key$action" --delay 0 --window "$OUTPUT" "$key"); done
    xdotool "${command[@]}"
}
press() { keys down "$1"; sleep 0.3; keys up "$1"; sleep 0.5; }

wait_loop() {
    for _ in $(seq 1 600); do
        grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && return 0
        kill -0 "$PID" 2>/dev/null || fail "$1: the program ended (status $(wait "$PID"; echo $?))"
        sleep 0.1
    done
    fail "$1: start-up did not reach the loop"
}

# The program is still there (a crash shows as its status).
alive() {
    kill -0 "$PID" 2>/dev/null && return 0
    wait "$PID"
    fail "$1: the program ended with status $?"
}

start() {
    rm -f LogFile.txt
    "$PROGRAM" "$@" --log >stdout.txt 2>stderr.txt &
    PID=$!
}

quit() {
    press Escape
    wait_exit "$PID" 30
    [ "$RC" = 0 ] || fail "$1: status $RC"
    grep -q 'LOOP: --- escape pressed' LogFile.txt || fail "$1: no escape line"
    PID=""
}

# has_bars NAME: the grab shows a black bar left of the picture and a
# picture that is not black.
has_bars() {
    alive "$1"
    import -window root grab.png || fail "$1: no grab of the screen"
    local bar picture
    bar=$(convert grab.png -crop 139x752+0+0 -colorspace Gray -format '%[fx:maxima]' info:)
    picture=$(convert grab.png -crop 1002x752+139+0 -colorspace Gray -format '%[fx:mean]' info:)
    awk -v b="$bar" -v p="$picture" 'BEGIN { exit !(b == 0 && p > 0.02) }' ||
        fail "$1: no 4:3 picture between black bars (bar maximum $bar, picture mean $picture)"
}

# The dialog, confirmed with Enter (its default: 1024x768, full screen).
start
for _ in $(seq 1 20); do
    sleep 1
    [ -f LogFile.txt ] && break
    keys down Return; sleep 0.2; keys up Return
done
wait_loop "dialog"
[ -z "$(gl_window)" ] || fail "the show opened an X11 window in a Wayland session"
grep -q 'Mode Switch Failed' stderr.txt && fail "dialog: a mode-switch message: $(cat stderr.txt)"
sleep 1
has_bars "1024x768 after the dialog"

# Full-screen toggles: a window, then full screen again.
for round in windowed "full screen"; do
    rm -f LogFile.txt
    kill -USR1 "$PID"
    wait_loop "toggle to $round"
    sleep 1
done
has_bars "toggled back to full screen"

# The player's keys and S.
press space
grep -q 'LOOP: paused at' LogFile.txt || fail "Space did not pause"
press space
grep -q 'LOOP: resumed at' LogFile.txt || fail "Space did not resume"
for key in Right Left Home; do press "$key"; sleep 1; done
[ "$(count_lines 'LOOP: seek from' LogFile.txt)" = 3 ] || fail "Right, Left and Home did not seek"
press s
sleep 0.5
ls data/shots/shot_*.tga >/dev/null 2>&1 || fail "S gave no screenshot"
quit "after the keys"

# Each classic mode: bars, no message, no crash.
for mode in 640x480 800x600 1024x768; do
    start --mode "$mode"
    wait_loop "$mode"
    sleep 1
    grep -q 'Mode Switch Failed' stderr.txt && fail "$mode: a mode-switch message"
    has_bars "$mode"
    quit "$mode"
done

# S while the show runs. Full screen: the picture 1002x752 in the middle of
# 1280. A 1280x720 window: the shell places it under its panel.
start --mode desktop --start-at 30000
wait_loop "desktop"
sleep 2
running_shot_matches_screen data/shots 139 0
quit "desktop"
start --mode 1280x720 --windowed --start-at 30000
wait_loop "1280x720 window"
sleep 2
# The window spans the output's width; its top is the first black row of
# its left bar (the panel above is grey).
import -window root grab.png || fail "no grab of the screen"
TOP=$(convert grab.png -crop 1x752+5+0 txt:- | awk -F'[,:]' '/#000000/ { print $2; exit }')
[ -n "$TOP" ] || fail "1280x720 window: no black bar on screen"
running_shot_matches_screen data/shots 160 "$TOP"
quit "1280x720 window"
echo ok
