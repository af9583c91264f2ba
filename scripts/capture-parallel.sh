#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2015 # "a && b || die": die whenever a check fails
# Split capture: cuts the show into segments of whole frames, renders each in
# its own process (--start-at / --stop-at, all with the same --seed) on this
# machine or on others over ssh, checks every piece and joins them: frame
# folders into one folder, video pieces with ffmpeg's concat demuxer (no
# re-encoding) plus the soundtrack once. GNU parallel runs the segments;
# --plan prints them for any other runner and --join joins what it made.
#
# OUT ending in .mp4 or .mkv is a video, anything else a folder of
# frame_NNNNNN.tga numbered as in one run of the whole show. Program options
# (--mode/--size, --fps, --seed, --start-at, --stop-at, --crf, --preset, ...)
# go to every segment. Other machines need the program and the data set at
# the same paths as here (checked before anything renders).
#
# Each segment renders into a folder of its own, made for that segment and
# attempt: inside the pieces folder when the machine sees it (a shared disk),
# else beside OUT or in the work folder there. A piece this machine can see is
# moved, any other comes back with rsync, and the machine removes exactly that
# folder. A segment that fails in any way (a missing or short piece, a time
# limit, a lost machine) is rendered once more, on another machine when there
# is one; OUT appears, under its own name, only once every frame is there.
set -euo pipefail

ME=$(readlink -f "$0")

say() { echo "capture-parallel: $*" >&2; }
die() {
    say "$*"
    exit 1
}
usage() {
    cat >&2 <<'EOF'
usage: capture-parallel.sh [--segments N] [--jobs N] [--sshlogin LIST] [--ssh CMD]
                           [--program PATH] [--segment-timeout SECONDS]
                           [--connect-timeout SECONDS] [--plan] OUT [program options]
       capture-parallel.sh --join PIECES OUT
EOF
    exit 2
}

# A word quoted for a POSIX shell, bare when it needs no quotes.
q() {
    case $1 in
    '' | *[!A-Za-z0-9_./:=@%+,-]*) printf "'%s'" "${1//\'/\'\\\'\'}" ;;
    *) printf '%s' "$1" ;;
    esac
}
qall() {
    local w out=""
    for w in "$@"; do out+="${out:+ }$(q "$w")"; done
    printf '%s' "$out"
}

# ---------------------------------------------------------------------------
# The small sh scripts run on whichever machine renders (also this one).

# Renders one segment. Arguments: PARTS OUTDIR WORK TAG TOKEN PIECE PROGRAM
# [OPTIONS...]. Prints its folder first; the folder holds the token, so the
# caller can tell whether it sees the same disk. The program runs in a
# session of its own so that a stop reaches ffmpeg too; end of input (the
# caller or its connection gone) stops it like a signal does.
# shellcheck disable=SC2016
SEGMENT_SH='
parts=$1 outdir=$2 work=$3 tag=$4 token=$5 piece=$6
shift 6
d=
for parent in "$parts" "$outdir" "$work" "${TMPDIR:-/tmp}"; do
    if [ -d "$parent" ] && [ -w "$parent" ]; then
        d=$(mktemp -d "$parent/.capture-$tag.XXXXXX") && break
        d=
    fi
done
[ -n "$d" ] || { echo "no writable folder for the piece" >&2; exit 97; }
printf "%s\n" "$d"
if ! { echo "$token" >"$d/owner" && echo $$ >"$d/pid" && : >"$d/running"; }; then
    rm -rf -- "$d"
    echo "cannot write in $d" >&2
    exit 97
fi
p=
stop() {
    trap "" TERM INT HUP
    if [ -n "$p" ]; then
        kill -TERM "-$p" 2>/dev/null || kill -TERM "$p" 2>/dev/null
        i=0
        while kill -0 "-$p" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
        kill -KILL "-$p" 2>/dev/null
    fi
    rm -rf -- "$d"
    exit 143
}
trap stop TERM INT HUP
cd "$work" 2>/dev/null || cd "$d"
setsid "$@" --capture "$d/$piece" </dev/null &
p=$!
exec 3<&0
main=$$
(cat <&3 >/dev/null 2>&1; [ -e "$d/running" ] && kill -TERM "$main") >/dev/null 2>&1 &
rc=0
wait "$p" || rc=$?
rm -f "$d/running"
exit $rc
'

# Removes a segment's folder, stopping it first if it still runs.
# Arguments: FOLDER TOKEN; a folder without that token is left alone.
# shellcheck disable=SC2016
CLEAN_SH='
d=$1
[ "$(cat "$d/owner" 2>/dev/null)" = "$2" ] || exit 0
if [ -e "$d/running" ]; then
    p=$(cat "$d/pid" 2>/dev/null)
    [ -n "$p" ] && kill -TERM "$p" 2>/dev/null
    i=0
    while [ -d "$d" ] && [ $i -lt 150 ]; do sleep 0.1; i=$((i + 1)); done
fi
rm -rf -- "$d"
'

# What a machine has. Arguments: PROGRAM DATA VIDEO(0/1).
# shellcheck disable=SC2016
CHECK_SH='
program=$1 data=$2 video=$3
if [ ! -x "$program" ]; then
    echo "problem no program at $program"
