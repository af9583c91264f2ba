#!/bin/bash
# SPDX-License-Identifier: MIT
# The Debian package as a packager, a desktop and a user meet it. lintian
# finds no error and no warning; the desktop entry and the AppStream metadata
# validate and name each other; the programs are built hardened. Installed
# with dpkg into a root of its own, the show is played as root and as an
# unprivileged user: offline runs write only what they were asked for, the
# window is known to the desktop as "ostravelle" with a large icon, S saves
# into the user's data folder, never into the installed tree; removed, the
# package leaves no file behind.
PROGRAM=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
HERE=$(dirname "$(realpath "$0")")
source "$HERE/shell_helpers.bash"
ensure_xvfb "$@"
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/bus}
export LC_ALL=C
APP_ID=invalid.ostravelle.ostravelle
NOBODY=65534

WORK=$(mktemp -d /tmp/ostravelle-package-XXXXXX)
chmod 755 "$WORK"  # the unprivileged user reaches the installed root through it
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || fail "cannot enter $WORK"

(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/pkg") >cpack.log 2>&1 || fail "cpack: $(tail -5 cpack.log)"
DEB=$(ls "$WORK"/pkg/ostravelle_*.deb) || fail "no package made"

# --- lintian: infos may stay, errors and warnings may not ---------------------
lintian --display-info --fail-on error,warning "$DEB" >lintian.txt 2>&1
LINTIAN_RC=$?
grep -v '^running with root privileges' lintian.txt
[ "$LINTIAN_RC" = 0 ] && ! grep -qE '^[EW]: ' lintian.txt || fail "lintian (status $LINTIAN_RC): $(cat lintian.txt)"

# --- what a desktop reads -----------------------------------------------------
dpkg-deb -x "$DEB" x || fail "dpkg-deb -x failed"
DESKTOP=x/usr/share/applications/$APP_ID.desktop
METAINFO=x/usr/share/metainfo/$APP_ID.metainfo.xml
desktop-file-validate "$DESKTOP" || fail "the desktop entry does not validate"
grep -qx 'StartupWMClass=ostravelle' "$DESKTOP" || fail "the desktop entry does not name the window class"
appstreamcli validate --no-net "$METAINFO" >appstream.txt 2>&1 || fail "appstreamcli: $(cat appstream.txt)"
cat appstream.txt
! grep -qE '^[EW]: ' appstream.txt || fail "appstreamcli: $(cat appstream.txt)"
for want in "<id>$APP_ID</id>" "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" \
            '<content_rating type="oars-1.1"' '<project_license>MIT</project_license>' '<description>' \
            '<icon type="stock">ostravelle</icon>'; do
    grep -qF "$want" "$METAINFO" || fail "the metadata lacks $want"
done
# Every icon the entry's Icon= can find: PNGs of their folder's size.
for size in 16 24 32 48 64 128 256; do
    png=x/usr/share/icons/hicolor/${size}x${size}/apps/ostravelle.png
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" 2>/dev/null | tr -s ' ')" = " $size $size" ] \
        || fail "no ${size}x${size} PNG icon"
done
grep -q '<svg ' x/usr/share/icons/hicolor/scalable/apps/ostravelle.svg || fail "no scalable icon"

# --- hardened as Debian builds: PIE, full RELRO (-z now), stack protector,
# checked string functions, and no compiler notes left --------------------------
for program in ostravelle ostravelle-scene; do
    bin=x/usr/bin/$program
    readelf -h "$bin" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
    readelf -lW "$bin" | grep -q GNU_RELRO || fail "$program has no RELRO segment"
    readelf -d "$bin" | grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' || fail "$program is not linked with -z now"
    readelf -SW "$bin" | grep -q ' \.comment ' && fail "$program keeps a .comment section"
    symbols=$(readelf --dyn-syms -W "$bin")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    grep -qE '__[a-z]+_chk(@| )' <<<"$symbols" || fail "$program uses no checked (fortified) functions"
done

# --- installed, played, removed -----------------------------------------------
R=$WORK/root
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/lib/dpkg/triggers"
touch "$R/var/lib/dpkg/status" "$R/var/lib/dpkg/available"
# The libraries come from this machine, not from the root's own (empty) list.
dpkg --root="$R" --force-depends -i "$DEB" >dpkg.log 2>&1 || fail "dpkg -i: $(cat dpkg.log)"
INSTALLED=$(cd "$R" && find . -path ./var -prune -o -print | sort)
touch "$WORK/marker"
sleep 1

# as USER DIR COMMAND...: runs in DIR with HOME=DIR/home, as root without
# XDG_DATA_HOME, or as nobody with XDG_DATA_HOME=DIR/home/xdg.
as() {
    local user=$1 dir=$2
    shift 2
    if [ "$user" = root ]; then
        (cd "$dir" && env -u XDG_DATA_HOME HOME="$dir/home" XAUTHORITY="$dir/xauth" "$@")
    else
        (cd "$dir" && setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups \
            env HOME="$dir/home" XDG_DATA_HOME="$dir/home/xdg" XAUTHORITY="$dir/xauth" "$@")
    fi
}
# A folder of the user's own, with a copy of the display's cookie.
user_dir() {
    local dir=$WORK/$1
    mkdir -p "$dir/home"
    xauth -f "${XAUTHORITY:-$HOME/.Xauthority}" extract - "$DISPLAY" | xauth -f "$dir/xauth" merge - 2>/dev/null
    [ "$2" = root ] || chown -R $NOBODY:$NOBODY "$dir"
    echo "$dir"
}
# Files below DIR, but the xauth cookie.
files_in() { (cd "$1" && find . -mindepth 1 ! -name xauth | sort); }

