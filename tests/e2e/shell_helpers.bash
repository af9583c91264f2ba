# SPDX-License-Identifier: MIT
# Helpers for the whole-program tests of the shell (sourced, not run as a test).
# Windows are found with xdotool under Xvfb (no window manager).

# The program under test runs in the background as $PID; a failing check ends
# it too, so that no orphan keeps the test's output open.
PID=""
fail() {
  echo "FAIL: $*" >&2
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill -9 "$PID" 2>/dev/null; fi
  [ -s stderr.txt ] && grep -v '^ALSA lib' stderr.txt | tail -n 20 >&2
  exit 1
}

# The program only starts where it finds a show; the shell's tests need no
# more of one than the loading scene from the build's data set (BUILD_DIR).
small_show() {
  [ -f "$1/data/loading.g3d" ] || fail "no generated data in $1/data (build the 'data' target)"
  mkdir -p data
  ln -sf "$(realpath "$1")/data/loading.g3d" data/loading.g3d
}

# Runs the calling script again inside a fresh Xvfb unless it already has one.
ensure_xvfb() {
  if [ -z "${OSTRAVELLE_E2E_XVFB:-}" ]; then
    export OSTRAVELLE_E2E_XVFB=1
    # A start number of its own keeps tests that run side by side from racing
    # for the same free display.
    exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1024x768x24" bash "$0" "$@"
  fi
  # Offscreen is for the unit tests; these runs use the X server, also when
  # the tests run inside a Wayland session (which the program would prefer).
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY XDG_SESSION_TYPE
}

# The dialog is the 228x184 window named "Ostravelle"; the show's window is
# any other one.
is_dialog_size() { xdotool getwindowgeometry "$1" 2>/dev/null | grep -q 'Geometry: 228x184'; }

gl_window() {
  local w
  for w in $(xdotool search --name '^Ostravelle$' 2>/dev/null); do
    if ! is_dialog_size "$w"; then echo "$w"; return; fi
  done
}

dialog_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Ostravelle$' 2>/dev/null); do
    if is_dialog_size "$w"; then echo "$w"; return; fi
  done
}

# wait_for COMMAND SECONDS: repeats COMMAND until it prints something.
wait_for() {
  local i out
  for i in $(seq 1 $(( $2 * 10 ))); do
    out=$($1)
    if [ -n "$out" ]; then echo "$out"; return 0; fi
    sleep 0.1
  done
  return 1
}

# geometry WINDOW: sets X Y WIDTH HEIGHT.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# wait_exit PID SECONDS: waits for the process; sets RC (124 on timeout, then kills it).
wait_exit() {
  local i
  for i in $(seq 1 $(( $2 * 10 ))); do
    if ! kill -0 "$1" 2>/dev/null; then wait "$1"; RC=$?; return 0; fi
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null; RC=124
}

# Presses the OK button of the message box captioned CAPTION (default
# "Error"; SDL draws it without a window class, so xdotool cannot find it;
# xwininfo can).
dismiss_message_box() {
  local caption=${1:-Error} i geom bx by bw bh
  for i in $(seq 1 100); do
    geom=$(xwininfo -root -children 2>/dev/null | sed -n "s/.*\"$caption\": ()  *\([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\1/p" | head -1)
    [ -n "$geom" ] && break
    sleep 0.1
  done
  [ -n "$geom" ] || fail "no message box \"$caption\" appeared"
  IFS='x+' read -r bw bh bx by <<<"$geom"
  # The button sits centred at the bottom of the box; a busy machine can miss
  # a click, so click until the box is gone.
  for i in $(seq 1 10); do
    xdotool mousemove $((bx + bw / 2)) $((by + bh - 26)) sleep 0.2 click 1 sleep 0.5
    message_box_shown "$caption" || return 0
  done
  fail "the message box \"$caption\" did not go away"
}

# True while a message box captioned CAPTION (default "Error") is on screen.
message_box_shown() { xwininfo -root -children 2>/dev/null | grep -q "\"${1:-Error}\": ()"; }

# Holds Escape until the program ends (a press that comes and goes while the
# show is still loading is not seen, as intended); sets RC like wait_exit.
escape_until_exit() {
  xdotool mousemove 300 300 sleep 0.1 keydown Escape
  wait_exit "$1" "$2"
  xdotool keyup Escape
}