elif version=$("$program" --version 2>/dev/null </dev/null); then
    echo "version $(echo "$version" | head -n 1)"
else
    echo "problem the program at $program does not start"
fi
if [ -d "$data" ]; then
    echo "data $(cd "$data" && for f in *; do [ -f "$f" ] && md5sum -- "$f"; done | md5sum)"
else
    echo "problem no data folder at $data"
fi
command -v rsync >/dev/null 2>&1 || echo "problem rsync is missing"
[ "$video" = 0 ] || command -v ffmpeg >/dev/null 2>&1 || echo "problem ffmpeg is missing"
echo "cores $(nproc 2>/dev/null || echo 1)"
'

# ---------------------------------------------------------------------------
# Pieces folder: a manifest "segments" and one piece per segment.

write_manifest() { # FOLDER
    {
        echo "capture-parallel pieces 1"
        echo "fps $FPS"
        echo "first $FIRST"
        echo "total $TOTAL"
        echo "video ${EXT:-none}"
        echo "data $DATA"
        for ((i = 0; i < SEGMENTS; i++)); do
            echo "segment $i ${SEG_FIRST[i]} ${SEG_LAST[i]} ${SEG_PIECE[i]}"
        done
    } >"$1/segments"
}

read_manifest() { # FOLDER
    local key rest idx a b piece
    [ -f "$1/segments" ] || die "$1 holds no pieces of a split capture (no 'segments' file)"
    SEG_FIRST=() SEG_LAST=() SEG_PIECE=()
    FPS="" FIRST="" TOTAL="" EXT="" DATA=""
    while read -r key rest; do
        case $key in
        fps) FPS=$rest ;;
        first) FIRST=$rest ;;
        total) TOTAL=$rest ;;
        video) EXT=$rest ;;
        data) DATA=$rest ;;
        segment)
            read -r idx a b piece <<<"$rest"
            SEG_FIRST[idx]=$a SEG_LAST[idx]=$b SEG_PIECE[idx]=$piece
            ;;
        esac
    done <"$1/segments"
    [ "$EXT" = none ] && EXT=""
    SEGMENTS=${#SEG_PIECE[@]}
    [ -n "$FPS" ] && [ -n "$FIRST" ] && [ -n "$TOTAL" ] && [ "$SEGMENTS" -ge 1 ] ||
        die "$1/segments is damaged"
}

# Prints why PATH does not hold exactly frames A..B, nothing when it does.
check_piece() { # PATH A B
    local n=$(($3 - $2 + 1)) got
    if [ -n "$EXT" ]; then
        [ -f "$1" ] || { echo "no piece"; return; }
        got=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
            -of csv=p=0 "file:$1" 2>/dev/null | head -n 1) || true
        [ -n "$got" ] || { echo "the piece cannot be read"; return; }
        [ "$got" = "$n" ] || echo "the piece has $got of $n frames"
        return
    fi
    [ -d "$1" ] || { echo "no frames"; return; }
    find "$1" -mindepth 1 -maxdepth 1 -name 'frame_*.tga' -printf '%f %s %y\n' |
        awk -v a="$2" -v b="$3" '
            $1 !~ /^frame_[0-9][0-9][0-9][0-9][0-9][0-9]\.tga$/ { next }
            {
                k = substr($1, 7, 6) + 0
                if (k < a || k > b) { if (out == "") out = $1; next }
                seen[k] = 1
                if ($3 != "f" || $2 <= 18) bad = $1
                else if (size == "") size = $2
                else if ($2 != size) bad = $1
            }
            END {
                for (k = a; k <= b; k++) if (!(k in seen)) { if (!missing) first = k; missing++ }
                if (missing) printf "%d of %d frames missing (the first frame_%06d.tga)\n", missing, b - a + 1, first
                else if (out != "") printf "%s lies outside the segment\n", out
                else if (bad != "") printf "%s is damaged\n", bad
            }'
}

# The umask's mode for a new folder or file (mktemp makes them private).
mode_of_new() { printf '%o' $((($1) & ~0$(umask))); }