# live USER DIR SHOTS: plays the installed show in a window, checks that the
# desktop knows it, presses S until a screenshot is in DIR/SHOTS, ends it
# with Escape.
live() {
    local user=$1 dir=$2 shots=$2/$3 i
    as "$user" "$dir" timeout -k 5 300 "$R/usr/bin/ostravelle" --mode 640x480 --windowed >"$dir.out" 2>"$dir.err" &
    TPID=$!
    for i in $(seq 1 600); do
        WID=$(gl_window)
        [ -n "$WID" ] && break
        kill -0 "$TPID" 2>/dev/null || fail "$user: the show ended early: $(cat "$dir.err")"
        sleep 0.1
    done
    [ -n "$WID" ] || fail "$user: no show window"
    # WM_CLASS is instance and class; both name the program for docks.
    [ "$(xprop -id "$WID" WM_CLASS)" = 'WM_CLASS(STRING) = "ostravelle", "ostravelle"' ] \
        || fail "$user: window class $(xprop -id "$WID" WM_CLASS)"
    # xprop draws the icon and heads it "Icon (W x H):".
    local icon
    icon=$(xprop -id "$WID" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x [0-9]+\)' | head -n 1)
    [ -n "$icon" ] && [ "$(grep -oE '[0-9]+' <<<"$icon" | head -n 1)" -ge 64 ] || fail "$user: window icon '$icon'"
    xdotool windowfocus --sync "$WID" 2>/dev/null || true
    for i in $(seq 1 240); do
        ls "$shots"/shot_000.tga >/dev/null 2>&1 && break
        kill -0 "$TPID" 2>/dev/null || fail "$user: the show ended early: $(cat "$dir.err")"
        xdotool keydown --delay 0 s keyup --delay 0 s
        sleep 0.5
    done
    [ "$(stat -c %s "$shots/shot_000.tga" 2>/dev/null)" = $((18 + 640 * 480 * 3)) ] \
        || fail "$user: no screenshot in $shots: $(cat "$dir.err")"
    escape_until_exit "$TPID" 30
    [ "$RC" = 0 ] || fail "$user: status $RC after Escape: $(cat "$dir.err")"
}

# As root, with no data/ here: offline runs make only what they were asked
# for (nothing for a timedemo); the window's screenshots go to root's own
# data folder.
ROOT_DIR=$(user_dir as-root root)
as root "$ROOT_DIR" "$R/usr/bin/ostravelle" --timedemo --stop-at 500 >timedemo.out 2>timedemo.err \
    || fail "timedemo: $(cat timedemo.err)"
grep -q '^timedemo frames=31 ' timedemo.out || fail "timedemo: $(cat timedemo.out)"
[ -z "$(files_in "$ROOT_DIR" | grep -v '^./home$')" ] || fail "the timedemo wrote: $(files_in "$ROOT_DIR")"
as root "$ROOT_DIR" "$R/usr/bin/ostravelle" --capture frames --size 64x64 --fps 10 --stop-at 300 \
    >capture.out 2>capture.err || fail "capture: $(cat capture.err)"
[ "$(files_in "$ROOT_DIR" | grep -v '^./home$')" = "./frames$(printf '\n./frames/frame_00000%s.tga' 0 1 2 3)" ] \
    || fail "the capture wrote: $(files_in "$ROOT_DIR")"
rm -r "$ROOT_DIR/frames"
live root "$ROOT_DIR" home/.local/share/ostravelle/shots
# As a user with XDG_DATA_HOME set, where it says.
USER_DIR=$(user_dir as-user nobody)
live nobody "$USER_DIR" home/xdg/ostravelle/shots

# Nothing in the installed tree changed or appeared.
[ "$(cd "$R" && find . -path ./var -prune -o -print | sort)" = "$INSTALLED" ] \
    || fail "the installed tree changed: $(diff <(echo "$INSTALLED") <(cd "$R" && find . -path ./var -prune -o -print | sort))"
[ -z "$(cd "$R" && find . -path ./var -prune -o -newer "$WORK/marker" -print)" ] \
    || fail "files in the installed tree changed: $(cd "$R" && find . -path ./var -prune -o -newer "$WORK/marker" -print)"

dpkg --root="$R" -r ostravelle >>dpkg.log 2>&1 || fail "dpkg -r: $(cat dpkg.log)"
LEFT=$(cd "$R" && find . -mindepth 1 -path ./var -prune -o -print)
[ -z "$LEFT" ] || fail "left behind after removal: $LEFT"
echo "ok"
