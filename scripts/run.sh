#!/usr/bin/env bash
# Installs what is missing, builds the vorel tool and compiles and runs one program:
#   bash scripts/run.sh examples/hello.cpp [-I DIR]...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: bash scripts/run.sh FILE [-I DIR]..." >&2
  exit 2
fi
source_file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
bash "$root/scripts/setup.sh"
echo "building the vorel tool in $root/build ..." >&2
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target vorel_tool -j"$(nproc)" >&2
exec "$root/build/vorel" run "$source_file" "$@"