TMP_OUT=""
# Checks every piece in PIECES and joins them into OUT, written under a
# temporary name and moved into place once complete.
join_pieces() { # PIECES OUT
    local pieces=$1 out=$2 i problems=() reason out_dir base
    read_manifest "$pieces"
    case "${out,,}" in
    *.mp4 | *.mkv) [ -n "$EXT" ] || die "$pieces holds frame folders: OUT must be a folder" ;;
    *) [ -z "$EXT" ] || die "$pieces holds video pieces: OUT must end in .mp4 or .mkv" ;;
    esac
    if [ -n "$EXT" ]; then
        command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null ||
            die "ffmpeg is missing (Debian package 'ffmpeg')"
    fi
    for ((i = 0; i < SEGMENTS; i++)); do
        reason=$(check_piece "$pieces/${SEG_PIECE[i]}" "${SEG_FIRST[i]}" "${SEG_LAST[i]}")
        [ -z "$reason" ] || problems+=("segment $i (frames ${SEG_FIRST[i]}-${SEG_LAST[i]}), ${SEG_PIECE[i]}: $reason")
    done
    if [ ${#problems[@]} -gt 0 ]; then
        for reason in "${problems[@]}"; do say "$reason"; done
        die "not joined: $out was not written"
    fi
    out_dir=$(dirname "$out")
    base=$(basename "$out")
    mkdir -p "$out_dir"
    if [ -z "$EXT" ]; then
        [ ! -e "$out" ] || [ -d "$out" ] || die "$out exists and is not a folder"
        TMP_OUT=$(mktemp -d "$out_dir/.$base.partial.XXXXXX")
        # Linked where the disk allows, so that the pieces stay whole until
        # OUT is complete; moved where it does not.
        for ((i = 0; i < SEGMENTS; i++)); do
            find "$pieces/${SEG_PIECE[i]}" -mindepth 1 -maxdepth 1 -name 'frame_*.tga' \
                -exec cp -l -f -t "$TMP_OUT" {} + 2>/dev/null ||
                find "$pieces/${SEG_PIECE[i]}" -mindepth 1 -maxdepth 1 -name 'frame_*.tga' \
                    -exec mv -f -t "$TMP_OUT" {} + || die "moving the frames of segment $i failed"
        done
        [ "$(find "$TMP_OUT" -mindepth 1 -maxdepth 1 | wc -l)" = "$TOTAL" ] ||
            die "the joined folder does not hold $TOTAL frames"
        if [ -d "$out" ]; then
            # Into an existing folder as one run would write: frames replaced,
            # anything else kept.
            find "$TMP_OUT" -mindepth 1 -maxdepth 1 -exec mv -f -t "$out" {} + ||
                die "moving the frames into $out failed"
            rmdir "$TMP_OUT"
        else
            chmod "$(mode_of_new 0777)" "$TMP_OUT"
            mv -T "$TMP_OUT" "$out" || die "moving the frames into $out failed"
        fi
        TMP_OUT=""
        return 0
    fi

    # Each piece carries its stretch of the soundtrack, whose encoder delay
    # would shift the joined timestamps: the join takes the pieces' video
    # alone (copied, not re-encoded) and the soundtrack once.
    local list="$pieces/join.txt" piece video sound=() map=(-map 0:v) format=mp4 got
    : >"$list"
    for ((i = 0; i < SEGMENTS; i++)); do
        piece="$pieces/${SEG_PIECE[i]}"
        video="$pieces/video_${SEG_PIECE[i]}"
        ffmpeg -nostdin -hide_banner -loglevel error -y -i "file:$piece" -map 0:v -c copy "file:$video" ||
            die "reading the video of segment $i failed"
        # The list's own quoting: ' becomes '\''.
        printf "file '%s'\n" "${video//\'/\'\\\'\'}" >>"$list"
    done
    if [ -f "$DATA/vigildnb.mp3" ]; then
        # The sound starts where the first frame is: frame k is k / fps seconds in.
        sound=(-ss "$(awk -v k="$FIRST" -v f="$FPS" 'BEGIN { printf "%.6f", k / f }')" -i "file:$DATA/vigildnb.mp3")
        map+=(-map 1:a -c:a aac -b:a 192k -shortest)
    else
        say "$DATA/vigildnb.mp3 not found, the video has no sound"
    fi
    case "${out,,}" in *.mkv) format=matroska ;; esac
    TMP_OUT=$(mktemp "$out_dir/.$base.partial.XXXXXX")
    ffmpeg -nostdin -hide_banner -loglevel error -y -f concat -safe 0 -i "file:$list" "${sound[@]}" \
        "${map[@]}" -c:v copy -f "$format" "file:$TMP_OUT" || die "joining the pieces failed"
    got=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
        -of csv=p=0 "file:$TMP_OUT" 2>/dev/null | head -n 1) || true
    [ "$got" = "$TOTAL" ] || die "the joined video has ${got:-no} frames instead of $TOTAL"
    chmod "$(mode_of_new 0666)" "$TMP_OUT"
    mv -f -T "$TMP_OUT" "$out" || die "moving the video to $out failed"
    TMP_OUT=""
    rm -f "$list"
    for ((i = 0; i < SEGMENTS; i++)); do rm -f "$pieces/video_${SEG_PIECE[i]}"; done
}

# ---------------------------------------------------------------------------
# One segment, run by GNU parallel as "capture-parallel.sh --run-segment
# PARTS INDEX": takes a free seat on a machine that still answers, renders,
# brings the piece here, checks it; once more elsewhere if anything failed.

