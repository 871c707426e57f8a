#!/usr/bin/env bash
# Builds the fuzz targets and runs each one for DURATION seconds over its
# corpus, all at once. A crash, a leak, a sanitizer report, a time-out or a
# canary whose result changed fails the run; the input is left in
# build-fuzz/artifacts/.
#   scripts/fuzz.sh DURATION [TARGET...]    e.g. scripts/fuzz.sh 600 unit_compile
# New inputs go to build-fuzz/corpus/TARGET; fuzz/corpus/TARGET (committed
# starting inputs and reproducers) is only read, as are the test fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."

duration=${1:?usage: scripts/fuzz.sh DURATION [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(unit_compile external_name number_text debugger_expression
                                     debug_block precompiled_header precompiled_header_writer
                                     target_file)

bash fuzz/build.sh
out=$(realpath -m "${VOREL_FUZZ_BUILD:-build-fuzz}")
mkdir -p "$out/logs" "$out/artifacts"

# Generated starting inputs: whole programs, long chains and deep nesting for
# the whole-unit target; the test programs and examples compiled into target
# files (when the vorel tool is built) for the target-file target.
rm -rf "$out/inputs"
python3 fuzz/unit_inputs.py "$out/inputs/unit_compile"
mkdir -p "$out/inputs/target_file"
if [ -x build/vorel ]; then
  for source in tests/programs/*.cpp examples/*.cpp; do
    build/vorel compile "$source" -o "$out/inputs/target_file/$(basename "$source" .cpp).krx" \
        -I tests/programs >/dev/null 2>&1 || true
  done
fi

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  inputs=("fuzz/corpus/$t")
  options=()
  case $t in
    # Source texts: the test programs (their runtime.h is served), the
    # fixtures, the examples and the generated units, up to 64 KB each.
    unit_compile) inputs+=(tests/programs tests/fixtures examples "$out/inputs/unit_compile")
                  options=(-max_len=65536) ;;
    # Headers: the fixtures' and the test programs'.
    precompiled_header_writer) dict=(-dict=fuzz/dict/unit_compile.dict)
                               inputs+=(tests/fixtures tests/programs) ;;
    target_file) inputs+=("$out/inputs/target_file") ;;
  esac
  # Leaks are checked after every input; one input may take 10 seconds at most.
  "$out"/cmake/fuzz_"$t" -max_total_time="$duration" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" "${dict[@]}" "${options[@]}" \
      "$out/corpus/$t" "${inputs[@]}" >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=ok
  wait "${pids[$i]}" || status=FAILED
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/logs/$t.log")
  echo "fuzz_$t: ${execs:-?} executions, ${rate:-?} per second: $status"
  if [ $status != ok ]; then
    failed=$((failed + 1))
    grep -aE -A40 'ERROR|canary result|deadly|timeout|leak' "$out/logs/$t.log" | head -80 ||
      tail -20 "$out/logs/$t.log"
  fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ $failed -eq 0 ]
