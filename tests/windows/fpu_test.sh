#!/usr/bin/env bash
# The real Vorel.dll under a host that changes the floating-point state (x87
# precision and rounding, SSE rounding and flush to zero) before each call:
# the same target file and debugger answers as in the state the process
# started with, IEEE double results, and the host's state unchanged after
# every export. fpu_host.exe lies beside the Windows tool.
#   fpu_test.sh WINDOWS-VOREL-EXE LINUX-VOREL
set -uo pipefail
exe="$(realpath -m "$1")"
tool="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/tests/windows/wine_env.sh"
host="$(dirname "$exe")/fpu_host.exe"
[ -e "$host" ] || { echo "missing $host"; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

source="$root/tests/programs/folded_doubles.cpp"
got="$(cd "$(dirname "$exe")" && wine ./fpu_host.exe "$(windows_path "$source")" "$(windows_path "$work")" 2>&1 | tr -d '\r')"
status=$?
[ "$status" = 0 ] || fail "fpu_host ended with $status:"$'\n'"$got"
# 1.0/3.0 and 0.1+0.2 as IEEE doubles (result 1: a value).
for line in '^1\.0/3\.0: 1 [0-9a-f]{8} 3fd5555555555555$' '^0\.1\+0\.2: 1 [0-9a-f]{8} 3fd3333333333334$'; do
  grep -qE -- "$line" <<<"$got" || fail "no answer matching '$line' in:"$'\n'"$got"
done
# The DLL under the changed state writes what the Linux build writes.
"$tool" compile "$source" -o "$work/linux.krx" -g || fail "the Linux tool does not compile $source"
python3 "$root/tests/windows/mask_paths.py" "$work/linux.krx" "$work/linux.masked" &&
  python3 "$root/tests/windows/mask_paths.py" "$work/target.krx" "$work/dll.masked" &&
  cmp -s "$work/linux.masked" "$work/dll.masked" || fail "the DLL's target file differs from the Linux build's"
echo "fpu_test: $failures failed"
[ "$failures" = 0 ]
