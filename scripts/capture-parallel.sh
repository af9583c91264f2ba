#!/usr/bin/env bash
# Split capture: cuts the show into segments of whole frames, renders each in
# its own process (--start-at / --stop-at, all with the same --seed) through
# GNU parallel, which can spread the jobs over several machines (--sshlogin),
# and joins the pieces: frame folders into one folder, video pieces with
# ffmpeg's concat demuxer (no re-encoding) plus the soundtrack once.
#
#   scripts/capture-parallel.sh [--segments N] [--jobs N] [--sshlogin LIST]
#                               [--program PATH] OUT [program options]
#
# OUT ending in .mp4 or .mkv is a video, anything else a folder of
# frame_NNNNNN.tga numbered as in one run of the whole show. Program options
# (--mode/--size, --fps, --seed, --start-at, --stop-at, --crf, --preset, ...)
# go to every segment. Run it where the show's data/ folder is; with
# --sshlogin every machine needs the program and the data at the same paths.
set -euo pipefail

die() {
    echo "capture-parallel: $*" >&2
    exit 1
}
usage() {
    sed -n '8,9p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

SEGMENTS=4
JOBS=""
SSHLOGIN=""
PROGRAM=""
while [ $# -gt 0 ]; do
    case "$1" in
    --segments) [ $# -ge 2 ] || usage; SEGMENTS=$2; shift 2 ;;
    --jobs) [ $# -ge 2 ] || usage; JOBS=$2; shift 2 ;;
    --sshlogin) [ $# -ge 2 ] || usage; SSHLOGIN=$2; shift 2 ;;
    --program) [ $# -ge 2 ] || usage; PROGRAM=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "capture-parallel: unknown option '$1'" >&2; usage ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || usage
OUT=$1
shift
[[ "$SEGMENTS" =~ ^[1-9][0-9]*$ ]] || die "--segments needs a whole number from 1"
[ -z "$JOBS" ] || [[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || die "--jobs needs a whole number from 1"
command -v parallel >/dev/null || die "GNU parallel is missing (Debian package 'parallel')"

if [ -z "$PROGRAM" ]; then
    if [ -x ./ostravelle ]; then
        PROGRAM=./ostravelle
    elif [ -x "$(dirname "$0")/../build/ostravelle" ]; then
        PROGRAM="$(dirname "$0")/../build/ostravelle"
    else
        PROGRAM=$(command -v ostravelle) || die "no program: give --program PATH"
    fi
fi
PROGRAM=$(readlink -f "$PROGRAM")

# The options that decide the segments; everything else passes through.
FPS=60
START=0
STOP=""
SEED=""
DATA=data
PASS=()
while [ $# -gt 0 ]; do
    case "$1" in
    --fps) FPS=${2:-}; shift 2 || die "--fps needs a value" ;;
    --start-at) START=${2:-}; shift 2 || die "--start-at needs a value" ;;
    --stop-at) STOP=${2:-}; shift 2 || die "--stop-at needs a value" ;;
    --seed) SEED=${2:-}; shift 2 || die "--seed needs a value" ;;
    --capture | --timedemo) die "$1 is the script's own business" ;;
    --data) DATA=${2:-}; PASS+=("$1" "${2:-}"); shift 2 || die "--data needs a value" ;;
    *) PASS+=("$1"); shift ;;
    esac
done
for value in "$FPS" "$START" ${STOP:+"$STOP"} ${SEED:+"$SEED"}; do
    [[ "$value" =~ ^[0-9]+$ ]] || die "'$value' is not a whole number"
done
[ "$FPS" -ge 1 ] && [ "$FPS" -le 1000 ] || die "--fps must be 1..1000"
if [ -z "$SEED" ]; then
    # One seed for every segment, or their noise would not fit together.
    SEED=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    echo "capture-parallel: --seed $SEED" >&2
fi

# Frame k shows music time floor(k * 1000 / fps); the show ends after the
# first frame at or past 233000 ms.
frame_ms() { echo $(($1 * 1000 / FPS)); }
first_frame_at() { echo $((($1 * FPS + 999) / 1000)); }
FIRST=$(first_frame_at "$START")
LAST=$(first_frame_at 233000)
if [ -n "$STOP" ]; then
    [ "$STOP" -ge "$START" ] || die "--stop-at comes before --start-at"
    BY_STOP=$(($(first_frame_at $((STOP + 1))) - 1))
    [ "$BY_STOP" -lt "$LAST" ] && LAST=$BY_STOP
