#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fault matrix: the whole program against damaged shows and hostile
# surroundings, one table row per fault. Every row ends in a clear message or
# the show's own fallback, with the documented exit status, and never in a
# crash (a signal), a hang (the row's time limit) or a sanitizer report, so
# the same script checks a sanitizer build when given that program.
#
# Usage: fault_matrix.sh PROGRAM BUILD_DIR   (BUILD_DIR/data: the generated show)
# FAULT_SEED=N picks other random bytes and cut points (default 1); a failing
# row prints its seed, keeps its folder (damaged files, stdout, stderr, log)
# and the script goes on with the other rows, then ends with status 1.
# FAULT_ROWS=REGEX runs only the rows whose names match (to repeat one).
#
# Damaged files: each class (the fifteen scene files; every picture the show
# loads) is damaged as a whole in one run, each file with its own random bytes
# or cut point, so one run reaches many reader states. The runs that damage
# scenes or pictures play the whole show offline at 64x64 and 10 frames a
# second: every scene switch is open for 100 ms, so a frame every 100 ms
# lands in each one and every damaged scene is drawn, not only loaded.
set -u
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
HERE=$(dirname "$(realpath "$0")")
source "$HERE/shell_helpers.bash"
ensure_xvfb "$@"
# Xvfb brings a display but no session bus: libdbus would then try to start
# one through the display, and its failed attempt leaks (LeakSanitizer names
# it). A desktop session always names its bus.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/bus}

DATA=$BUILD_DIR/data
SCENE_TOOL=$(dirname "$PROGRAM")/ostravelle-scene
SEED=${FAULT_SEED:-1}
[ -x "$PROGRAM" ] || fail "no program at $1"
[ -x "$SCENE_TOOL" ] || fail "no ostravelle-scene beside $PROGRAM (build it)"
[ -f "$DATA/vigildnb.mp3" ] || fail "no generated data in $DATA (build the 'data' target)"

SCENES="loading boxen ziravav kamera sunstar lorn1 kind headphone greetings vigil quadshit a credits
        frauheadphone ende"
# The scenes the timeline switches to (all but the loading scene, which the
# loading frames draw).
SHOWN_SCENES="sunstar kind frauheadphone headphone lorn1 quadshit ziravav greetings credits vigil kamera a
              boxen ende"
T_SHORT=120    # seconds a short run may take before it counts as a hang
T_WHOLE=400    # the same for a whole show (a sanitizer build is slow)
T_LIVE=300     # the same for a live run, toggles included

ROOT=$(mktemp -d /tmp/ostravelle-faults-XXXXXX)
chmod 755 "$ROOT"  # the unprivileged row reaches its copy of the show through it

# --- reproducible damage ------------------------------------------------------

# prng LABEL COUNT: COUNT pseudo-random bytes, the same for the same seed and
# label: an AES-CTR key stream.
prng() {
  openssl enc -aes-128-ctr -nosalt -iv 00000000000000000000000000000000 \
    -K "$(printf '%s' "$SEED:$1" | sha256sum | cut -c1-32)" </dev/zero 2>/dev/null | head -c "$2"
}

class_files() {
  case $1 in
    scenes) for s in $SCENES; do echo "$s.g3d"; done ;;
    pictures) echo "$PICTURES" | tr ' ' '\n' ;;
    music) echo vigildnb.mp3 ;;
  esac
}

