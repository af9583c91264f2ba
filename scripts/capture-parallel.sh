#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Split capture with GNU parallel: the program cuts the capture into segments
# (--segments N --plan), renders one per job (--segment I) and joins the
# pieces (--join); GNU parallel runs the jobs here and on other machines
# (its sshlogins, slots, retries on another machine, time limits, transfer
# back and clean-up, job log). This script adds what parallel lacks: the
# check, before anything renders, that every machine has this program's
# version and data set; pieces rendered straight into the pieces folder
# where a machine shares this disk; and stopping every job on a signal.
#
# Finished pieces stay in OUT.pieces when a run fails or is stopped: the same
# command again renders only what is missing. --cleanup removes them.
set -euo pipefail

say() { echo "capture-parallel: $*" >&2; }
die() {
    say "$*"
    exit 1
}
usage() {
    cat >&2 <<'EOF'
usage: capture-parallel.sh [--segments N] [--jobs N] [-S|--sshlogin LOGINS]...
                           [--sshloginfile FILE]... [--program PATH]
                           [--timeout SECONDS] [--retries N] [--cleanup]
                           OUT [program options]
EOF
    exit 2
}

# A word quoted for any POSIX shell, bare when it needs no quotes.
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

# The program this script drives: --program, ./ostravelle, the build
# beside this script, or the one on PATH.
find_program() { # GIVEN
    local here
    here=$(dirname "$(readlink -f "$0")")
    if [ -n "$1" ]; then
        printf '%s' "$1"
    elif [ -x ./ostravelle ]; then
        printf '%s' ./ostravelle
    elif [ -x "$here/../build/ostravelle" ]; then
        printf '%s' "$here/../build/ostravelle"
    else
        command -v ostravelle || die "no program: give --program PATH"
    fi
}

# What a machine has: the program's version, the data set's checksum, the
# token when it sees this machine's pieces folder, and rsync. Run there by sh.
# shellcheck disable=SC2016 # expanded over there
check_command() { # PROGRAM DATA TOKEN-FILE
    printf 'echo "version $(%s --version 2>/dev/null | head -n 1)"; ' "$(q "$1")"
    printf 'echo "data $(cd %s 2>/dev/null && find -L . -maxdepth 1 -type f -print0 | xargs -0 md5sum |' "$(q "$2")"
    printf ' LC_ALL=C sort | md5sum)"; echo "token $(cat %s 2>/dev/null)"; ' "$(q "$3")"
    printf 'echo "rsync $(command -v rsync)"; echo checked'
}

# Every machine named by -S and --sshloginfile, one a line, as parallel
# reads them; ':' (or "N/:") is this one.
list_logins() { # LOGINS-FILE
    local entry
    while IFS= read -r entry; do
        entry=${entry#"${entry%%[![:space:]]*}"}
        case $entry in '' | '#'*) continue ;; esac
        printf '%s\n' "$entry"
    done <"$1"
}

value() { sed -n "s/^$1 //p" "$2"; } # KEY FILE

is_here() { [[ "$1" =~ ^([0-9]+/)?:$ ]]; }

# Checks every other machine at once; prints the logins that answered and
# see the pieces folder ("shared") or not ("own"). Status 1 after one line
# per problem when a machine differs from this one.
check_machines() { # LOGINS-FILE PROGRAM DATA TOKEN-FILE
    local dir login i=0 problems=0
    dir=$(mktemp -d)
    sh -c "$(check_command "$2" "$3" "$4")" >"$dir/here"
    while IFS= read -r login; do
        is_here "$login" && continue
        timeout -k 5 60 parallel --will-cite --nonall -S "$login" "$(check_command "$2" "$3" "$4")" \
            >"$dir/$i" 2>/dev/null </dev/null &
        printf '%s\n' "$login" >"$dir/$i.login"
        i=$((i + 1))
    done < <(list_logins "$1")
    wait
    for ((i = i - 1; i >= 0; i--)); do
        login=$(cat "$dir/$i.login")
        if [ "$(tail -n 1 "$dir/$i")" != checked ]; then
            say "$login does not answer: left out"
        elif [ "$(value version "$dir/$i")" = "" ]; then
            say "$login: no program at $2"
            problems=1
        elif [ "$(value version "$dir/$i")" != "$(value version "$dir/here")" ]; then
            say "$login: the program is '$(value version "$dir/$i")', here '$(value version "$dir/here")'"
            problems=1
        elif [ "$(value data "$dir/$i")" = "" ]; then
            say "$login: no data folder at $3"
            problems=1
        elif [ "$(value data "$dir/$i")" != "$(value data "$dir/here")" ]; then
            say "$login: the data set in $3 differs from this machine's"
            problems=1
        elif [ "$(value token "$dir/$i")" = "$(value token "$dir/here")" ]; then
            printf 'shared %s\n' "$login"
        elif [ "$(value rsync "$dir/$i")" = "" ]; then
            say "$login: rsync is missing (Debian package 'rsync'), needed to bring pieces back"
            problems=1
        else
            printf 'own %s\n' "$login"
        fi
    done
    rm -rf "$dir"
    return $problems
}