fi
TOTAL=$((LAST - FIRST + 1))
[ "$TOTAL" -ge 1 ] || die "no frame lies between --start-at and --stop-at"
[ "$SEGMENTS" -le "$TOTAL" ] || SEGMENTS=$TOTAL

VIDEO=0
EXT=""
case "${OUT,,}" in
*.mp4) VIDEO=1; EXT=mp4 ;;
*.mkv) VIDEO=1; EXT=mkv ;;
esac
command -v ffmpeg >/dev/null || [ "$VIDEO" = 0 ] || die "ffmpeg is missing"

# Pieces go to a folder of their own beside OUT; absolute, so that remote
# jobs write, and parallel returns, the same paths.
OUT_DIR=$(dirname "$OUT")
mkdir -p "$OUT_DIR"
PARTS=$(mktemp -d "$(readlink -f "$OUT_DIR")/.capture-parts.XXXXXX")
trap 'rm -rf "$PARTS"' EXIT

STARTS=()
STOPS=()
PIECES=()
for ((i = 0; i < SEGMENTS; i++)); do
    a=$((FIRST + i * TOTAL / SEGMENTS))
    b=$((FIRST + (i + 1) * TOTAL / SEGMENTS))  # first frame of the next segment
    STARTS+=("$(frame_ms "$a")")
    if [ $((i + 1)) -lt "$SEGMENTS" ]; then
        STOPS+=("$(($(frame_ms "$b") - 1))")
    else
        STOPS+=("${STOP:-2147483647}")
    fi
    if [ "$VIDEO" = 1 ]; then
        PIECES+=("$(printf '%s/piece_%04d.%s' "$PARTS" "$i" "$EXT")")
    else
        PIECES+=("$(printf '%s/piece_%04d' "$PARTS" "$i")")
    fi
done

PARALLEL_OPTS=(--will-cite --halt now,fail=1)
[ -n "$JOBS" ] && PARALLEL_OPTS+=(--jobs "$JOBS")
if [ -n "$SSHLOGIN" ]; then
    PARALLEL_OPTS+=(--sshlogin "$SSHLOGIN" --workdir "$PWD" --return {3} --cleanup)
fi
# -q keeps every word as it is on the way through the (remote) shell; the
# small sh makes the pieces' folder on whichever machine runs the job.
# shellcheck disable=SC2016
parallel "${PARALLEL_OPTS[@]}" -q \
    sh -c 'mkdir -p "$(dirname "$1")" && shift && exec "$@"' sh {3} \
    "$PROGRAM" "${PASS[@]}" --fps "$FPS" --seed "$SEED" --start-at {1} --stop-at {2} --capture {3} \
    ::: "${STARTS[@]}" :::+ "${STOPS[@]}" :::+ "${PIECES[@]}" ||
    die "a segment failed"

if [ "$VIDEO" = 0 ]; then
    mkdir -p "$OUT"
    for piece in "${PIECES[@]}"; do
        find "$piece" -maxdepth 1 -name 'frame_*.tga' -exec mv -t "$OUT" {} +
    done
    exit 0
fi

# Each piece carries its stretch of the soundtrack, whose encoder delay would
# shift the joined timestamps: the join takes the pieces' video alone
# (copied, not re-encoded) and the soundtrack once.
LIST="$PARTS/pieces.txt"
for piece in "${PIECES[@]}"; do
    video="${piece%.*}.video.$EXT"
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "file:$piece" -map 0:v -c copy "file:$video" ||
        die "reading $piece failed"
    # The list's own quoting: ' becomes '\''.
    printf "file '%s'\n" "${video//\'/\'\\\'\'}" >>"$LIST"
done
SOUND=()
if [ -f "$DATA/vigildnb.mp3" ]; then
    # The sound starts where the first frame is: frame k is k / fps seconds in.
    SOUND=(-ss "$(awk -v k="$FIRST" -v f="$FPS" 'BEGIN { printf "%.6f", k / f }')" -i "file:$DATA/vigildnb.mp3")
else
    echo "capture-parallel: $DATA/vigildnb.mp3 not found, the video has no sound" >&2
fi
MAP=(-map 0:v)
[ ${#SOUND[@]} -gt 0 ] && MAP+=(-map 1:a -c:a aac -b:a 192k -shortest)
ffmpeg -nostdin -hide_banner -loglevel error -y -f concat -safe 0 -i "file:$LIST" "${SOUND[@]}" \
    "${MAP[@]}" -c:v copy "file:$OUT" || die "joining the pieces failed"
