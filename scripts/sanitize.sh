#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (the default compiler, gcc in CI), runs the unit and GL tests
# under them, then renders the start of the show offline under them.
#
#   scripts/sanitize.sh [STOP_AT_MS]     the show runs up to STOP_AT_MS (default 20000)
#
# Every sanitizer finding is fatal. The whole-program tests under Xvfb are left
# to ./test (they time real windows, which the sanitizers slow down), except
# the fault matrix, which runs here once more with the sanitized program.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
STOP_AT=${1:-20000}
[[ "$STOP_AT" =~ ^[0-9]+$ ]] || { echo "usage: scripts/sanitize.sh [STOP_AT_MS]" >&2; exit 2; }

scripts/install-deps.sh
BUILD=$ROOT/build-asan
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAVELLE_SANITIZE=ON "${LAUNCHER[@]}" >/dev/null
if ! cmake --build "$BUILD" -j"$(nproc)" >"$BUILD/build.log" 2>&1; then
  tail -40 "$BUILD/build.log"
  exit 1
fi

# The preload keeps the GL driver mapped until exit (see
# tests/support/keep_loaded.c): its allocations then stay reachable from its
# own data, and LeakSanitizer reports only what the program lost. No leak is
# suppressed. The preload comes before the sanitizer runtime in the list of
# loaded libraries, which the runtime refuses by default; it defines nothing
# but dlclose, so that check is switched off.
export LD_PRELOAD="$BUILD/libostravelle_keep_loaded.so${LD_PRELOAD:+:$LD_PRELOAD}"
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

echo "unit and GL tests under the sanitizers" >&2
(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)" -E '^e2e_')

echo "offline show under the sanitizers, up to ${STOP_AT} ms" >&2
WORK=$(mktemp -d /tmp/ostravelle-asan-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/data"
for f in "$BUILD"/data/*; do
  [ -f "$f" ] && ln -s "$f" "$WORK/data/$(basename "$f")"
done
set +e
(cd "$WORK" && "$BUILD/ostravelle" --mode 640x480 --windowed --timedemo --stop-at "$STOP_AT" >out.txt 2>err.txt)
rc=$?
set -e
grep '^timedemo ' "$WORK/out.txt" || true
if [ "$rc" -ne 0 ] || grep -qE 'Sanitizer|runtime error' "$WORK/err.txt"; then
  echo "offline show under the sanitizers failed (exit status $rc):" >&2
  head -60 "$WORK/err.txt" >&2
  exit 1
fi
echo "offline show under the sanitizers: clean" >&2

# Every damaged file, unwritable folder and missing tool of the fault matrix,
# now with the sanitizers watching.
echo "fault matrix under the sanitizers" >&2
bash tests/e2e/fault_matrix.sh "$BUILD/ostravelle" "$BUILD"
