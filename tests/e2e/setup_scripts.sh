#!/bin/bash
# SPDX-License-Identifier: MIT
# The set-up scripts stay quiet and clear: scripts/install-deps.sh as root,
# through sudo and with neither (apt-get and sudo are stand-ins that record
# how they were called, so nothing is really installed), and ./run, whose
# standard output holds only the program's lines.
source "$(dirname "$0")/show_common.inc"
SOURCE=$(readlink -f "$(dirname "$0")/../..")
WORK=$(readlink -f "$(mktemp -d /tmp/ostravelle-setup-XXXXXX)")
trap 'rm -rf "$WORK"' EXIT
chmod 1777 "$WORK"  # the unprivileged runs write their calls and logs here
cp "$SOURCE/scripts/install-deps.sh" "$WORK/install-deps.sh"
MISSING=ostravelle-e2e-not-a-package

# A PATH with only what the script needs, so that the machine's own sudo
# (where there is one) never answers. Stand-ins write their calls to
# $WORK/calls; apt-get prints a screenful, like the real one.
mkdir "$WORK/bin" "$WORK/bin-sudo" "$WORK/bin-nosudo"
for tool in dpkg-query awk id mktemp cat rm env true; do
    ln -s "$(type -P "$tool")" "$WORK/bin/$tool"
done
cat >"$WORK/bin/apt-get" <<EOF
#!/bin/bash
echo "apt-get \$* DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset}" >>"$WORK/calls"
for ((i = 1; i <= 300; ++i)); do echo "Unpacking something \$i ..."; done
[[ " \$* " != *" install "* ]] || [ ! -e "$WORK/apt-fails" ] || { echo "E: Unable to locate package $MISSING"; exit 100; }
EOF
# sudo resets the environment, as its default policy does.
cat >"$WORK/bin-sudo/sudo" <<EOF
#!/bin/bash
echo "sudo \$*" >>"$WORK/calls"
while [ "\${1#-}" != "\$1" ]; do shift; done
[ \$# -eq 0 ] || exec /usr/bin/env -i PATH="\$PATH" "\$@"
EOF
cat >"$WORK/bin-nosudo/sudo" <<EOF
#!/bin/bash
echo "sudo \$*" >>"$WORK/calls"
echo "sudo: a password is required" >&2
exit 1
EOF
chmod 755 "$WORK/bin/apt-get" "$WORK/bin-sudo/sudo" "$WORK/bin-nosudo/sudo"
export LC_ALL=C

# deps AS SUDO_DIR [ARGS...]: runs the copied script as root or as nobody
# with sudo from SUDO_DIR (empty: none), no standard input; sets RC, OUT,
# ERR and CALLS.
deps() {
    local as=$1 sudo_dir=$2
    shift 2
    local path="$WORK/bin${sudo_dir:+:$WORK/$sudo_dir}"
    local run=(env -i PATH="$path" HOME=/nonexistent CI=true TMPDIR="$WORK")
    [ "$as" = root ] || run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
    rm -f "$WORK/calls"
    RC=0
    "${run[@]}" /bin/bash "$WORK/install-deps.sh" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || RC=$?
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
    CALLS=$(cat "$WORK/calls" 2>/dev/null || true)
}

# Nothing missing: silent, and apt-get is never called.
deps root ""
[ "$RC" = 0 ] && [ -z "$OUT$ERR$CALLS" ] || fail "all there: rc=$RC out=$OUT err=$ERR calls=$CALLS"

# One missing, as root and through sudo: two lines on stderr, nothing on
# stdout; the lists refreshed, then only the missing package installed without
# upgrades, non-interactively also behind sudo's reset environment.
for as in root nobody; do
    deps "$as" bin-sudo "$MISSING"
    [ "$RC" = 0 ] || fail "$as: status $RC: $ERR"
    [ -z "$OUT" ] || fail "$as: stdout: $OUT"
    [ "$ERR" = "install-deps: installing $MISSING
install-deps: done" ] || fail "$as: stderr: $ERR"
    APT=$(grep '^apt-get' <<<"$CALLS")
    [ "$APT" = "apt-get -y -o DPkg::Lock::Timeout=300 update DEBIAN_FRONTEND=noninteractive
apt-get -y -o DPkg::Lock::Timeout=300 install --no-upgrade $MISSING DEBIAN_FRONTEND=noninteractive" ] \
        || fail "$as: apt-get calls: $APT"
    if [ "$as" = root ]; then
        ! grep -q '^sudo' <<<"$CALLS" || fail "root used sudo"
    else
        grep -q "^sudo env DEBIAN_FRONTEND=noninteractive apt-get .* install " <<<"$CALLS" \
            || fail "not installed through sudo: $CALLS"
    fi
done
[ -z "$(ls "$WORK"/*.log 2>/dev/null)" ] || fail "a log is left after a good install"

# A failed install shows apt-get's output, says where the log is, status 1.
touch "$WORK/apt-fails"
deps root "" "$MISSING"
[ "$RC" = 1 ] || fail "failed install: status $RC"
grep -q "^E: Unable to locate package $MISSING$" <<<"$ERR" || fail "failed install hides apt-get's error: $ERR"
LOG=$(tail -1 <<<"$ERR" | grep -oE "$WORK/[^ ]+\.log") || fail "no log named: $(tail -1 <<<"$ERR")"
grep -q "Unpacking something 300" "$LOG" || fail "the log lacks apt-get's output"
rm -f "$WORK/apt-fails" "$LOG"

# Neither root nor sudo (none at all, or one that wants a password nobody
# can type): the one command to run as root, status 1, nothing tried.
for sudo_dir in "" bin-nosudo; do
    deps nobody "$sudo_dir" "$MISSING"
    [ "$RC" = 1 ] || fail "no root (${sudo_dir:-no sudo}): status $RC"
    grep -qx "  apt-get install $MISSING" <<<"$ERR" || fail "no root: the command is not shown: $ERR"
    ! grep -q '^apt-get' <<<"$CALLS" || fail "no root: apt-get was called: $CALLS"
done

# ./run: the build's output stays off stdout. A stand-in cmake talks on
# stdout like the real one; the stand-in program prints its options.
mkdir -p "$WORK/tree/scripts" "$WORK/tree/build" "$WORK/cmake-bin"
cp "$SOURCE/run" "$WORK/tree/run"
cp "$SOURCE/scripts/install-deps.sh" "$WORK/tree/scripts/"
printf '#!/bin/sh\necho "-- Configuring done"\necho "[ 50%%] Building CXX object $*"\n' >"$WORK/cmake-bin/cmake"
printf '#!/bin/sh\necho "program: $*"\n' >"$WORK/tree/build/ostravelle"
chmod 755 "$WORK/cmake-bin/cmake" "$WORK/tree/build/ostravelle"
(cd /tmp && PATH="$WORK/cmake-bin:$PATH" "$WORK/tree/run" --timedemo --stop-at 10 >"$WORK/run.out" 2>"$WORK/run.err") \
    || fail "./run failed: $(cat "$WORK/run.err")"
[ "$(cat "$WORK/run.out")" = "program: --timedemo --stop-at 10" ] || fail "./run stdout: $(cat "$WORK/run.out")"
grep -q "Building CXX object --build build" "$WORK/run.err" || fail "./run hides the build: $(cat "$WORK/run.err")"
echo "ok"
