#!/usr/bin/env bash
# Compiles every test program and example, with and without -g, into DIR, so
# that the target files of two builds can be compared byte for byte:
#   bash scripts/snapshot-targets.sh build/vorel /tmp/before
#   ... change and rebuild ...
#   bash scripts/snapshot-targets.sh build/vorel /tmp/after && diff -r /tmp/before /tmp/after
# A unit that does not compile leaves its diagnostics in DIR instead.
set -euo pipefail
vorel=${1:?usage: snapshot-targets.sh VOREL DIR}
out=${2:?usage: snapshot-targets.sh VOREL DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
for source in "$root"/tests/programs/*.cpp "$root"/examples/*.cpp; do
    name=$(basename "$(dirname "$source")")_$(basename "$source" .cpp)
    for debug in "" -g; do
        target="$out/$name${debug:+.g}.krx"
        "$vorel" compile "$source" -o "$target" $debug >"$target.log" 2>&1 || true
        [ -s "$target.log" ] || rm -f "$target.log"
    done
done
echo "$(ls "$out"/*.krx 2>/dev/null | wc -l) target files in $out"
