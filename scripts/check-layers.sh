#!/usr/bin/env bash
# Fails on any #include "..." that runs up a layer. A library file includes its
# own layer and the layers below it, and a higher layer only through one of its
# *_services.h headers; the sealed layers reach nothing above them at all (the
# core calls the stages above it through its own seam, core/stage_seam.h). The
# library never includes the host side; the host side includes only itself and
# the exported interface with the callback types.
#
#   bash scripts/check-layers.sh [ROOT]    ROOT: the source tree (default: this one)

# The library's layers from the floor up, in the order of the stages of a
# compile; a path belongs to the longest entry it starts with.
LAYERS=(
  api/vorel.h    # the exported functions and the host callback types
  core
  preprocessor
  parser         # declarations, expressions and statements call each other
  codegen
  output
  debugger
  api
)
# Layers that include nothing above them, not even a *_services.h.
SEALED=(api/vorel.h core)
# The host side: its directories, and what they may include.
HOST_SIDE=(host tools)
HOST_INCLUDES=(api/vorel.h host)

set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# Sets `layer` to the rank in LAYERS of a path, -1 when no layer names it.
layer_of() {
  local path="$1" length=0 i entry
  layer=-1
  for i in "${!LAYERS[@]}"; do
    entry="${LAYERS[$i]}"
    if [[ "$path" == "$entry" || "$path" == "$entry"/* ]] && ((${#entry} > length)); then
      layer=$i
      length=${#entry}
    fi
  done
}

starts_with_any() {
  local path="$1" entry
  shift
  for entry in "$@"; do
    [[ "$path" == "$entry" || "$path" == "$entry"/* ]] && return 0
  done
  return 1
}

# Sets `reason` to why `file` may not include `target`; empty when it may.
refuse() {
  local file="$1" target="$2" from
  reason=
  if starts_with_any "$file" "${HOST_SIDE[@]}"; then
    starts_with_any "$target" "${HOST_INCLUDES[@]}" "${file%%/*}" ||
      reason="the host side includes only ${HOST_INCLUDES[*]} and its own directory"
    return 0
  fi
  if starts_with_any "$target" "${HOST_SIDE[@]}"; then
    reason="the library never includes the host side"
    return 0
  fi
  layer_of "$file"
  from=$layer
  layer_of "$target"
  if ((layer < 0)); then
    reason="no layer holds it"
  elif ((layer > from)); then
    if starts_with_any "$file" "${SEALED[@]}"; then
      reason="${LAYERS[$from]} reaches nothing above itself"
    elif [[ "$target" != *_services.h ]]; then
      reason="${LAYERS[$from]} reaches ${LAYERS[$layer]} only through a *_services.h"
    fi
  fi
  return 0
}

failures=0
dirs=()
for d in "${LAYERS[@]}" "${HOST_SIDE[@]}"; do
  [[ -d "$d" ]] && dirs+=("$d")
done
while IFS= read -r line; do
  file="${line%%:*}"
  rest="${line#*:}"
  number="${rest%%:*}"
  target="${rest#*:}"
  target="${target#*\"}"
  target="${target%%\"*}"
  refuse "$file" "$target"
  if [[ -n "$reason" ]]; then
    echo "$file:$number: includes \"$target\": $reason"
    failures=$((failures + 1))
  fi
done < <(printf '%s\n' "${dirs[@]}" | sort -u |
         xargs -I{} find {} -type f \( -name '*.h' -o -name '*.cpp' \) |
         sort | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null || true)

if ((failures > 0)); then
  echo "$failures include(s) run up a layer"
  exit 1
fi
echo "no include runs up a layer"