# damage KIND CLASS: KIND is missing, empty, cut (1 to size-1 bytes kept),
# random (the file's size of random bytes) or garbled (8 to 64 bytes
# overwritten somewhere after the first 24). Each file gets its own bytes
# and its own cut point; the whole class draws on one key stream, as a
# process per file and number would make a row slow.
damage() {
  local kind=$1 f i=0 n off pos=0
  local -a files sizes numbers
  read -ra files <<<"$(class_files "$2" | tr '\n' ' ')"
  read -ra sizes <<<"$(cd "$DATA" && stat -c %s "${files[@]}" | tr '\n' ' ')"
  read -ra numbers <<<"$(prng "numbers:$kind:$2" $((8 * ${#files[@]})) | od -An -tu4 -v | tr '\n' ' ')"
  case $kind in
    random) prng "$kind:$2" "$(IFS=+; echo $((${sizes[*]})))" >pool.bin ;;
    garbled) prng "$kind:$2" $((64 * ${#files[@]})) >pool.bin ;;
  esac
  (cd data && rm -f "${files[@]}")
  for f in "${files[@]}"; do
    local size=${sizes[$i]} r1=${numbers[$((2 * i))]} r2=${numbers[$((2 * i + 1))]}
    case $kind in
      missing) ;;
      empty) : >"data/$f" ;;
      cut) head -c $((1 + r1 % (size - 1))) "$DATA/$f" >"data/$f" ;;
      random)
        dd if=pool.bin of="data/$f" bs=64K iflag=skip_bytes,count_bytes skip="$pos" count="$size" status=none
        pos=$((pos + size)) ;;
      garbled)
        cp "$DATA/$f" "data/$f"
        n=$((8 + r1 % 57))
        off=$((24 + r2 % (size - 24 - n)))
        dd if=pool.bin of="data/$f" iflag=skip_bytes,count_bytes skip="$pos" count="$n" oflag=seek_bytes \
          seek="$off" conv=notrunc status=none
        pos=$((pos + 64)) ;;
      *) fail "unknown damage '$kind'" ;;
    esac
    i=$((i + 1))
  done
  rm -f pool.bin
}

# A file where the program wants a folder, a folder where it wants a file:
# neither can be written through, not even by root.
file_at() { rm -rf "$1"; printf 'not a folder\n' >"$1"; }
folder_at() { rm -rf "$1"; mkdir "$1"; }

# --- checks ---------------------------------------------------------------------

# The lines a row's stderr may hold. In the table a name stands for one line,
# NAME? for at most one, NAME* for any number, failed=N for the failed-files
# line with N (a number or the name of a variable set by the row); every other
# line is noise and fails the row (failed=N with N = 0: no such line).
declare -A LINE=(
  [failed]="^ostravelle: %N% of the show's files failed to load; (run with --log to see which|LogFile.txt lists them)\$"
  [audio]='^ostravelle: no audio device: the show plays silently$'
  [nosound]='^ostravelle: .*vigildnb\.mp3.*the video has no sound$'
  [refused]="^ostravelle: '.*vigildnb\.mp3' (is|holds) .*: the show plays silently\$"
  [progress]='^\[[#.]{40}\] +[0-9]+%  +[0-9]+\.[0-9] s / [0-9]+\.[0-9] s$'
  [blocked]="^ostravelle: cannot create the folder 'blocked/frames'\$"
  [ffmpeg]="^ostravelle: a video capture needs ffmpeg: install the package 'ffmpeg'\$"
  [display]='^ostravelle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set \(--capture and --timedemo need none\)$'
  [scenetool]="^ostravelle-scene: '[a-z0-9]+' did not load completely; --log shows why\$"
)
SANITIZER='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer|Sanitizer:DEADLYSIGNAL'

