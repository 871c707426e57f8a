# Shared by the timing scripts (sourced).

# Best of 3 wall-clock runs of the command, in milliseconds.
best_ms() {
  local best=0 start end us
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s%N)
    us=$(( (end - start) / 1000 ))
    if [ "$best" -eq 0 ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

# Reads BUILD_DIR (default build) and REPETITIONS (default 3) into build_dir and
# repetitions, sets bench to the benchmark program there, and configures and
# builds it with the given number of parallel jobs.
build_bench() {
  build_dir=${BUILD_DIR:-build}
  repetitions=${REPETITIONS:-3}
  bench="$build_dir/vorel_bench"
  cmake -S . -B "$build_dir" >/dev/null
  cmake --build "$build_dir" --target vorel_bench -j"$1" 2>&1 | tail -1
}
