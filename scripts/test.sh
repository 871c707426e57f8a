#!/usr/bin/env bash
# Installs what is missing, builds the i386 library, its tests and Vorel.dll, and runs every test.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UBSan build in build-sanitize/ (no DLL)
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
[ "${1:-}" = "--sanitize" ] && sanitize=1

bash scripts/setup.sh
jobs=$(nproc)

if [ $sanitize -eq 1 ]; then
  dir=build-sanitize
  cmake -S . -B $dir -DVOREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  dir=build
  cmake -S . -B $dir >/dev/null
fi
cmake --build $dir -j"$jobs"
# The benchmarks are built (not run) so that they keep compiling.
if [ $sanitize -eq 0 ]; then cmake --build $dir --target vorel_bench -j"$jobs"; fi
ctest --test-dir $dir -j"$jobs" --output-on-failure

if [ $sanitize -eq 0 ]; then
  bash scripts/build-dll.sh
fi
