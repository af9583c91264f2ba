#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The code's layering, checked on the sources: an include only points down
# (shell -> capture, inspector -> show -> render, effects, scene, assets ->
# services -> platform), no two units (a header and its source) reach each
# other in a circle, SDL is included only in platform/, only the process
# runner starts programs, and the effects that the show never creates
# (effects/unused/) are included only by the renderer, which owns their
# empty slots, and by each other. The build refuses the first and second on
# its own (each folder's library sees only the folders below it); this also
# covers circles inside one library, the starting of programs and the
# unused effects.
set -euo pipefail
SRC="$(cd "$(dirname "$0")/../../src" && pwd)"
cd "$SRC"

rank() {
  case "$1" in
    shell) echo 0 ;;
    capture | inspector) echo 1 ;;
    show) echo 2 ;;
    render | effects | scene | assets) echo 3 ;;
    services) echo 4 ;;
    platform) echo 5 ;;
    *) echo 9 ;;
  esac
}

fail=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

while IFS= read -r file; do
  from_dir=${file%%/*}
  from_unit=${file%.*}
  while IFS= read -r target; do
    to_dir=${target%%/*}
    [ -e "$target" ] || continue  # resources/, tools' formats: no layer of src/
    to_unit=${target%.*}
    if [ "$from_dir" != "$to_dir" ]; then
      from_rank=$(rank "$from_dir")
      to_rank=$(rank "$to_dir")
      if [ "$to_rank" -lt "$from_rank" ] || { [ "$to_rank" -eq "$from_rank" ] && [ "$from_rank" -ne 3 ]; }; then
        echo "upward include: $file includes $target" >&2
        fail=1
      fi
    fi
    case "$target" in
      effects/unused/*)
        case "$file" in
          effects/unused/* | render/CiRendererGL.cpp) ;;
          *)
            echo "effect the show never creates: $file includes $target" >&2
            fail=1
            ;;
        esac
        ;;
    esac
    [ "$from_unit" != "$to_unit" ] && echo "$from_unit $to_unit" >> "$edges"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)

if ! tsort "$edges" > /dev/null 2> "$edges.err"; then
  echo "circular includes between units of src/:" >&2
  cat "$edges.err" >&2
  fail=1
fi
rm -f "$edges.err"

sdl=$(grep -rlE '#include <SDL' --include='*.cpp' --include='*.h' . | grep -v '^\./platform/' || true)
if [ -n "$sdl" ]; then
  echo "SDL included outside platform/: $sdl" >&2
  fail=1
fi

spawners=$(grep -rlE '\b(fork|vfork|execl|execlp|execle|execv|execvp|execvpe|posix_spawnp?|popen|system)[[:space:]]*\(' \
             --include='*.cpp' --include='*.h' . | grep -v '^\./platform/PlatProcess\.' || true)
if [ -n "$spawners" ]; then
  echo "programs started outside platform/PlatProcess: $spawners" >&2
  fail=1
fi

[ "$fail" -eq 0 ] && echo "layers: every include points down, no circles"
exit "$fail"