# check_stderr FILE TOKEN...
check_stderr() {
  local file=$1 token name quant n pattern count line matched i
  shift
  grep -qE "$SANITIZER" "$file" && fail "sanitizer report in $file"
  local -a names=() patterns=() quants=() counts=()
  for token in "$@"; do
    quant=1
    case $token in
      *\?) quant='?'; token=${token%\?} ;;
      *\*) quant='*'; token=${token%\*} ;;
    esac
    name=${token%%=*}
    [ -n "${LINE[$name]+x}" ] || fail "no stderr line named '$name'"
    pattern=${LINE[$name]}
    if [ "$token" != "$name" ]; then
      n=${token#*=}
      [[ $n =~ ^[0-9]+$ ]] || n=${!n}
      pattern=${pattern//%N%/$n}
      # None failed: then the line must not be there at all.
      [ "$n" = 0 ] && quant=0
    fi
    names+=("$token"); patterns+=("$pattern"); quants+=("$quant"); counts+=(0)
  done
  # The progress bar redraws itself with carriage returns.
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    matched=""
    for i in "${!patterns[@]}"; do
      if [[ $line =~ ${patterns[$i]} ]]; then counts[$i]=$((counts[$i] + 1)); matched=1; break; fi
    done
    [ -n "$matched" ] || fail "unexpected line in $file: '$line'"
  done < <(tr '\r' '\n' <"$file")
  for i in "${!patterns[@]}"; do
    count=${counts[$i]}
    case ${quants[$i]} in
      0) [ "$count" = 0 ] || fail "$file: ${names[$i]} appears $count times, wanted none" ;;
      1) [ "$count" = 1 ] || fail "$file: ${names[$i]} appears $count times, wanted once" ;;
      \?) [ "$count" -le 1 ] || fail "$file: ${names[$i]} appears $count times, wanted at most once" ;;
    esac
  done
}

# check_status WHAT RC SECONDS LIMIT WANTED, after a run whose stderr is in
# stderr.txt: a sanitizer report, a hang or a crash comes before all else.
check_status() {
  grep -qE "$SANITIZER" stderr.txt && fail "sanitizer report in stderr.txt"
  [ "$3" -ge "$4" ] && fail "$1: no end within $4 s (a hang)"
  [ "$2" -ge 128 ] && fail "$1: ended by signal $(($2 - 128)) (a crash)"
  [ "$2" = "$5" ] || fail "$1: status $2, wanted $5"
}

# scene_tool_failures: how many of the (damaged) scene files the scene
# inspector, reading each the way the show's start-up does, finds incomplete.
# It must survive every one of them as well.
scene_tool_failures() {
  local s rc failures=0
  for s in $SCENES; do
    timeout -k 5 "$T_SHORT" "$SCENE_TOOL" "$s" >tool_out.txt 2>tool_err.txt
    rc=$?
    [ "$rc" -ge 124 ] && fail "ostravelle-scene $s: status $rc (a crash or a hang)"
    [ "$rc" -le 1 ] || fail "ostravelle-scene $s: status $rc"
    if [ "$rc" = 1 ]; then check_stderr tool_err.txt scenetool; failures=$((failures + 1))
    else check_stderr tool_err.txt; fi
  done
  echo "$failures"
}

# Distinct pictures the run's log names as failed.
logged_picture_failures() { sed -n "s/.*TXGL: failed to load '\(.*\)'.*/\1/p" LogFile.txt | sort -u | wc -l; }

# run_frames OPTIONS...: how many frames an offline run with these --fps,
# --start-at and --stop-at draws, as the program's own split plan names them
# (one segment: the whole run; a plan wants a seed and a whole data set).
run_frames() {
  local plan first last
  plan=$("$PROGRAM" "$@" --seed 1 --data "$DATA" --capture "$ROOT/frames" --segments 1 --plan 2>/dev/null)
  rm -rf "$ROOT/frames.pieces"
  read -r first last < <(sed -n 's/^segment 0 frames \([0-9]*\)-\([0-9]*\) .*/\1 \2/p' <<<"$plan")
  [ -n "$last" ] || return 1
  echo $((last - first + 1))
}