# A retry waits for another machine than the one that failed, unless that
# one is the last left: a fault of that machine would only come back.
seat_fd_open=0
take_seat() { # AVOID-HOST: sets SEAT_HOST; 1 when no machine is left
    local avoid=$1 h n alive
    while :; do
        alive=()
        for ((h = 0; h < ${#HOST_NAMES[@]}; h++)); do
            [ -e "$PARTS/dead/$h" ] || alive+=("$h")
        done
        [ ${#alive[@]} -ge 1 ] || return 1
        for h in "${alive[@]}"; do
            [ "$h" = "$avoid" ] && [ ${#alive[@]} -gt 1 ] && continue
            for ((n = 0; n < HOST_SEATS[h]; n++)); do
                exec 9>"$PARTS/seats/$h.$n"
                if flock -n 9; then
                    SEAT_HOST=$h
                    seat_fd_open=1
                    return 0
                fi
                exec 9>&-
            done
        done
        sleep 0.2
    done
}
leave_seat() {
    [ "$seat_fd_open" = 1 ] && exec 9>&-
    seat_fd_open=0
}

host_cmd() { # HOST SCRIPT ARGS...: the command that runs SCRIPT there
    local h=$1 script=$2
    shift 2
    if [ -z "${HOST_LOGINS[h]}" ]; then
        CMD=(sh -c "$script" sh "$@")
    else
        CMD=("${SSH_CMD[@]}" "${SSH_OPTS[@]}" "${HOST_LOGINS[h]}" "exec /bin/sh -c $(q "$script") sh $(qall "$@")")
    fi
}

CHILD=""
# Runs a command in the background so that a signal is handled at once; its
# input is named, or a background command would read nothing.
run_child() {
    local rc=0
    "$@" <&0 8>&- 9>&- &
    CHILD=$!
    wait "$CHILD" || rc=$?
    CHILD=""
    return $rc
}

last_line() { # FILE: its last line that is not a progress bar
    [ -f "$1" ] || return 0
    tr '\r' '\n' <"$1" | grep -v -e '^\[#' -e '^[[:space:]]*$' | tail -n 1 | cut -c1-200
}

A_HOST="" A_TOKEN="" A_OUT="" A_INCOMING=""
# The folder the current attempt rendered into, when its first line names one.
attempt_folder() {
    local d
    [ -s "$A_OUT" ] || return 1
    d=$(head -n 1 "$A_OUT")
    case $d in
    /*/.capture-"$A_TAG".??????) printf '%s' "$d" ;;
    *) return 1 ;;
    esac
}
# Removes the current attempt's folder wherever it is; 1 when its machine
# does not answer. A segment that may still run is stopped where it runs:
# a process number means nothing on another machine, shared disk or not.
clean_attempt() {
    local d rc=0 seen=0
    d=$(attempt_folder) || return 0
    [ "$(cat "$d/owner" 2>/dev/null)" = "$A_TOKEN" ] && seen=1
    if [ -z "${HOST_LOGINS[A_HOST]}" ]; then
        sh -c "$CLEAN_SH" sh "$d" "$A_TOKEN" || true
        return 0
    fi
    if [ "$seen" = 1 ] && [ ! -e "$d/running" ]; then
        rm -rf -- "$d"
        return 0
    fi
    host_cmd "$A_HOST" "$CLEAN_SH" "$d" "$A_TOKEN"
    run_child timeout -k 5 $((CONNECT_TIMEOUT + 30)) "${CMD[@]}" </dev/null >/dev/null 2>&1 || rc=$?
    if [ "$rc" = 255 ] || [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
        if [ "$seen" = 1 ]; then
            rm -rf -- "$d"
        else
            say "${HOST_NAMES[A_HOST]}: could not remove $d there"
        fi
        return 1
    fi
    return 0
}

drop_host() { # HOST
    [ -e "$PARTS/dead/$1" ] && return 0
    : >"$PARTS/dead/$1"
    say "${HOST_NAMES[$1]} does not answer: dropped, its segments go to the others"
}

on_job_signal() {
    trap '' TERM INT HUP
    [ -n "$CHILD" ] && kill -TERM "$CHILD" 2>/dev/null && wait "$CHILD" 2>/dev/null
    CHILD=""
    clean_attempt || true
    [ -z "$A_INCOMING" ] || rm -rf -- "$A_INCOMING"
    leave_seat
    exit 143
}

# One attempt on HOST; sets REASON when it fails.
attempt() { # HOST N
    local h=$1 log rc=0 d limit
    A_TAG="${RUN}-$(printf %04d "$I")-$2"
    A_HOST=$h
    A_TOKEN=$(od -An -N8 -tx8 /dev/urandom | tr -d ' ')
    log="$PARTS/logs/$A_TAG"
    A_OUT="$log.out"
    A_INCOMING=""
    limit=$SEG_LIMIT
    rm -f "$log.hold"
    mkfifo "$log.hold"
    exec 8<>"$log.hold"
    host_cmd "$h" "$SEGMENT_SH" "$PARTS" "$OUT_DIR_ABS" "$WORK" "$A_TAG" "$A_TOKEN" "$PIECE" \
        "$PROGRAM" "${PASS[@]}" --data "$DATA" --fps "$FPS" --seed "$SEED" \
        --start-at "${SEG_START[I]}" --stop-at "${SEG_STOP[I]}"
    # The held-open pipe is the segment's input: it ends, and the segment
    # stops, when this job goes, however it goes.
    run_child timeout -k 15 "$limit" "${CMD[@]}" <"$log.hold" >"$A_OUT" 2>"$log.err" || rc=$?
    exec 8>&-
    if [ "$rc" != 0 ]; then
        if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
            REASON="not finished within $limit s (--segment-timeout)"
        elif [ "$rc" = 255 ] && [ -n "${HOST_LOGINS[h]}" ]; then
            REASON="ssh failed: $(last_line "$log.err")"
            [ "$REASON" != "ssh failed: " ] || REASON="the connection was lost"
            attempt_folder >/dev/null || drop_host "$h"
        else
            REASON="the program ended with status $rc: $(last_line "$log.err")"
        fi
        clean_attempt || drop_host "$h"
        return 1
    fi
    d=$(attempt_folder) || {
        REASON="no piece: $(last_line "$log.err")"
        return 1
    }
    A_INCOMING="$PARTS/incoming/$A_TAG"
    mkdir -p "$A_INCOMING"
    if [ "$(cat "$d/owner" 2>/dev/null)" = "$A_TOKEN" ]; then
        # The same disk: take the piece as it is.
        mv -T "$d/$PIECE" "$A_INCOMING/$PIECE" 2>"$log.err" || REASON="moving the piece failed: $(last_line "$log.err")"
    else
        run_child rsync -a --timeout=60 -e "$RSYNC_RSH" "${HOST_LOGINS[h]}:$d/$PIECE" "$A_INCOMING/" \
            </dev/null >/dev/null 2>"$log.err" || rc=$?
        [ "$rc" = 0 ] || REASON="returning the piece failed (rsync status $rc): $(last_line "$log.err")"
    fi
    if [ "$rc" = 0 ] && [ -z "${REASON:-}" ]; then
        REASON=$(check_piece "$A_INCOMING/$PIECE" "${SEG_FIRST[I]}" "${SEG_LAST[I]}")
    fi
    clean_attempt || drop_host "$h"
    if [ -n "${REASON:-}" ]; then
        rm -rf -- "$A_INCOMING"
        A_INCOMING=""
        return 1
    fi
    mv -T "$A_INCOMING/$PIECE" "$PARTS/pieces/$PIECE"
    rm -rf -- "$A_INCOMING"
    A_INCOMING=""
    return 0
}

run_segment() { # PARTS INDEX
    PARTS=$1
    I=$2
    # shellcheck disable=SC1091
    source "$PARTS/config"
    [ -e "$PARTS/stop" ] && exit 143
    echo $$ >"$PARTS/jobs/$$"
    trap 'rm -f "$PARTS/jobs/$$"' EXIT
    trap on_job_signal TERM INT HUP
    set +e
    PIECE=${SEG_PIECE[I]}
    SEG_LIMIT=${SEGMENT_TIMEOUT:-$((60 + SEG_START[I] / 10000 + (SEG_LAST[I] - SEG_FIRST[I] + 1) * PER_FRAME))}
    local what="segment $I (frames ${SEG_FIRST[I]}-${SEG_LAST[I]})" h1 r1
    take_seat "" || die "$what: no machine left to render it"
    h1=$SEAT_HOST
    REASON=""
    if attempt "$h1" 1; then
        leave_seat
        say "$what done on ${HOST_NAMES[h1]}"
        exit 0
    fi
    r1=$REASON
    leave_seat
    take_seat "$h1" || die "$what failed on ${HOST_NAMES[h1]}: $r1; no machine left to retry it"
    say "$what failed on ${HOST_NAMES[h1]}: $r1; once more on ${HOST_NAMES[SEAT_HOST]}"
    REASON=""
    if attempt "$SEAT_HOST" 2; then
        leave_seat
        say "$what done on ${HOST_NAMES[SEAT_HOST]}"
        exit 0
    fi
    leave_seat
    die "$what failed on ${HOST_NAMES[h1]} ($r1) and on ${HOST_NAMES[SEAT_HOST]} ($REASON)"
}

if [ "${1:-}" = --run-segment ]; then
    [ $# = 3 ] || usage
    run_segment "$2" "$3"
fi

# ---------------------------------------------------------------------------
# The whole capture.

PARTS=""
PAR_PID=""
CHECK_PIDS=()
cleanup() {
    [ -n "$TMP_OUT" ] && rm -rf -- "$TMP_OUT"
    [ -n "$PARTS" ] && rm -rf -- "$PARTS"
    return 0
}
trap cleanup EXIT
# A stop ends GNU parallel (it would only stop starting jobs) and every
# segment, whose own handler stops and removes its work wherever it runs.
on_signal() { # STATUS
    trap '' INT TERM HUP
    set +e
    local deadline=$((SECONDS + ${CONNECT_TIMEOUT:-10} + 45)) f pid busy
    say "stopping"
    [ -n "$PARTS" ] && [ -d "$PARTS/jobs" ] && : >"$PARTS/stop"
    [ -n "$PAR_PID" ] && kill -TERM "$PAR_PID" 2>/dev/null
    for pid in "${CHECK_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    while [ "$SECONDS" -lt "$deadline" ]; do
        busy=0
        if [ -n "$PARTS" ] && [ -d "$PARTS/jobs" ]; then
            for f in "$PARTS"/jobs/*; do
                [ -e "$f" ] || continue
                pid=${f##*/}
                if kill -TERM "$pid" 2>/dev/null; then busy=1; fi
            done
        fi
        [ -n "$PAR_PID" ] && kill -0 "$PAR_PID" 2>/dev/null && busy=1
        [ "$busy" = 1 ] || break
        sleep 0.2
    done
    [ -n "$PAR_PID" ] && kill -KILL "$PAR_PID" 2>/dev/null
    wait 2>/dev/null
    exit "$1"
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

SEGMENTS=4
JOBS=""
SSHLOGIN=""
SSH_WORDS=${PARALLEL_SSH:-ssh}
PROGRAM=""
SEGMENT_TIMEOUT=""
CONNECT_TIMEOUT=10
PLAN=0
while [ $# -gt 0 ]; do
    case "$1" in
    --segments) [ $# -ge 2 ] || usage; SEGMENTS=$2; shift 2 ;;
    --jobs) [ $# -ge 2 ] || usage; JOBS=$2; shift 2 ;;
    --sshlogin) [ $# -ge 2 ] || usage; SSHLOGIN+="${SSHLOGIN:+,}$2"; shift 2 ;;
    --ssh) [ $# -ge 2 ] || usage; SSH_WORDS=$2; shift 2 ;;
    --program) [ $# -ge 2 ] || usage; PROGRAM=$2; shift 2 ;;
    --segment-timeout) [ $# -ge 2 ] || usage; SEGMENT_TIMEOUT=$2; shift 2 ;;
    --connect-timeout) [ $# -ge 2 ] || usage; CONNECT_TIMEOUT=$2; shift 2 ;;
    --plan) PLAN=1; shift ;;
    --join)
        [ $# = 3 ] || usage
        [ -d "$2" ] || die "no pieces folder $2"
        join_pieces "$(readlink -f "$2")" "$3"
        # The pieces are in OUT now; their folder goes, and only when
        # nothing but what the split capture put there is left in it.
        for ((i = 0; i < SEGMENTS; i++)); do rm -rf -- "${2:?}/${SEG_PIECE[i]}"; done
        rm -f -- "$2/segments"
        rmdir -- "$2" 2>/dev/null || say "$2 is not empty and stays"
        exit 0
        ;;
    -h | --help) usage ;;
    -*) say "unknown option '$1'"; usage ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || usage
OUT=$1
shift
case $OUT in *$'\n'*) die "OUT must not hold a line break" ;; esac
[[ "$SEGMENTS" =~ ^[1-9][0-9]*$ ]] || die "--segments needs a whole number from 1"
[ -z "$JOBS" ] || [[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || die "--jobs needs a whole number from 1"
[ -z "$SEGMENT_TIMEOUT" ] || [[ "$SEGMENT_TIMEOUT" =~ ^[1-9][0-9]*$ ]] ||
    die "--segment-timeout needs a whole number of seconds from 1"
[[ "$CONNECT_TIMEOUT" =~ ^[1-9][0-9]*$ ]] || die "--connect-timeout needs a whole number of seconds from 1"

# The machines: GNU parallel's list, [N/]login or ':' for this one.
HOST_NAMES=()
HOST_LOGINS=()
HOST_SEATS=()
IFS=',' read -r -a ENTRIES <<<"${SSHLOGIN:-:}"
for entry in "${ENTRIES[@]}"; do
    entry=${entry#"${entry%%[![:space:]]*}"}
    entry=${entry%"${entry##*[![:space:]]}"}
    [ -n "$entry" ] || continue
    seats=""
    if [[ "$entry" =~ ^([0-9]+)/(.*)$ ]]; then
        seats=${BASH_REMATCH[1]}
        entry=${BASH_REMATCH[2]}
        [ "$seats" -ge 1 ] || die "--sshlogin: '$seats/' needs at least one job"
    fi
    [[ "$entry" =~ ^[^[:space:]]+$ ]] ||
        die "--sshlogin: '$entry' is not a login ([user@]host, with options in ~/.ssh/config or --ssh)"
    if [ "$entry" = : ]; then
        HOST_NAMES+=("this machine")
        HOST_LOGINS+=("")
    else
        HOST_NAMES+=("$entry")
        HOST_LOGINS+=("$entry")
    fi
    HOST_SEATS+=("${seats:-$JOBS}")
done
[ ${#HOST_NAMES[@]} -ge 1 ] || die "--sshlogin names no machine"
REMOTE=0
for login in "${HOST_LOGINS[@]}"; do [ -n "$login" ] && REMOTE=1; done
read -r -a SSH_CMD <<<"$SSH_WORDS"
[ ${#SSH_CMD[@]} -ge 1 ] || die "--ssh needs a command"
SSH_OPTS=(-o BatchMode=yes -o ConnectTimeout="$CONNECT_TIMEOUT" -o ServerAliveInterval=5 -o ServerAliveCountMax=3)
RSYNC_RSH="${SSH_CMD[*]} ${SSH_OPTS[*]}"

if [ -z "$PROGRAM" ]; then
    if [ -x ./ostravelle ]; then
        PROGRAM=./ostravelle
    elif [ -x "$(dirname "$ME")/../build/ostravelle" ]; then
        PROGRAM="$(dirname "$ME")/../build/ostravelle"
    else
        PROGRAM=$(command -v ostravelle) || die "no program: give --program PATH"
    fi
fi
# Full paths as given, links kept: another machine has the names that were
# set up there, not necessarily what they point to here.
PROGRAM=$(realpath -sm -- "$PROGRAM")

# The options that decide the segments; everything else passes through.
FPS=60
START=0
STOP=""
SEED=""
DATA=""
SIZE=""
PASS=()
while [ $# -gt 0 ]; do
    case "$1" in
    --fps) FPS=${2:-}; shift 2 || die "--fps needs a value" ;;
    --start-at) START=${2:-}; shift 2 || die "--start-at needs a value" ;;
    --stop-at) STOP=${2:-}; shift 2 || die "--stop-at needs a value" ;;
    --seed) SEED=${2:-}; shift 2 || die "--seed needs a value" ;;
    --data) DATA=${2:-}; shift 2 || die "--data needs a value" ;;
    --capture | --timedemo) die "$1 is the script's own business" ;;
    --size | --mode)
        [ "$1" = --mode ] && [ -n "$SIZE" ] || SIZE=${2:-}
        PASS+=("$1" "${2:-}")
        shift 2 || die "$1 needs a value"
        ;;
    *) PASS+=("$1"); shift ;;
    esac
done
for value in "$FPS" "$START" ${STOP:+"$STOP"} ${SEED:+"$SEED"}; do
    [[ "$value" =~ ^[0-9]+$ ]] || die "'$value' is not a whole number"
done
[ "$FPS" -ge 1 ] && [ "$FPS" -le 1000 ] || die "--fps must be 1..1000"

# The data set as the program would find it, named by its full path so that
# every segment anywhere reads the same one.
holds_show() { [ -f "$1/vigildnb.mp3" ] || compgen -G "$1/*.g3d" >/dev/null; }
if [ -n "$DATA" ]; then
    [ -d "$DATA" ] || die "no data folder $DATA"
elif holds_show data; then
    DATA=data
elif holds_show "$(dirname "$(readlink -f "$PROGRAM")")/../share/ostravelle"; then
    DATA="$(dirname "$(readlink -f "$PROGRAM")")/../share/ostravelle"
else
    die "no show here: run where data/ is, or pass --data DIR"
fi
DATA=$(realpath -sm -- "$DATA")
case $DATA$PWD$PROGRAM in *$'\n'*) die "paths must not hold line breaks" ;; esac

if [ -z "$SEED" ]; then
    # One seed for every segment, or their noise would not fit together.
    SEED=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    say "--seed $SEED"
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

EXT=""
case "${OUT,,}" in
*.mp4) EXT=mp4 ;;
*.mkv) EXT=mkv ;;
esac
[ -z "$EXT" ] && [ -e "$OUT" ] && [ ! -d "$OUT" ] && die "$OUT exists and is not a folder"

SEG_FIRST=() SEG_LAST=() SEG_START=() SEG_STOP=() SEG_PIECE=()
for ((i = 0; i < SEGMENTS; i++)); do
    a=$((FIRST + i * TOTAL / SEGMENTS))
    b=$((FIRST + (i + 1) * TOTAL / SEGMENTS)) # first frame of the next segment
    SEG_FIRST+=("$a")
    SEG_LAST+=("$((b - 1))")
    SEG_START+=("$(frame_ms "$a")")
    if [ $((i + 1)) -lt "$SEGMENTS" ]; then
        SEG_STOP+=("$(($(frame_ms "$b") - 1))")
    else
        SEG_STOP+=("${STOP:-2147483647}")
    fi
    SEG_PIECE+=("$(printf 'piece_%04d%s' "$i" "${EXT:+.$EXT}")")
done

if [ "$PLAN" = 1 ]; then
    # One line per segment, then the join: line N of the output is segment
    # N-1, ready for a job array or any runner; the last line joins them.
    mkdir -p "$(dirname "$OUT")"
    OUT_ABS="$(realpath -sm -- "$(dirname "$OUT")")/$(basename "$OUT")"
    PIECES="$OUT_ABS.pieces"
    mkdir -p "$PIECES"
    compgen -G "$PIECES/piece_*" >/dev/null && die "$PIECES already holds pieces: join or remove them first"
    write_manifest "$PIECES"
    for ((i = 0; i < SEGMENTS; i++)); do
        echo "cd $(q "$PWD") && $(qall "$PROGRAM" "${PASS[@]}" --data "$DATA" --fps "$FPS" --seed "$SEED" \
            --start-at "${SEG_START[i]}" --stop-at "${SEG_STOP[i]}" --capture "$PIECES/${SEG_PIECE[i]}")"
    done
    qall "$ME" --join "$PIECES" "$OUT_ABS"
    echo
    exit 0
fi

# Checks before anything renders: every missing tool and every machine's
# problem on a line of its own.
PROBLEMS=()
command -v parallel >/dev/null || PROBLEMS+=("GNU parallel is missing (Debian package 'parallel')")
if [ -n "$EXT" ]; then
    command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null ||
        PROBLEMS+=("ffmpeg is missing (Debian package 'ffmpeg'), needed for a video")
fi
if [ "$REMOTE" = 1 ]; then
    command -v rsync >/dev/null || PROBLEMS+=("rsync is missing (Debian package 'rsync'), needed to bring pieces back")
fi
for h in "${!HOST_LOGINS[@]}"; do
    [ -z "${HOST_LOGINS[h]}" ] && { [ -x "$PROGRAM" ] || PROBLEMS+=("no program at $PROGRAM"); }
done
if [ ${#PROBLEMS[@]} -gt 0 ]; then
    for p in "${PROBLEMS[@]}"; do say "$p"; done
    exit 1
fi

CHECKS=$(mktemp -d)
PARTS=$CHECKS # removed on any exit from here on
LOCAL_CORES=$(nproc 2>/dev/null || echo 1)
if [ "$REMOTE" = 1 ]; then
    sh -c "$CHECK_SH" sh "$PROGRAM" "$DATA" "$([ -n "$EXT" ] && echo 1 || echo 0)" >"$CHECKS/here" 2>/dev/null &
    CHECK_PIDS+=($!)
    for h in "${!HOST_LOGINS[@]}"; do
        [ -n "${HOST_LOGINS[h]}" ] || continue
        host_cmd "$h" "$CHECK_SH" "$PROGRAM" "$DATA" "$([ -n "$EXT" ] && echo 1 || echo 0)"
        timeout -k 5 $((CONNECT_TIMEOUT + 60)) "${CMD[@]}" </dev/null >"$CHECKS/$h" 2>"$CHECKS/$h.err" &
        CHECK_PIDS+=($!)
    done
    for pid in "${CHECK_PIDS[@]}"; do wait "$pid" || true; done
    CHECK_PIDS=()
    here_version=$(sed -n 's/^version //p' "$CHECKS/here")
    here_data=$(sed -n 's/^data //p' "$CHECKS/here")
    for h in "${!HOST_LOGINS[@]}"; do
        [ -n "${HOST_LOGINS[h]}" ] || continue
        name=${HOST_NAMES[h]}
        if ! grep -q '^cores ' "$CHECKS/$h"; then
            err=$(tr '\r' '\n' <"$CHECKS/$h.err" | grep -v '^[[:space:]]*$' | tail -n 1)
            say "$name does not answer (${err:-no reply within $((CONNECT_TIMEOUT + 60)) s}): dropped"
            HOST_SEATS[h]=0
            continue
        fi
        while IFS= read -r line; do PROBLEMS+=("$name: $line"); done < <(sed -n 's/^problem //p' "$CHECKS/$h")
        version=$(sed -n 's/^version //p' "$CHECKS/$h")
        data=$(sed -n 's/^data //p' "$CHECKS/$h")
        [ -z "$version" ] || [ -z "$here_version" ] || [ "$version" = "$here_version" ] ||
            PROBLEMS+=("$name: the program is '$version', here '$here_version'")
        [ -z "$data" ] || [ -z "$here_data" ] || [ "$data" = "$here_data" ] ||
            PROBLEMS+=("$name: the data set in $DATA differs from this machine's")
        [ -n "${HOST_SEATS[h]}" ] || HOST_SEATS[h]=$(sed -n 's/^cores //p' "$CHECKS/$h")
    done
    if [ ${#PROBLEMS[@]} -gt 0 ]; then
        for p in "${PROBLEMS[@]}"; do say "$p"; done
        die "nothing rendered"
    fi
fi
SEATS=0
for h in "${!HOST_SEATS[@]}"; do
    [ -n "${HOST_SEATS[h]}" ] || HOST_SEATS[h]=$LOCAL_CORES
    [[ "${HOST_SEATS[h]}" =~ ^[0-9]+$ ]] || HOST_SEATS[h]=1
    SEATS=$((SEATS + HOST_SEATS[h]))
done
[ "$SEATS" -ge 1 ] || die "no machine left to render on"
rm -rf "$CHECKS"
PARTS=""

# The run's folder beside OUT, full path: segments on a machine that sees it
# render straight into it.
mkdir -p "$(dirname "$OUT")" || die "cannot make the folder $(dirname "$OUT")"
OUT_DIR_ABS=$(realpath -sm -- "$(dirname "$OUT")")
PARTS=$(mktemp -d "$OUT_DIR_ABS/.capture-parts.XXXXXX")
RUN=${PARTS##*.}
mkdir "$PARTS"/{pieces,incoming,logs,jobs,seats,dead}
for h in "${!HOST_SEATS[@]}"; do
    [ "${HOST_SEATS[h]}" -ge 1 ] || : >"$PARTS/dead/$h"
done
# A time limit per segment unless given: a minute, a second for every 10 s
# of show played unseen before it, and per frame a second for every
# 1024x768 pixels of frame size (at least a second).
if [[ "$SIZE" =~ ^([0-9]+)x([0-9]+)$ ]]; then
    PER_FRAME=$(((BASH_REMATCH[1] * BASH_REMATCH[2] + 786431) / 786432))
else
    PER_FRAME=1
fi
WORK=$PWD
declare -p HOST_NAMES HOST_LOGINS HOST_SEATS SSH_CMD SSH_OPTS RSYNC_RSH PROGRAM PASS DATA FPS SEED \
    WORK OUT_DIR_ABS RUN EXT SEGMENT_TIMEOUT CONNECT_TIMEOUT PER_FRAME \
    SEG_FIRST SEG_LAST SEG_START SEG_STOP SEG_PIECE | sed 's/^declare /declare -g /' >"$PARTS/config"
write_manifest "$PARTS/pieces"

# GNU parallel only runs the jobs here; each job picks its machine. A job
# being stopped gets time to reach its machine and clean up there.
parallel --will-cite --ungroup --halt now,fail=1 --jobs "$SEATS" \
    --termseq "TERM,$(((CONNECT_TIMEOUT + 45) * 1000)),KILL,25" \
    -q "$ME" --run-segment "$PARTS" {} ::: $(seq 0 $((SEGMENTS - 1))) &
PAR_PID=$!
rc=0
wait "$PAR_PID" || rc=$?
PAR_PID=""
[ "$rc" = 0 ] || die "the capture failed: $OUT was not written"
join_pieces "$PARTS/pieces" "$OUT"
