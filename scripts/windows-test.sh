#!/usr/bin/env bash
# The Windows tests: installs wine when missing, builds the Linux tool (for
# the reference target files), Vorel.dll and vorel.exe, and runs every test
# under tests/windows/ against them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/setup-windows.sh
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build >/dev/null
cmake --build build --target vorel_tool -j"$jobs"
JOBS="$jobs" bash scripts/build-windows-host.sh
failed=0
for test in tests/windows/*_test.sh; do
  echo "== $test"
  bash "$test" build-dll/vorel.exe build/vorel || failed=1
done
exit $failed