option_value() { # option_value NAME DEFAULT OPTIONS...
  local name=$1 default=$2
  shift 2
  while [ $# -gt 0 ]; do
    [ "$1" = "$name" ] && { echo "$2"; return; }
    shift
  done
  echo "$default"
}

# --- runners: how a row runs the program --------------------------------------

# offline: an offline run through timeout; a whole show (no --stop-at) must
# run to the show's own end; a video must hold the frames and no sound.
offline() {
  local fps frames="" whole="" limit=$T_SHORT start rc
  fps=$(option_value --fps 60 $OPTIONS)
  case " $OPTIONS " in
    *" --stop-at "*)
      frames=$(run_frames --fps "$fps" --stop-at "$(option_value --stop-at 0 $OPTIONS)") || fail "no frame count" ;;
    *" --timedemo "* | *" --capture "*)
      frames=$(run_frames --fps "$fps") || fail "no frame count"
      whole=1 limit=$T_WHOLE ;;
  esac
  start=$SECONDS
  timeout -k 10 "$limit" env $ENV "$PROGRAM" $OPTIONS >stdout.txt 2>stderr.txt
  rc=$?
  check_status "$ROW" "$rc" $((SECONDS - start)) "$limit" "$STATUS"
  [ "$rc" = 0 ] || return 0
  case " $OPTIONS " in
    *" --timedemo "*)
      grep -q "^timedemo frames=$frames " stdout.txt || fail "wanted $frames frames: $(head -1 stdout.txt)"
      # A whole show names every scene it showed; a short run only its first.
      if [ -n "$whole" ]; then
        for s in $SHOWN_SCENES; do grep -q "^scene $s " stdout.txt || fail "scene $s was not shown"; done
      fi ;;
    *" --capture "*.mp4" "*)
      local video streams count
      video=$(option_value --capture - $OPTIONS)
      streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$video" | sort | tr '\n' ' ')
      [ "$streams" = "video " ] || fail "$video: streams '$streams', wanted a video without sound"
      count=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$video")
      [ "$count" = "$frames" ] || fail "$video: $count frames, wanted $frames" ;;
  esac
}

# Live runs under Xvfb, through timeout; PID is the program itself (signals
# go to it), TPID the timeout around it. Screenshots of rows whose show folder
# cannot take them go to this folder's own user data folder.
live_launch() {
  export XDG_DATA_HOME=$PWD/user
  timeout -k 5 "$T_LIVE" env $ENV "$PROGRAM" $OPTIONS >stdout.txt 2>stderr.txt &
  TPID=$!
  live_attach
}
live_attach() {
  local i
  PID=""
  for i in $(seq 1 50); do
    PID=$(pgrep -P "$TPID") && break
    sleep 0.1
  done
  [ -n "$PID" ] || fail "the program did not start"
}

# The program has gone while the row still wanted it: say how it ended.
ended_early() {
  wait "$TPID"
  local rc=$?
  [ "$rc" -ge 128 ] && fail "the show ended early, by signal $((rc - 128)) (a crash)"
  fail "the show ended early with status $rc"
}

