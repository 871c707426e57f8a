#!/usr/bin/env bash
# Times the front end against tcc on the same generated GBK units: our lexing
# through the token source against `tcc -E`, our declaration parsing against
# `tcc -c`, per unit size, with the ratios (ours / tcc).
#   scripts/compare-tcc.sh                    units of 10000, 100000 and 1000000 lines
#   scripts/compare-tcc.sh 10000 100000       the units of these line counts
# Environment: BUILD_DIR (default build), REPETITIONS of our benchmarks (default 3),
# MAX_PARSE_LINES: units above it are only lexed, not parsed (to leave out a
# parse that would take too long).
# tcc is timed best of 3, wall clock, start-up included; our figures are the
# best repetition's real time per iteration. tcc -c compiles the function
# bodies fully, while our declaration parse skips them whole.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v tcc >/dev/null 2>&1; then
  echo "tcc is not installed (apt-get install -y tcc): nothing to compare with" >&2
  exit 1
fi

# best_ms CMD...: best of 3 wall-clock runs of the command, in milliseconds;
# build_bench JOBS: builds the benchmarks and sets build_dir, repetitions, bench.
source scripts/timing.sh

sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000 1000000)
build_bench 6
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")

# The units, written once: "lines path" per line.
declare -A unit
while read -r lines path; do unit[$lines]=$path; done \
  < <("$bench" --write_generated_units="$(IFS=,; echo "${sizes[*]}")")
for n in "${sizes[@]}"; do
  [ -n "${unit[$n]:-}" ] || { echo "the unit of $n lines was not written" >&2; exit 1; }
done

declare -A tcc_e tcc_c
for n in "${sizes[@]}"; do
  echo "timing tcc on ${unit[$n]}" >&2
  tcc_e[$n]=$(best_ms tcc -E "${unit[$n]}" -o /dev/null)
  tcc_c[$n]=$(best_ms tcc -c "${unit[$n]}" -o /dev/null)
done

# Our two benchmarks over the same units; the best repetition of each.
csv=$(mktemp /tmp/vorel_compare_tcc.XXXXXX.csv)
trap 'rm -f "$csv"' EXIT
parse_sizes=()
for n in "${sizes[@]}"; do
  if [ -z "${MAX_PARSE_LINES:-}" ] || [ "$n" -le "$MAX_PARSE_LINES" ]; then parse_sizes+=("$n"); fi
done
filter="^BM_LexGeneratedUnit/($(IFS='|'; echo "${sizes[*]}"))\$"
if [ ${#parse_sizes[@]} -gt 0 ]; then
  filter="$filter|^BM_ParseGeneratedUnit/($(IFS='|'; echo "${parse_sizes[*]}"))\$"
fi
"$bench" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
  --benchmark_out="$csv" --benchmark_out_format=csv >&2

declare -A ours
failed=0
while IFS=, read -r name _ real _ unit_name _ _ _ error message _; do
  name=${name//\"/}
  case $name in BM_*GeneratedUnit/*[0-9]) ;; *) continue ;; esac
  if [ "$error" = "true" ]; then
    echo "$name failed: $message" >&2
    failed=1
    continue
  fi
  [ "$unit_name" = "ms" ] || { echo "$name: unexpected time unit $unit_name" >&2; exit 1; }
  prev=${ours[$name]:-}
  if [ -z "$prev" ] || awk -v a="$real" -v b="$prev" 'BEGIN { exit !(a < b) }'; then
    ours[$name]=$real
  fi
done < <(sed -n '/^name,/,$p' "$csv" | tail -n +2)
[ $failed -eq 0 ] || exit 1

echo
echo "front end (${build_type:-default} build) against tcc $(tcc -v 2>&1 | awk '{ print $3 }'), milliseconds"
printf '%10s %10s %10s %8s %12s %10s %8s\n' lines lex "tcc -E" ratio "decl parse" "tcc -c" ratio
for n in "${sizes[@]}"; do
  lex=${ours[BM_LexGeneratedUnit/$n]}
  parse=${ours[BM_ParseGeneratedUnit/$n]:-}
  awk -v n="$n" -v lex="$lex" -v te="${tcc_e[$n]}" -v parse="$parse" -v tc="${tcc_c[$n]}" \
    'BEGIN { printf "%10d %10.1f %10.1f %7.1fx ", n, lex, te, lex / te
             if (parse == "") printf "%12s %10.1f %8s\n", "-", tc, "-"
             else printf "%12.1f %10.1f %7.1fx\n", parse, tc, parse / tc }'
done
