#!/usr/bin/env bash
# Times whole compiles of the generated programs: ours (BM_CompileGeneratedProgram,
# source to target file through CompileCppFile) against `tcc -c` and
# `g++ -m32 -O0 -c` on the C variant of the same program, with the ratios.
#   bash bench/compare_compile.sh               programs of 1000, 10000 and 100000 lines
#   bash bench/compare_compile.sh 1000 10000    the programs of these line counts
# Environment: BUILD_DIR (default build), REPETITIONS of our benchmark (default 3).
# The other compilers are timed best of 3, wall clock, start-up included; ours
# is the best repetition's real time per iteration.
set -euo pipefail
cd "$(dirname "$0")/.."

# best_ms CMD...: best of 3 wall-clock runs of the command, in milliseconds;
# build_bench JOBS: builds the benchmarks and sets build_dir, repetitions, bench.
source scripts/timing.sh

sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 100000)
build_bench 4

declare -A c_program
while read -r lines _ c; do c_program[$lines]=$c; done \
  < <("$bench" --write_generated_programs="$(IFS=,; echo "${sizes[*]}")")

declare -A tcc_ms gxx_ms
object=$(mktemp /tmp/vorel_compare.XXXXXX.o)
csv=$(mktemp /tmp/vorel_compare.XXXXXX.csv)
trap 'rm -f "$object" "$csv"' EXIT
for n in "${sizes[@]}"; do
  tcc_ms[$n]=-; gxx_ms[$n]=-
  if command -v tcc >/dev/null 2>&1; then tcc_ms[$n]=$(best_ms tcc -c "${c_program[$n]}" -o "$object"); fi
  if command -v g++ >/dev/null 2>&1; then
    gxx_ms[$n]=$(best_ms g++ -m32 -O0 -c "${c_program[$n]}" -o "$object")
  fi
done

"$bench" --benchmark_filter="^BM_CompileGeneratedProgram/($(IFS='|'; echo "${sizes[*]}"))\$" \
  --benchmark_repetitions="$repetitions" --benchmark_out="$csv" --benchmark_out_format=csv >&2
declare -A ours
while IFS=, read -r name _ real _ unit_name _; do
  name=${name//\"/}
  case $name in BM_CompileGeneratedProgram/*[0-9]) ;; *) continue ;; esac
  prev=${ours[$name]:-}
  if [ -z "$prev" ] || awk -v a="$real" -v b="$prev" 'BEGIN { exit !(a < b) }'; then ours[$name]=$real; fi
done < <(sed -n '/^name,/,$p' "$csv" | tail -n +2)

echo
echo "whole compiles, milliseconds (ratio: ours / theirs)"
printf '%8s %10s %10s %8s %12s %8s\n' lines vorel "tcc -c" ratio "g++ -O0 -c" ratio
for n in "${sizes[@]}"; do
  awk -v n="$n" -v v="${ours[BM_CompileGeneratedProgram/$n]:--}" -v t="${tcc_ms[$n]}" -v g="${gxx_ms[$n]}" \
    'function ratio(a, b) { return (a == "-" || b == "-" || b == 0) ? "-" : sprintf("%.2fx", a / b) }
     BEGIN { printf "%8d %10s %10s %8s %12s %8s\n", n, v, t, ratio(v, t), g, ratio(v, g) }'
done
