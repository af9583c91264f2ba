#!/bin/bash
# SPDX-License-Identifier: MIT
# S takes the picture the viewer sees, under X11 (Xvfb, 1280x752, no window
# manager): in desktop full screen and in a 1280x720 window, both with black
# bars beside the 4:3 picture, S pressed while the show runs saves the
# picture on screen (not black), compared with a grab of the screen.
if [ -z "$INSIDE_XVFB" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x752x24" bash "$(readlink -f "$0")" \
        "$(readlink -f "$1")" "$(readlink -f "$2")"
fi
source "$(dirname "$0")/show_common.inc"
source "$(dirname "$0")/shell_helpers.bash"
setup_show_dir "$1" "$2"
unset SDL_VIDEODRIVER

keys() {
    local action=$1
    shift
    local command=()
    # One xdotool for all, without its 12 ms pause after each key: keys
    # pressed together arrive together.
    for key in "$@"; do command+=("key$action" --delay 0 "$key"); done
    xdotool "${command[@]}"
}

# run_case NAME X Y ARGS...: the picture lies at X,Y on the screen.
run_case() {
    local name=$1 x=$2 y=$3
    shift 3
    rm -f LogFile.txt
    "$PROGRAM" "$@" --log >stdout.txt 2>stderr.txt &
    PID=$!
    local wid
    wid=$(wait_for gl_window 30) || fail "$name: no window"
    for _ in $(seq 1 600); do
        grep -q 'LOOP: +++ joining loop' LogFile.txt 2>/dev/null && break
        sleep 0.1
    done
    grep -q 'LOOP: +++ joining loop' LogFile.txt || fail "$name: start-up did not reach the loop"
    sleep 2
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    running_shot_matches_screen data/shots "$x" "$y"
    escape_until_exit $PID 30
    [ "$RC" = 0 ] || fail "$name: status $RC"
    PID=""
}

# 752 rows: the picture 1002x752 in the middle of 1280.
run_case "desktop full screen" 139 0 --mode desktop --start-at 30000
# A 1280x720 window at the top left: the picture 960x720 in its middle.
run_case "1280x720 window" 160 0 --mode 1280x720 --windowed --start-at 30000
echo ok
