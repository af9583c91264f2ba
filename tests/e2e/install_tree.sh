#!/bin/bash
# SPDX-License-Identifier: MIT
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
    inspects "$root"
}

# inspects ROOT: ROOT/bin/ostravelle-scene finds scenes where the show does:
# the installed ones from any folder, one of a data/ here that holds just
# that scene, one in the --data folder.
inspects() {
    local root=$1 out
    cd "$WORK/elsewhere" || fail "no $WORK/elsewhere"
    mkdir data other
    cp "$root/share/ostravelle/kind.g3d" data/mine.g3d
    cp "$root/share/ostravelle/kind.g3d" other/theirs.g3d
    # data/ here holds neither boxen nor a show: boxen is the installed one.
    for args in "boxen" "mine" "theirs --data other"; do
        out=$("$root/bin/ostravelle-scene" $args 2>&1) || fail "$root: ostravelle-scene $args: $out"
        grep -q "^scene '${args%% *}\.g3d': [1-9][0-9]* objects" <<<"$out" || fail "$root: ostravelle-scene $args: $out"
    done
    cd "$WORK" && rm -rf "$WORK/elsewhere" && mkdir "$WORK/elsewhere"
}

# cmake --install with DESTDIR and a prefix of its own.
PREFIX=/opt/ostravelle-e2e-$$
DESTDIR="$WORK/dest" cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 \
    || fail "cmake --install: $(tail -5 "$WORK/install.log")"
[ ! -e "$PREFIX" ] || fail "installed outside DESTDIR"
ROOT="$WORK/dest$PREFIX"
APP_ID=invalid.ostravelle.ostravelle
SOURCE_DIR=$(realpath "$(dirname "$0")/../..")
for f in bin/ostravelle bin/ostravelle-scene bin/ostravelle-capture-parallel share/applications/$APP_ID.desktop \
         share/metainfo/$APP_ID.metainfo.xml share/icons/hicolor/scalable/apps/ostravelle.svg \
         share/man/man1/ostravelle.1.gz share/man/man1/ostravelle-scene.1.gz \
         share/man/man1/ostravelle-capture-parallel.1.gz \
         share/doc/ostravelle/copyright share/doc/ostravelle/changelog.gz; do
    [ -f "$ROOT/$f" ] || fail "not installed: $f"
done
# The show's files, all of them and nothing else (no screenshots, no stamp).
WANT=$(cd "$BUILD_DIR/data" && find . -maxdepth 1 -type f \( -name '*.g3d' -o -name '*.jpg' -o -name '*.mp3' \) | sort)
HAVE=$(cd "$ROOT/share/ostravelle" && find . | grep -v '^\.$' | sort)
[ "$WANT" = "$HAVE" ] || fail "installed show differs: $(diff <(echo "$WANT") <(echo "$HAVE") | head -5)"

desktop-file-validate "$ROOT/share/applications/$APP_ID.desktop" || fail "desktop entry does not validate"
grep -q '^Icon=ostravelle$' "$ROOT/share/applications/$APP_ID.desktop" || fail "desktop entry names another icon"
# Every size a PNG of the size its folder says, and nothing but them.
for size in 16 24 32 48 64 128 256; do
    png="$ROOT/share/icons/hicolor/${size}x${size}/apps/ostravelle.png"
    [ "$(od -An -tx1 -N8 "$png" | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the ${size} icon is no PNG"
    [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] || fail "the ${size} icon is not ${size}x${size}"
done
[ "$(cd "$ROOT/share/icons/hicolor" && find . -type f | wc -l)" -eq 8 ] || fail "other icons: $(find "$ROOT/share/icons")"
grep -q '<svg ' "$ROOT/share/icons/hicolor/scalable/apps/ostravelle.svg" || fail "the scalable icon is no SVG"
# The manual pages render without warnings and cover every option of their
# program's --help (which fits 79 columns); the show's also the keys, the
# pass-phrase setting, the signal and the exit status.
man_covers() {
    local page=$1 program=$2
    shift 2
    MANWIDTH=100 man --warnings -l "$ROOT/share/man/$page" >"$WORK/man.txt" 2>"$WORK/man.err" \
        || fail "man $page failed: $(cat "$WORK/man.err")"
    [ ! -s "$WORK/man.err" ] || fail "man $page warns: $(cat "$WORK/man.err")"
    local wide
    wide=$("$program" --help | awk 'length($0) > 79')
    [ -z "$wide" ] || fail "$program --help has lines over 79 columns: $wide"
    for option in $("$program" --help | grep -oE '^  --[a-z0-9-]+') "$@"; do
        grep -q -- "$option" "$WORK/man.txt" || fail "$page does not mention $option"
    done
}
man_covers man1/ostravelle.1.gz "$ROOT/bin/ostravelle" Escape OSTRAVELLE_ARCHIVE_PASSPHRASE SIGUSR1 'EXIT STATUS'
man_covers man1/ostravelle-scene.1.gz "$ROOT/bin/ostravelle-scene" OSTRAVELLE_ARCHIVE_PASSPHRASE 'EXIT STATUS'
# Split capture is the script itself, runnable, with a page of its own.
[ -x "$ROOT/bin/ostravelle-capture-parallel" ] && cmp -s "$ROOT/bin/ostravelle-capture-parallel" "$SOURCE_DIR/scripts/capture-parallel.sh" \
    || fail "bin/ostravelle-capture-parallel is not the split-capture script"
MANWIDTH=100 man --warnings -l "$ROOT/share/man/man1/ostravelle-capture-parallel.1.gz" 2>&1 >/dev/null | grep . \
    && fail "the split-capture page warns"
# The release in the AppStream metadata is the change log's first entry.
RELEASE="<release version=\"$(dpkg-parsechangelog -l "$SOURCE_DIR/debian/changelog" -S Version)\" date=\"$(date -u -d "$(dpkg-parsechangelog -l "$SOURCE_DIR/debian/changelog" -S Date)" +%F)\"/>"
grep -qF "$RELEASE" "$ROOT/share/metainfo/$APP_ID.metainfo.xml" || fail "the metadata lacks $RELEASE"
"$ROOT/bin/ostravelle" --version | grep -qx "ostravelle $(dpkg-parsechangelog -l "$SOURCE_DIR/debian/changelog" -S Version)" \
    || fail "the program's version is not the change log's"

plays "$ROOT"
# Moved after installing: it finds the show beside itself wherever it is.
mv "$ROOT" "$WORK/moved"
plays "$WORK/moved"

# The Debian package: the libraries from shlibdeps, ffmpeg and unar
# recommended, and an unpacked copy plays.
(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/pkg") >"$WORK/cpack.log" 2>&1 || fail "cpack: $(tail -5 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/pkg/ostravelle_*.deb) || fail "no package made"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
# EGL: SDL opens it at run time for offline runs, where shlibdeps cannot see it.
for lib in libsdl2-2.0-0 libmpg123-0 libjpeg62-turbo libgl1 libc6 libegl1 libegl-mesa0 libgl1-mesa-dri; do
    echo "$DEPENDS" | grep -q "$lib" || fail "Depends lacks $lib: $DEPENDS"
done
[ "$(dpkg-deb -f "$DEB" Recommends)" = "ffmpeg, unar" ] || fail "Recommends: $(dpkg-deb -f "$DEB" Recommends)"
dpkg-deb -x "$DEB" "$WORK/deb" || fail "dpkg-deb -x failed"
plays "$WORK/deb/usr"
echo "ok"
