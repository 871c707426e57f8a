#!/usr/bin/env bash
# The differential tester: random whole programs (tests/differential/generate.py)
# run with build/vorel and, built by g++ -m32 -std=c++98 -O0, natively; output and
# exit status must agree. Runs for SECONDS over the numbers FIRST, FIRST+1, ...
# (default: one taken from the clock, printed). A mismatch prints its number and a
# reduced program and fails the run; the programs stay in build-differential/.
#   scripts/differential.sh SECONDS [FIRST]
# Environment: DIFFERENTIAL_JOBS (default 8), DIFFERENTIAL_AVOID (features to
# leave out, comma-separated; default: those an open issue names).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: scripts/differential.sh SECONDS [FIRST]}
number=${2:-$(( $(date +%s) % 1000000 * 1000 ))}

bash scripts/setup.sh
command -v python3 >/dev/null || bash scripts/setup.sh python3
cmake -S . -B build >/dev/null
cmake --build build --target vorel_tool -j"$(nproc)" >/dev/null

work=build-differential
rm -rf "$work"
avoid=()
[ -n "${DIFFERENTIAL_AVOID+set}" ] && avoid=(--avoid "$DIFFERENTIAL_AVOID")
echo "differential: number $number (again: bash scripts/differential.sh $seconds $number)"
python3 tests/differential/run.py --seconds "$seconds" --first "$number" --vorel build/vorel \
    --work "$work" --jobs "${DIFFERENTIAL_JOBS:-8}" "${avoid[@]}"
