#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for SECONDS (default 60), then prints per target
# the runs, the runs per second and the findings.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     TARGET: g3d_reader, t3d_reader, ...
#
# Seeds: the hand-made files of ostravelle_fuzz_seeds, the generated data set
# (build/data when present, otherwise generated here without the soundtrack)
# and fuzz/seeds/<target>/ when it exists. Each target keeps what it learns in
# build-fuzz/corpus/<target>/, so later runs go on from there. An input that
# crashes, leaks or hangs goes to build-fuzz/findings/<target>/; the exit
# status is 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:-60}
shift || true
[[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] && [ "$SECONDS_EACH" -gt 0 ] || { echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2; }

# The project's packages, then clang and libFuzzer's runtime (in Debian 12
# the runtime comes with libclang-rt-14-dev).
scripts/install-deps.sh
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "installing: ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

BUILD=$ROOT/build-fuzz
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTRAVELLE_FUZZ=ON -DBUILD_TESTING=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target fuzzers ostravelle_keep_loaded >/dev/null

# Findings are what the targets' own checks and the sanitizers report; the
# quarantine is kept small because one run frees everything it allocated.
# The preload keeps the GL driver loaded until exit, so nothing of it counts
# as leaked (see tests/support/keep_loaded.c); no leak is suppressed.
export ASAN_OPTIONS="quarantine_size_mb=32:detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LD_PRELOAD="$BUILD/libostravelle_keep_loaded.so${LD_PRELOAD:+:$LD_PRELOAD}"

# The data set: the normal build's, or one generated here.
DATA=$ROOT/build/data
if [ ! -f "$DATA/.generated" ]; then
  DATA=$BUILD/data
  if [ ! -f "$DATA/.generated" ]; then
    cmake --build "$BUILD" -j"$(nproc)" --target ostravelle_datagen >/dev/null
    ASAN_OPTIONS=detect_leaks=0 "$BUILD/tools/datagen/ostravelle_datagen" "$DATA" --no-audio >/dev/null
    touch "$DATA/.generated"
  fi
fi

SEEDS=$BUILD/seeds
rm -rf "$SEEDS"
"$BUILD/fuzz/ostravelle_fuzz_seeds" "$SEEDS"
seed_from_data() {  # target, pattern
  mkdir -p "$SEEDS/$1"
  for f in "$DATA"/$2; do [ -f "$f" ] && cp "$f" "$SEEDS/$1/data_$(basename "$f")"; done
  return 0
}
seed_from_data g3d_reader '*.g3d'
seed_from_data jpeg_decode '*.jpg'
# Small files of every format the soundtrack stream plays other than MPEG
# audio (the tools come with scripts/install-deps.sh), and one MPEG file in
# a RIFF wrapper; a fuzz input stays under the length limit below.
mkdir -p "$SEEDS/sound_file"
(
  cd "$SEEDS/sound_file"
  sox -n -r 8000 -c 1 -b 16 tone.wav synth 0.25 sine 440 2>/dev/null
  sox -n -r 22050 -c 2 -b 24 stereo24.wav synth 0.05 sine 440 sine 660 2>/dev/null
  sox -n -r 8000 -c 1 -e floating-point -b 32 float.wav synth 0.1 sine 440 2>/dev/null
  flac -s -f tone.wav -o tone.flac
  oggenc -Q -q -1 tone.wav -o tone.ogg
  opusenc --quiet --bitrate 6 tone.wav tone.opus
  ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.3 \
    -c:a libmp3lame -b:a 8k -f wav mpeg_in_riff.wav
) || echo "fuzz: some sound_file seeds could not be made" >&2
mkdir -p "$SEEDS/data_path"
for f in "$DATA"/*; do
  name=$(basename "$f")
  printf '\000%s' "$name" >"$SEEDS/data_path/data_$name"
done

max_len() {
  case "$1" in
    jpeg_decode) echo 8192 ;;
    data_path) echo 512 ;;
    sound_file) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  TARGETS=()
  for exe in "$BUILD"/fuzz/fuzz_*; do
    [ -x "$exe" ] && TARGETS+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

LOGS=$BUILD/logs
mkdir -p "$LOGS"
STATUS=0
SUMMARY=()
for t in "${TARGETS[@]}"; do
  exe=$BUILD/fuzz/fuzz_$t
  [ -x "$exe" ] || { echo "no fuzz target '$t' in $BUILD/fuzz" >&2; exit 2; }
  corpus=$BUILD/corpus/$t
  findings=$BUILD/findings/$t
  mkdir -p "$corpus" "$findings" "$SEEDS/$t"
  args=(-max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=30 -rss_limit_mb=2048
        -max_len="$(max_len "$t")" -artifact_prefix="$findings/")
  [ -f "$ROOT/fuzz/$t.dict" ] && args+=(-dict="$ROOT/fuzz/$t.dict")
  seed_dirs=("$SEEDS/$t")
  [ -d "$ROOT/fuzz/seeds/$t" ] && seed_dirs+=("$ROOT/fuzz/seeds/$t")
  before=$(find "$findings" -type f | wc -l)
  echo "fuzzing $t for ${SECONDS_EACH}s (log: $LOGS/$t.log)" >&2
  set +e
  "$exe" "${args[@]}" "$corpus" "${seed_dirs[@]}" >"$LOGS/$t.log" 2>&1
  rc=$?
  set -e
  after=$(find "$findings" -type f | wc -l)
  found=$((after - before))
  # A target that stopped with an error but left no input is a finding too
  # (its log says why).
  [ "$rc" -ne 0 ] && [ "$found" -eq 0 ] && found=1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOGS/$t.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$LOGS/$t.log" | tail -1)
  line="fuzz $t: runs=${runs:-0} runs_per_second=${rate:-0} findings=$found"
  if [ "$found" -gt 0 ]; then
    STATUS=1
    line="$line (inputs in $findings/, log $LOGS/$t.log)"
    grep -m3 -E "ERROR|SUMMARY|runtime error" "$LOGS/$t.log" >&2 || true
  fi
  SUMMARY+=("$line")
done

printf '%s\n' "${SUMMARY[@]}"
exit $STATUS