PARALLEL_PID=""
TOKEN_FILE=""
# The work folder of this run on machines without the shared disk, and
# those machines: GNU parallel leaves what a stopped job or a returned
# frame folder had there, so the run removes the folder itself.
WORK_FOLDER=""
LOCAL_WORK=""
OWN_LOGINS=()
tidy_work_folders() {
    [ ${#OWN_LOGINS[@]} -gt 0 ] || return 0
    timeout -k 5 60 parallel --will-cite --nonall "${OWN_LOGINS[@]}" "rm -rf $(q "$WORK_FOLDER")" \
        </dev/null >/dev/null 2>&1 || true
    OWN_LOGINS=()
}
on_exit() {
    [ -z "$TOKEN_FILE" ] || rm -f "$TOKEN_FILE"
    [ -z "$LOCAL_WORK" ] || rm -rf -- "$LOCAL_WORK"
    tidy_work_folders
}
# GNU parallel stops its jobs here and on other machines when it is told to.
on_signal() { # STATUS
    trap '' INT TERM HUP
    say "stopping"
    if [ -n "$PARALLEL_PID" ]; then
        kill -TERM "$PARALLEL_PID" 2>/dev/null || true
        wait "$PARALLEL_PID" 2>/dev/null || true
    fi
    exit "$1"
}

main() {
    local segments=4 jobs=() logins_file program="" parallel_opts=() retries=2 cleanup=0
    logins_file=$(mktemp)
    # shellcheck disable=SC2064 # the file's name is known now
    trap "rm -f $(q "$logins_file"); on_exit" EXIT
    while [ $# -gt 0 ]; do
        case $1 in
        --segments) [ $# -ge 2 ] || usage; segments=$2; shift 2 ;;
        --jobs) [ $# -ge 2 ] || usage; jobs=(--jobs "$2"); shift 2 ;;
        -S | --sshlogin) [ $# -ge 2 ] || usage; tr ',' '\n' <<<"$2" >>"$logins_file"; shift 2 ;;
        --sshloginfile | --slf)
            if [ $# -lt 2 ] || [ ! -r "$2" ]; then die "${2:-}: no sshlogin file to read"; fi
            cat -- "$2" >>"$logins_file"
            echo >>"$logins_file"
            shift 2
            ;;
        --program) [ $# -ge 2 ] || usage; program=$2; shift 2 ;;
        --timeout) [ $# -ge 2 ] || usage; parallel_opts+=(--timeout "$2"); shift 2 ;;
        --retries) [ $# -ge 2 ] || usage; retries=$2; shift 2 ;;
        --cleanup) cleanup=1; shift ;;
        -h | --help) usage ;;
        -*) say "unknown option '$1'"; usage ;;
        *) break ;;
        esac
    done
    [ $# -ge 1 ] || usage
    local out=$1 opts seed=""
    shift
    opts=("$@")
    command -v parallel >/dev/null || die "GNU parallel is missing (Debian package 'parallel')"
    program=$(realpath -sm -- "$(find_program "$program")")
    out=$(realpath -sm -- "$out")

    # One seed for every piece, or their noise would not fit together: the
    # one given, else the one the pieces already there were made with.
    local i
    for ((i = 0; i < ${#opts[@]}; i++)); do [ "${opts[i]}" = --seed ] && seed=${opts[i + 1]:-}; done
    if [ -z "$seed" ]; then
        seed=$(sed -n 's/^seed //p' "$out.pieces/segments" 2>/dev/null || true)
        [ -n "$seed" ] || seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
        say "--seed $seed"
        opts+=(--seed "$seed")
    fi
    local split=(--capture "$out" "${opts[@]}" --segments "$segments")

    local plan pieces data
    plan=$("$program" "${split[@]}" --plan) || die "nothing rendered"
    pieces=$(sed -n 's/^pieces //p' <<<"$plan")
    data=$(sed -n 's/^data //p' <<<"$plan")
    # Named in full: the jobs and the join run elsewhere.
    split+=(--data "$data")
    if [ "$cleanup" = 1 ]; then
        rm -rf -- "$pieces"
        say "removed $pieces"
        return 0
    fi
    local missing
    missing=$(awk '$1 == "segment" && $5 == "missing" { print $2, $6 }' <<<"$plan")
    if [ -n "$missing" ]; then
        [ -s "$logins_file" ] || echo : >"$logins_file"
        render "$program" "$out" "$pieces" "$data" "$logins_file" "$missing" "$retries" \
            "${jobs[@]}" "${parallel_opts[@]}" -- "${split[@]}"
    fi
    "$program" "${split[@]}" --join || die "not joined: $out was not written"
}

# Renders the missing segments (lines "INDEX PIECE") with GNU parallel.
render() { # PROGRAM OUT PIECES DATA LOGINS-FILE MISSING RETRIES [PARALLEL OPTIONS] -- SPLIT...
    local program=$1 out=$2 pieces=$3 data=$4 logins_file=$5 missing=$6 retries=$7 popts=()
    shift 7
    while [ "$1" != -- ]; do popts+=("$1"); shift; done
    shift
    local split=("$@") logins=() kind login machines token
    TOKEN_FILE="$pieces/.token.$$"
    token=$(od -An -N8 -tx8 /dev/urandom | tr -d ' ')
    echo "$token" >"$TOKEN_FILE"
    if grep -qvE '^([0-9]+/)?:$' <(list_logins "$logins_file"); then
        command -v rsync >/dev/null || die "rsync is missing (Debian package 'rsync'), needed to bring pieces back"
        machines=$(check_machines "$logins_file" "$program" "$data" "$TOKEN_FILE") || die "nothing rendered"
        while read -r kind login; do
            [ -n "$login" ] || continue
            logins+=(-S "$login")
            [ "$kind" = own ] && OWN_LOGINS+=(-S "$login")
        done <<<"$machines"
    fi
    while read -r login; do is_here "$login" && logins+=(-S "$login"); done < <(list_logins "$logins_file")
    [ ${#logins[@]} -ge 1 ] || die "no machine left to render on"

    # A machine that sees the pieces folder renders into it; any other in
    # parallel's work folder there, whose piece parallel brings back into
    # the same place here (it runs beside OUT) and then removes there.
    local base job
    base=$(basename "$out")
    job="if [ \"\$(cat $(q "$TOKEN_FILE") 2>/dev/null)\" = $token ]; then o=$(q "$out");"
    job+=" else o=$(q "$base"); mkdir -p $(q "$base.pieces"); fi;"
    job+=" exec $(qall "$program" "${split[@]:2}") --capture \"\$o\" --segment {1}"
    if [ ${#OWN_LOGINS[@]} -gt 0 ]; then
        WORK_FOLDER=".ostravelle-capture-$token"
        # Jobs here run in it too, beside OUT.
        LOCAL_WORK="$(dirname "$out")/$WORK_FOLDER"
        popts+=(--workdir "$WORK_FOLDER" --return "$base.pieces/{2}" --cleanup)
        export PARALLEL_RSYNC_OPTS="-rlDzR --ignore-missing-args"
    fi
    local status=0
    cd "$(dirname "$out")"
    parallel --will-cite --colsep ' ' --retries "$retries" --joblog "$pieces/joblog" "${logins[@]}" \
        --termseq TERM,5000,KILL,25 "${popts[@]}" "$job" <<<"$missing" &
    PARALLEL_PID=$!
    wait "$PARALLEL_PID" || status=$?
    PARALLEL_PID=""
    tidy_work_folders
    [ "$status" = 0 ] && return 0
    # GNU parallel's status counts the failed jobs up to 100.
    local what="$status segment(s) failed"
    [ "$status" -le 100 ] || what="GNU parallel ended with status $status"
    die "$what; the finished pieces stay in $pieces: the same command renders only the rest"
}

trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP
main "$@"
