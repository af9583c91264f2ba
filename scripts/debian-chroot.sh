#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# The Debian source package, built and tested as Debian would: on a clean
# Debian 12 system, not on this machine with everything already installed.
#
#   scripts/debian-chroot.sh [CACHE]     (as root; CACHE: build/debian-chroot)
#
# 1. a minimal Debian 12 chroot from the archive this machine's apt uses
#    (debootstrap --variant=minbase, made once and kept in CACHE/base);
# 2. the source package from the committed tree, HEAD (dpkg-source -b);
# 3. dpkg-buildpackage in a fresh copy of the chroot, as an unprivileged user,
#    with only the Build-Depends installed (apt-get build-dep), the unit and
#    offscreen GL tests run by dh_auto_test;
# 4. lintian on the source and the binary packages: no error, no warning;
# 5. autopkgtest on the built packages in another fresh copy (its chroot
#    server), which installs them with apt as a user would.
# Everything it makes goes to CACHE/out; it prints where. MIRROR overrides the
# archive (default: the first Debian URI in this machine's apt sources).
# TEST_ONLY=1 runs step 5 alone: the packages already in CACHE/out, with the
# tests of the committed tree.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$PWD
CACHE=$(realpath -m "${1:-build/debian-chroot}")
SUITE=bookworm

say() { echo "debian-chroot: $*" >&2; }
die() {
    say "$*"
    exit 1
}
[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot and mounts)"
scripts/install-deps.sh debootstrap autopkgtest lintian dpkg-dev

if [ -z "${MIRROR:-}" ]; then
    MIRROR=$({ grep -rhoE '^(URIs:|deb) +https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null || true; } |
             awk '{ print $2; exit }')
    MIRROR=${MIRROR:-http://deb.debian.org/debian}
fi
MIRROR=${MIRROR%/}
SECURITY=${SECURITY:-${MIRROR%/debian}/debian-security}

mkdir -p "$CACHE"
MOUNTED=()
cleanup() {
    local i
    for ((i = ${#MOUNTED[@]} - 1; i >= 0; i--)); do
        umount -l "${MOUNTED[i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT

# --- 1. the clean system, made once --------------------------------------------
if [ ! -e "$CACHE/base/.complete" ]; then
    say "debootstrap $SUITE from $MIRROR into $CACHE/base"
    rm -rf "$CACHE/base"
    nice debootstrap --variant=minbase "$SUITE" "$CACHE/base" "$MIRROR" >"$CACHE/debootstrap.log" 2>&1 ||
        die "debootstrap failed; see $CACHE/debootstrap.log"
    touch "$CACHE/base/.complete"
fi

# fresh NAME: a copy of the clean system in CACHE/NAME, with the suite's
# updates and security archives, a name server, and /proc, /dev and /sys.
fresh() {
    local root=$CACHE/$1
    rm -rf "$root"
    # One file system: nothing mounted below the base is copied.
    cp -a -x "$CACHE/base" "$root"
    rm -f "$root/.complete"
    cat >"$root/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb $SECURITY $SUITE-security main
EOF
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc" && MOUNTED+=("$root/proc")
    mount --rbind /dev "$root/dev" && MOUNTED+=("$root/dev")
    mount -t sysfs sysfs "$root/sys" && MOUNTED+=("$root/sys")
    chroot "$root" apt-get -q update >"$CACHE/$1-apt.log" 2>&1 || die "apt-get update in $root failed"
}

# --- 2. the source package ---------------------------------------------------------
VERSION=$(dpkg-parsechangelog -S Version)
OUT=$CACHE/out
if [ "${TEST_ONLY:-0}" = 1 ]; then
    ls "$OUT"/ostravelle_"$VERSION"_*.deb >/dev/null 2>&1 || die "TEST_ONLY: no packages in $OUT"
    rm -rf "$OUT/src" "$OUT/autopkgtest" && mkdir -p "$OUT/src"
else
    rm -rf "$OUT" && mkdir -p "$OUT/src"
fi
say "source package ostravelle $VERSION from $(git rev-parse --short HEAD)"
git archive --prefix="ostravelle-$VERSION/" HEAD | tar -xf - -C "$OUT/src"
(cd "$OUT/src" && dpkg-source -b "ostravelle-$VERSION" >"$OUT/dpkg-source.log" 2>&1) ||
    die "dpkg-source -b failed: $(tail -5 "$OUT/dpkg-source.log")"
mv "$OUT/src/ostravelle_$VERSION".* "$OUT/"
rm -rf "$OUT/src"

# --- 3. the build, in a clean chroot --------------------------------------------------
if [ "${TEST_ONLY:-0}" != 1 ]; then
fresh build-root
B=$CACHE/build-root
say "dpkg-buildpackage in $B (log: $OUT/build.log)"
mkdir -p "$B/build"
cp "$OUT/ostravelle_$VERSION".* "$B/build/"
chroot "$B" sh -ec "
    export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
    apt-get -q -y install --no-install-recommends build-essential dpkg-dev
    cd /build && dpkg-source -x ostravelle_$VERSION.dsc src
    apt-get -q -y build-dep --no-install-recommends ./src
    useradd --create-home builder
    chown -R builder: /build
" >"$OUT/build.log" 2>&1 || die "preparing the build failed: $(tail -20 "$OUT/build.log")"
chroot "$B" runuser -u builder -- env LC_ALL=C.UTF-8 HOME=/home/builder DEB_BUILD_OPTIONS="parallel=$(nproc)" \
    sh -c 'cd /build/src && nice dpkg-buildpackage -us -uc' >>"$OUT/build.log" 2>&1 ||
    die "dpkg-buildpackage failed: $(tail -30 "$OUT/build.log")"
# The source as the build made it again, so that the .changes file's
# checksums hold.
cp "$B"/build/*.deb "$B"/build/*.changes "$B"/build/*.buildinfo "$B/build/ostravelle_$VERSION".* "$OUT/"
say "built: $(cd "$OUT" && echo *.deb)"

# --- 4. lintian ------------------------------------------------------------------------
CHANGES=$(ls "$OUT"/ostravelle_"$VERSION"_*.changes)
lintian --display-info --fail-on error,warning "$CHANGES" >"$OUT/lintian.txt" 2>&1 && LINTIAN=0 || LINTIAN=$?
grep -v '^running with root privileges' "$OUT/lintian.txt" >&2 || true
if [ "$LINTIAN" -ne 0 ] || grep -qE '^[EW]: ' "$OUT/lintian.txt"; then
    die "lintian found errors or warnings (status $LINTIAN)"
fi
say "lintian: no error, no warning on the source and binary packages"
fi

# --- 5. autopkgtest on the built packages, on a clean system ---------------------------
fresh test-root
say "autopkgtest in $CACHE/test-root (log: $OUT/autopkgtest.log)"
nice autopkgtest --output-dir "$OUT/autopkgtest" "$OUT"/*.deb "$OUT/ostravelle_$VERSION.dsc" \
    -- chroot "$CACHE/test-root" >"$OUT/autopkgtest.log" 2>&1 && RC=0 || RC=$?
cat "$OUT/autopkgtest/summary" >&2 2>/dev/null || true
[ "$RC" -eq 0 ] || die "autopkgtest failed (status $RC); see $OUT/autopkgtest.log"
say "done: packages, logs and results in $OUT"
