#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line of the whole program: --help and --version answer on
# standard output with status 0; every bad option or value gives one error
# line and "Try 'ostravelle --help'" on standard error (nothing more) and
# status 2, before anything opens.
set -u
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/shell_helpers.bash"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT; cd "$WORK"
# Nothing here may open a window: without a display any attempt would fail.
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy

"$PROGRAM" --help >out.txt 2>err.txt; RC=$?
[ "$RC" = 0 ] || fail "--help: status $RC"
grep -q "^usage: ostravelle" out.txt || fail "--help: no usage"
grep -q -- "--stop-at MS" out.txt || fail "--help: options missing"
[ ! -s err.txt ] || fail "--help wrote to stderr"

"$PROGRAM" --version >out.txt 2>err.txt; RC=$?
[ "$RC" = 0 ] || fail "--version: status $RC"
grep -qE "^ostravelle [0-9]+\.[0-9]+\.[0-9]+$" out.txt || fail "--version: $(cat out.txt)"

while IFS='|' read -r args expected; do
  # shellcheck disable=SC2086
  "$PROGRAM" $args >out.txt 2>err.txt; RC=$?
  [ "$RC" = 2 ] || fail "'$args': status $RC"
  [ ! -s out.txt ] || fail "'$args': wrote to stdout"
  head -1 err.txt | grep -q "^ostravelle: .*$expected" || fail "'$args': first line '$(head -1 err.txt)'"
  [ "$(sed -n '2,$p' err.txt)" = "Try 'ostravelle --help'" ] || fail "'$args': not one pointer to --help after the error: $(cat err.txt)"
  [ ! -e LogFile.txt ] || fail "'$args': the demo started"
done <<'CASES'
--nonsense|unknown option '--nonsense'
--mode 1280x1024|full screen comes in 640x480, 800x600 and 1024x768 only; --mode desktop
--mode desktop --windowed|--mode desktop is full screen
--timedemo --audio-offset 10|--audio-offset is for the live show
--mode|--mode needs a value
--windowed --fullscreen --log|exclude each other
--timedemo --fps 0|bad frame rate '0'
--timedemo --stop-at soon|bad time 'soon'
--capture out --timedemo|exclude each other
--fps 30|--fps needs --capture or --timedemo
CASES
exit 0