# wait_show_window [OLD]: the show's window other than OLD, focused, in WID.
wait_show_window() {
  local i
  for i in $(seq 1 600); do
    WID=$(gl_window)
    [ -n "$WID" ] && [ "$WID" != "${1:-}" ] && break
    kill -0 "$PID" 2>/dev/null || ended_early
    watch_box
    sleep 0.1
  done
  [ -n "$WID" ] && [ "$WID" != "${1:-}" ] || fail "no show window"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

# Message boxes captioned WATCH_BOX are counted and clicked away whenever a
# row waits for something.
WATCH_BOX=""
BOXES=0
watch_box() {
  if [ -n "$WATCH_BOX" ] && message_box_shown "$WATCH_BOX"; then
    BOXES=$((BOXES + 1))
    dismiss_message_box "$WATCH_BOX"
    [ -n "${WID:-}" ] && xdotool windowfocus "$WID" 2>/dev/null
  fi
}

shot_count() { ls "$1"/shot_*.tga 2>/dev/null | wc -l; }
# take_shot DIR N: taps S until DIR holds N screenshots; taps while the show
# still loads are not seen, so the shot also proves the show reached its loop.
take_shot() {
  local i
  for i in $(seq 1 240); do
    [ "$(shot_count "$1")" -ge "$2" ] && return 0
    kill -0 "$PID" 2>/dev/null || ended_early
    watch_box
    xdotool keydown --delay 0 s keyup --delay 0 s
    sleep 0.5
  done
  fail "no screenshot $2 in $1"
}

live_end() { # live_end HOW: TERM or Escape; then checks the status
  local start=$SECONDS
  if [ "$1" = Escape ]; then escape_until_exit "$TPID" 30; else kill -TERM "$PID"; wait_exit "$TPID" 30; fi
  [ "$RC" = 124 ] && fail "$ROW: did not end on $1 (a hang)"
  check_status "$ROW" "$RC" $((SECONDS - start)) 30 "$STATUS"
}

# The show plays on the silent clock: two screenshots 1.5 s apart differ
# (a stuck clock keeps the opening fade black). The first one of a run holds
# the frame before the first S was seen, which may be a loading frame.
live_clock() {
  live_launch
  wait_show_window
  take_shot data/shots 1
  take_shot data/shots 2
  sleep 1.5
  take_shot data/shots 3
  cmp -s data/shots/shot_001.tga data/shots/shot_002.tga && fail "the picture stood still: the clock does not run"
  live_end TERM
}

# The show's folder cannot take screenshots: S still saves one, in the user's
# data folder, and the file in the way stays as it was.
live_shots() {
  live_launch
  wait_show_window
  take_shot user/ostravelle/shots 1
  [ "$(cat data/shots)" = "not a folder" ] || fail "data/shots changed"
  live_end Escape
}

# The log cannot be created: one "Logging Error" box for the whole run, also
# when two full-screen toggles start the show twice more.
live_logbox() {
  WATCH_BOX="Logging Error"
  live_launch
  wait_show_window
  take_shot data/shots 1
  local toggle
  for toggle in 2 3; do
    kill -USR1 "$PID"
    wait_show_window "$WID"
    take_shot data/shots "$toggle"
  done
  watch_box
  [ "$BOXES" = 1 ] || fail "$BOXES \"Logging Error\" boxes, wanted one for the whole run"
  [ -d LogFile.txt ] && [ -z "$(ls -A LogFile.txt)" ] || fail "the folder LogFile.txt changed"
  live_end TERM
}

# As an unprivileged user, with a show and a current folder it can read but
# not write (as for an installed show): one "Logging Error" box over a start
# and a toggle, screenshots in the user's data folder.
live_unprivileged() {
  local nobody=65534 f
  mkdir -p show/data user
  cp "$PROGRAM" show/ostravelle
  for f in "$DATA"/*; do [ -f "$f" ] && cp "$f" show/data/; done
  chmod -R a+rX,go-w show
  chown "$nobody:$nobody" user
  # X access for that user: a copy of this display's cookie.
  xauth -f "${XAUTHORITY:-$HOME/.Xauthority}" extract - "$DISPLAY" | xauth -f user/xauth merge - 2>/dev/null
  chown "$nobody" user/xauth
  WATCH_BOX="Logging Error"
  (cd show && exec timeout -k 5 "$T_LIVE" setpriv --reuid="$nobody" --regid="$nobody" --clear-groups \
    env HOME="$PWD/../user" XDG_DATA_HOME="$PWD/../user/share" XAUTHORITY="$PWD/../user/xauth" \
    ./ostravelle $OPTIONS) >stdout.txt 2>stderr.txt &
  TPID=$!
  live_attach
  wait_show_window
  take_shot user/share/ostravelle/shots 1
  kill -USR1 "$PID"
  wait_show_window "$WID"
  take_shot user/share/ostravelle/shots 2
  watch_box
  [ "$BOXES" = 1 ] || fail "$BOXES \"Logging Error\" boxes, wanted one for the whole run"
  [ -e show/data/shots ] && fail "a screenshot folder appeared in the read-only show"
  [ -e show/LogFile.txt ] && fail "a log appeared in the read-only folder"
  live_end TERM
}

# The soundtrack ends partway through while the show plays (its data cut off
# before the start, or the file cut short while it plays): the show plays on
# to the end of its timeline on the music clock, the log says once where the
# music ended. A dummy device makes the sound really stream from the file.
MUSIC_END='cannot be read on after'
# cut_music PERCENT: a copy of the soundtrack that keeps PERCENT of its bytes.
cut_music() {
  local size
  size=$(stat -c %s "$DATA/vigildnb.mp3")
  rm -f data/vigildnb.mp3
  head -c $((size * $1 / 100)) "$DATA/vigildnb.mp3" >data/vigildnb.mp3
}
# The second at which the log says the music ended; waits up to 60 s for it.
music_end_second() {
  local i
  for i in $(seq 1 600); do
    grep -q "$MUSIC_END" LogFile.txt 2>/dev/null && break
    kill -0 "$PID" 2>/dev/null || ended_early
    sleep 0.1
  done
  [ "$(grep -c "$MUSIC_END" LogFile.txt)" = 1 ] || fail "wanted one '$MUSIC_END' line in the log"
  sed -n "s/.*$MUSIC_END \([0-9]*\)\.[0-9]* s: the music ends there\$/\1/p" LogFile.txt
}
# live_music_end FROM TO [CUT_PERCENT]: the music must end between FROM and
# TO seconds; with CUT_PERCENT the file is cut to that much once the show
# plays. The clock then still runs (two screenshots 1.5 s apart differ).
live_music_end() {
  local second
  live_launch
  wait_show_window
  take_shot data/shots 1
  [ $# -gt 2 ] && cut_music_in_place "$3"
  second=$(music_end_second)
  [ -n "$second" ] && [ "$second" -ge "$1" ] && [ "$second" -le "$2" ] ||
    fail "the music ended at '$second' s, wanted $1..$2"
  take_shot data/shots 2
  sleep 1.5
  take_shot data/shots 3
  cmp -s data/shots/shot_002.tga data/shots/shot_003.tga && fail "the picture stood still after the music ended"
  live_end TERM
}
cut_music_in_place() { truncate -s $(($(stat -c %s data/vigildnb.mp3) * $1 / 100)) data/vigildnb.mp3; }
# The cut copy ends at 40 % of 236.5 s (in the vigil scene), the file cut
# while playing at 45 % (in the a scene): scenes that move all the time.
# A soundtrack that is short from the start says so at open, with where it
# ends; then the music simply ends there (no read fails) and the clock runs on.
MUSIC_SHORT="before the show's end at 233 s: the show goes on silently after it"
live_music_cut_before() {
  local second
  live_launch
  wait_show_window
  take_shot data/shots 1
  [ "$(grep -c "$MUSIC_SHORT" LogFile.txt)" = 1 ] || fail "wanted one '$MUSIC_SHORT' line in the log"
  second=$(sed -n "s/.* ends at \([0-9]*\)\.[0-9]* s, $MUSIC_SHORT\$/\1/p" LogFile.txt)
  [ -n "$second" ] && [ "$second" -ge 93 ] && [ "$second" -le 96 ] ||
    fail "the music ends at '$second' s, wanted 93..96"
  # Past the end of the music (the show started at 92 s).
  sleep 5
  grep -q "$MUSIC_END" LogFile.txt && fail "'$MUSIC_END' logged for a file that was read to its end"
  take_shot data/shots 2
  sleep 1.5
  take_shot data/shots 3
  cmp -s data/shots/shot_002.tga data/shots/shot_003.tga && fail "the picture stood still after the music ended"
  live_end TERM
}
live_music_cut_playing() { live_music_end 105 108 45; }

# --- the matrix -------------------------------------------------------------------

# Reference: the whole set, loaded once with the log on. Its log says which
# pictures the show loads: the fixed ones and the textures the scenes name.
BASE=$ROOT/reference
mkdir "$BASE" "$BASE/data"
for f in "$DATA"/*; do [ -f "$f" ] && ln -s "$f" "$BASE/data/"; done
(
  cd "$BASE" || exit 1
  start=$SECONDS
  timeout -k 10 "$T_SHORT" "$PROGRAM" --timedemo --size 64x64 --stop-at 0 --log >stdout.txt 2>stderr.txt
  check_status reference $? $((SECONDS - start)) "$T_SHORT" 0
  check_stderr stderr.txt
) || { echo "the untouched show does not play cleanly; kept $BASE" >&2; exit 1; }
PICTURES=$(sed -n "s/.*TXGL: try to load 'data\/\(.*\)'.*/\1/p" "$BASE/LogFile.txt" | sort -u | tr '\n' ' ')
[ -n "$PICTURES" ] || { echo "the log of the untouched show names no picture; kept $BASE" >&2; exit 1; }
for f in $PICTURES; do [ -f "$DATA/$f" ] || { echo "the show loads $f, which is not in $DATA" >&2; exit 1; }; done
P=$(echo $PICTURES | wc -w)
rm -rf "$BASE"

WHOLE="--timedemo --size 64x64 --fps 10"
SHORT="--timedemo --size 64x64 --fps 10 --stop-at 3000"
VIDEO="--capture show.mp4 --size 64x64 --fps 10 --stop-at 1000"
LIVE="--mode 640x480 --windowed"

# name | group | preparation | runner | env | status | stderr | options
ROWS=$(cat <<EOF
scenes-missing     |scenes   |damage missing scenes   |offline     |-                 |0|failed=15            |$WHOLE
scenes-empty       |scenes   |damage empty scenes     |offline     |-                 |0|failed=15            |$WHOLE
scenes-cut         |scenes   |damage cut scenes       |offline     |-                 |0|failed=TOOL          |$WHOLE
scenes-random      |scenes   |damage random scenes    |offline     |-                 |0|failed=TOOL          |$WHOLE
scenes-garbled     |scenes   |damage garbled scenes   |offline     |-                 |0|failed=TOOL          |$WHOLE
pictures-missing   |pictures |damage missing pictures |offline     |-                 |0|failed=P             |$WHOLE
pictures-empty     |pictures |damage empty pictures   |offline     |-                 |0|failed=P             |$WHOLE
pictures-cut       |pictures |damage cut pictures     |offline     |-                 |0|failed=P             |$WHOLE --log
pictures-random    |pictures |damage random pictures  |offline     |-                 |0|failed=P             |$WHOLE
pictures-garbled   |pictures |damage garbled pictures |offline     |-                 |0|failed=LOGGED        |$WHOLE --log
music-missing      |music    |damage missing music    |offline     |-                 |0|failed=1             |$SHORT
music-empty        |music    |damage empty music      |offline     |-                 |0|failed=1 refused     |$SHORT
music-random       |music    |damage random music     |offline     |-                 |0|failed=1 refused     |$SHORT --log
video-music-missing|music    |damage missing music    |offline     |-                 |0|failed=1 nosound progress*|$VIDEO
video-music-empty  |music    |damage empty music      |offline     |-                 |0|failed=1 refused nosound progress*|$VIDEO
video-music-random |music    |damage random music     |offline     |-                 |0|failed=1 refused nosound progress*|$VIDEO
live-music-missing |music    |damage missing music    |live_clock  |-                 |0|failed=1 audio?      |$LIVE
live-music-empty   |music    |damage empty music      |live_clock  |-                 |0|failed=1 refused audio?|$LIVE
live-music-random  |music    |damage random music     |live_clock  |-                 |0|failed=1 refused audio?|$LIVE
live-music-cut-partway|music |cut_music 40            |live_music_cut_before|SDL_AUDIODRIVER=dummy|0|audio?|$LIVE --log --start-at 92000
live-music-cut-playing|music |cut_music 100           |live_music_cut_playing|SDL_AUDIODRIVER=dummy|0|audio?|$LIVE --log --start-at 100000
shots-blocked      |writes   |file_at data/shots      |live_shots  |-                 |0|audio?               |$LIVE
log-blocked        |writes   |folder_at LogFile.txt   |live_logbox |-                 |0|audio?               |--mode 1024x768 --windowed --log
unprivileged       |writes   |-                       |live_unprivileged|-            |0|audio?               |--mode 1024x768 --windowed --log
capture-blocked    |surroundings|file_at blocked      |offline     |-                 |1|blocked               |--capture blocked/frames --size 64x64 --stop-at 500
no-ffmpeg          |surroundings|-                    |offline     |PATH=/nonexistent |1|ffmpeg                |$VIDEO
no-display         |surroundings|-                    |offline     |-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR|1|display|$LIVE
no-display-dialog  |surroundings|-                    |offline     |-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR|1|display|
EOF
)

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }

# run_row: in the row's own folder (a subshell: a failed check ends the row).
run_row() {
  cd "$ROW_DIR" || exit 1
  mkdir data
  for f in "$DATA"/*; do [ -f "$f" ] && ln -s "$f" data/; done
  [ "$PREPARE" = - ] || eval "$PREPARE"
  [ "$ENV" = - ] && ENV=""
  case " $EXPECT " in *" failed=TOOL "*) TOOL=$(scene_tool_failures) || exit 1 ;; esac
  $RUNNER
  case " $EXPECT " in *" failed=LOGGED "*)
    LOGGED=$(logged_picture_failures)
    [ "$LOGGED" -ge 1 ] && [ "$LOGGED" -le "$P" ] || fail "the log names $LOGGED failed pictures" ;;
  esac
  local -a tokens
  read -ra tokens <<<"$EXPECT"
  check_stderr stderr.txt "${tokens[@]}"
}

declare -A GROUP_SECONDS=()
FAILED=()
while IFS='|' read -r ROW GROUP PREPARE RUNNER ENV STATUS EXPECT OPTIONS; do
  ROW=$(trim "$ROW"); GROUP=$(trim "$GROUP"); PREPARE=$(trim "$PREPARE"); RUNNER=$(trim "$RUNNER")
  ENV=$(trim "$ENV"); EXPECT=$(trim "$EXPECT")
  [[ $ROW =~ ${FAULT_ROWS:-.} ]] || continue
  ROW_DIR=$ROOT/$ROW
  start=$SECONDS
  for attempt in 1 2; do
    rm -rf "$ROW_DIR"
    mkdir "$ROW_DIR" && chmod 755 "$ROW_DIR"
    (run_row) >"$ROW_DIR/check.txt" 2>&1 </dev/null
    rc=$?
    # LeakSanitizer's own tracer can fail to stop the process's threads on a
    # loaded machine ("Tracer caught signal", "LeakSanitizer has encountered
    # a fatal error"): a failure of the tool, not a finding, so the row runs
    # once more. A leak report or any other failure counts at once.
    [ "$rc" != 0 ] && [ "$attempt" = 1 ] &&
      grep -q 'LeakSanitizer has encountered a fatal error' "$ROW_DIR/stderr.txt" 2>/dev/null &&
      ! grep -q 'detected memory leaks' "$ROW_DIR/stderr.txt" 2>/dev/null || break
    echo "again $ROW: LeakSanitizer's tracer failed, not the program" >&2
  done
  took=$((SECONDS - start))
  GROUP_SECONDS[$GROUP]=$(( ${GROUP_SECONDS[$GROUP]:-0} + took ))
  if [ "$rc" = 0 ]; then
    echo "ok    $ROW (${took} s)"
    rm -rf "$ROW_DIR"
  else
    FAILED+=("$ROW")
    {
      echo "FAIL  $ROW (${took} s, FAULT_SEED=$SEED): $PROGRAM $OPTIONS"
      sed 's/^/      /' "$ROW_DIR/check.txt"
      echo "      stderr:"
      tr '\r' '\n' <"$ROW_DIR/stderr.txt" 2>/dev/null | grep -v '^$' | tail -n 20 | sed 's/^/        /'
      echo "      kept: $ROW_DIR"
    } >&2
  fi
done <<<"$ROWS"

for g in scenes pictures music writes surroundings; do echo "group $g: ${GROUP_SECONDS[$g]:-0} s"; done
if [ ${#FAILED[@]} -gt 0 ]; then
  echo "failed rows: ${FAILED[*]} (folders in $ROOT)" >&2
  exit 1
fi
rm -rf "$ROOT"
exit 0
