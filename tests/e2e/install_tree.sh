#!/bin/bash
# Installed like any Linux program: cmake --install into a DESTDIR under a
# prefix chosen at install time, the same tree moved elsewhere, and the Debian
# package from cpack unpacked with dpkg-deb. Each copy plays its own show in
# full (offline timedemo) started from a folder that has nothing to do with it.
source "$(dirname "$0")/show_common.inc"
PROGRAM=$(readlink -f "$1")
BUILD_DIR=$(readlink -f "$2")
[ -f "$BUILD_DIR/data/vigildnb.mp3" ] || fail "no generated data in $BUILD_DIR/data (build the 'data' target)"
WORK=$(readlink -f "$(mktemp -d /tmp/ostravelle-install-XXXXXX)")
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/elsewhere"
export LC_ALL=C

# plays ROOT: ROOT/bin/ostravelle, started in an unrelated folder, plays the
# whole show from ROOT/share/ostravelle.
plays() {
    local root=$1
    (cd "$WORK/elsewhere" && "$root/bin/ostravelle" --timedemo --stop-at 1000 --log >out.txt 2>err.txt)
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$root: status $rc: $(cat "$WORK/elsewhere/err.txt")"
    grep -qE '^timedemo frames=61 ' "$WORK/elsewhere/out.txt" || fail "$root: $(cat "$WORK/elsewhere/out.txt")"
    [ ! -s "$WORK/elsewhere/err.txt" ] || fail "$root: stderr: $(cat "$WORK/elsewhere/err.txt")"
    grep -q "SOND: try to open '$root/share/ostravelle/vigildnb.mp3'" "$WORK/elsewhere/LogFile.txt" \
        || fail "$root: the soundtrack did not come from its own share folder"
    rm -f "$WORK"/elsewhere/*
}

# cmake --install with DESTDIR and a prefix of its own.
PREFIX=/opt/ostravelle-e2e-$$
DESTDIR="$WORK/dest" cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 \
    || fail "cmake --install: $(tail -5 "$WORK/install.log")"
[ ! -e "$PREFIX" ] || fail "installed outside DESTDIR"
ROOT="$WORK/dest$PREFIX"
for f in bin/ostravelle share/applications/ostravelle.desktop share/icons/hicolor/32x32/apps/ostravelle.png \
         share/man/man6/ostravelle.6.gz; do
    [ -f "$ROOT/$f" ] || fail "not installed: $f"
done
# The show's files, all of them and nothing else (no screenshots, no stamp).
WANT=$(cd "$BUILD_DIR/data" && find . -maxdepth 1 -type f \( -name '*.g3d' -o -name '*.jpg' -o -name '*.mp3' \) | sort)
HAVE=$(cd "$ROOT/share/ostravelle" && find . | grep -v '^\.$' | sort)
[ "$WANT" = "$HAVE" ] || fail "installed show differs: $(diff <(echo "$WANT") <(echo "$HAVE") | head -5)"

desktop-file-validate "$ROOT/share/applications/ostravelle.desktop" || fail "desktop entry does not validate"
grep -q '^Icon=ostravelle$' "$ROOT/share/applications/ostravelle.desktop" || fail "desktop entry names another icon"
# A PNG of the size its folder says.
[ "$(od -An -tx1 -N8 "$ROOT/share/icons/hicolor/32x32/apps/ostravelle.png" | tr -d ' ')" = 89504e470d0a1a0a ] \
    || fail "the icon is no PNG"
[ "$(od -An -tu1 -j16 -N8 "$ROOT/share/icons/hicolor/32x32/apps/ostravelle.png" | tr -s ' ')" = " 0 0 0 32 0 0 0 32" ] \
    || fail "the icon is not 32x32"
# The manual page renders without warnings and covers every option, the
# pass-phrase setting and the exit status.
MANWIDTH=100 man --warnings -l "$ROOT/share/man/man6/ostravelle.6.gz" >"$WORK/man.txt" 2>"$WORK/man.err" \
    || fail "man failed: $(cat "$WORK/man.err")"
[ ! -s "$WORK/man.err" ] || fail "man warns: $(cat "$WORK/man.err")"
for option in $("$PROGRAM" --help | grep -oE '^  --[a-z-]+') OSTRAVELLE_ARCHIVE_PASSPHRASE SIGUSR1 'EXIT STATUS'; do
    grep -q -- "$option" "$WORK/man.txt" || fail "the manual page does not mention $option"
done

plays "$ROOT"
# Moved after installing: it finds the show beside itself wherever it is.
mv "$ROOT" "$WORK/moved"
plays "$WORK/moved"

# The Debian package: the libraries from shlibdeps, ffmpeg and unar
# recommended, and an unpacked copy plays.
(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/pkg") >"$WORK/cpack.log" 2>&1 || fail "cpack: $(tail -5 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/pkg/ostravelle_*.deb) || fail "no package made"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
for lib in libsdl2-2.0-0 libmpg123-0 libjpeg62-turbo libgl1 libc6; do
    echo "$DEPENDS" | grep -q "$lib" || fail "Depends lacks $lib: $DEPENDS"
done
[ "$(dpkg-deb -f "$DEB" Recommends)" = "ffmpeg, unar" ] || fail "Recommends: $(dpkg-deb -f "$DEB" Recommends)"
dpkg-deb -x "$DEB" "$WORK/deb" || fail "dpkg-deb -x failed"
plays "$WORK/deb/usr"
echo "ok"