count_lines() { grep -c -- "$1" "$2" || true; }

# Screenshots against the screen (ImageMagick). shot_is_picture SHOT: true
# when the TGA is not (nearly) all black.
shot_is_picture() {
  local mean
  mean=$(convert "$1" -colorspace Gray -format '%[fx:mean]' info:) || return 1
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }'
}

# shot_matches_grab SHOT GRAB X Y: true when the screenshot equals the part
# of the screen grab whose top-left corner is X,Y, but for the bottom 30 rows
# (the paused player's position bar lies there, on screen only). Equal means
# fewer than 0.5 % of the pixels differ by more than a few steps.
shot_matches_grab() {
  local w h diff
  w=$(identify -format '%w' "$1") && h=$(identify -format '%h' "$1") || return 1
  # TGA rows run bottom up: -auto-orient puts the top row first.
  convert "$1" -auto-orient -crop "${w}x$((h - 30))+0+0" +repage shot_part.png || return 1
  convert "$2" -crop "${w}x$((h - 30))+$3+$4" +repage grab_part.png || return 1
  diff=$(compare -metric AE -fuzz 3% shot_part.png grab_part.png null: 2>&1) || true
  diff=${diff%% *}
  [[ "$diff" =~ ^[0-9]+$ ]] || { echo "compare: $diff" >&2; return 1; }
  echo "screenshot ${w}x$h against the screen at +$3+$4: $diff pixels differ" >&2
  [ "$diff" -lt $((w * (h - 30) / 200)) ]
}

# running_shot_matches_screen SHOTS X Y: Space pressed together with S while
# the show runs; the screenshot must be the picture the pause then holds on
# screen at X,Y (bars excluded), and S pressed again while paused must give
# it again. Space goes first: when both land in one frame the log has the
# shot before the pause, and the shot must match; when S lands in the next
# frame, the shot was taken while paused, and the pair is tried again after
# resuming, and so is a shot that is black like the screen (a scene's fade
# from black). Keys go through the function `keys` (keys down|up KEY...),
# defined by the caller for its display; SHOTS is the screenshot folder.
running_shot_matches_screen() {
  local shots=$1 x=$2 y=$3 attempt before paused shot_line pause_line held
  for attempt in 1 2 3 4 5; do
    before=$(ls "$shots"/shot_*.tga 2>/dev/null | wc -l)
    paused=$(count_lines 'LOOP: paused at' LogFile.txt)
    keys down space s; sleep 0.3; keys up s space
    sleep 1.5
    [ "$(count_lines 'LOOP: paused at' LogFile.txt)" -gt "$paused" ] || fail "Space did not pause"
    [ "$(ls "$shots"/shot_*.tga 2>/dev/null | wc -l)" -eq $((before + 1)) ] || fail "S gave no screenshot"
    SHOT=$(ls "$shots"/shot_*.tga | tail -n 1)
    shot_line=$(grep -n 'TXGL: taken shot' LogFile.txt | tail -n 1 | cut -d: -f1)
    pause_line=$(grep -n 'LOOP: paused at' LogFile.txt | tail -n 1 | cut -d: -f1)
    if [ "$shot_line" -lt "$pause_line" ]; then
      import -window root grab.png || fail "no grab of the screen"
      if ! shot_matches_grab "$SHOT" grab.png "$x" "$y"; then
        shot_is_picture "$SHOT" || fail "the screenshot taken while the show ran is black: $SHOT"
        fail "the screenshot taken while the show ran is not what the screen shows"
      fi
      # Black on screen as well: the first frame after a scene switch, which
      # fades in from black. Another frame shows more.
      if ! shot_is_picture "$SHOT"; then
        keys down space; sleep 0.3; keys up space; sleep 1
        continue
      fi
      # Paused, S saves the held picture: the same.
      keys down s; sleep 0.3; keys up s; sleep 1
      held=$(ls "$shots"/shot_*.tga | tail -n 1)
      [ "$held" != "$SHOT" ] || fail "S while paused gave no screenshot"
      shot_matches_grab "$held" grab.png "$x" "$y" || fail "the screenshot while paused is not the screen"
      keys down space; sleep 0.3; keys up space; sleep 0.5
      return 0
    fi
    keys down space; sleep 0.3; keys up space; sleep 1
  done
  fail "S and Space never landed in one frame"
}
