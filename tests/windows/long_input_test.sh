#!/usr/bin/env bash
# Long and deeply nested sources through the real Vorel.dll on vorel.exe's
# main thread, whose stack is 1 MB as a host's thread is: a chain of 100,000
# operators compiles to the bytes the Linux build writes and runs with its
# value; 100,000 nested parentheses end with the nesting diagnostic 268.
#   long_input_test.sh WINDOWS-VOREL-EXE LINUX-VOREL
set -uo pipefail
exe="$1"
linux="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/tests/windows/wine_env.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

reserve="$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^SizeOfStackReserve\s*//p')"
[ "$((16#$reserve))" = 1048576 ] || fail "vorel.exe's stack is 0x$reserve bytes, not 1 MB"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
terms = 100000
chain = " + ".join(["a"] * terms) + " == a * 100000"
with open(work + "/chain.cpp", "w") as f:
    f.write("int a = 3;\nint f() { return %s; }\nint main() { return f() ? 7 : 1; }\n" % chain)
depth = 100000
with open(work + "/nested.cpp", "w") as f:
    f.write("int a;\nint f() { return %sa%s; }\n" % ("(" * depth, ")" * depth))
PY

"$linux" compile "$work/chain.cpp" -o "$work/chain-linux.krx" || fail "the chain does not compile on Linux"
wine "$exe" compile "$work/chain.cpp" -o "$work/chain.krx" || fail "the chain does not compile"
python3 "$root/tests/windows/mask_paths.py" "$work/chain.krx" "$work/chain.masked" &&
  python3 "$root/tests/windows/mask_paths.py" "$work/chain-linux.krx" "$work/chain-linux.masked" &&
  cmp -s "$work/chain.masked" "$work/chain-linux.masked" || fail "the chain's target differs from Linux's"
wine "$exe" exec "$work/chain.krx" >/dev/null 2>&1
status=$?
[ "$status" = 7 ] || fail "the chain's program ended with $status, not 7"

got="$(wine "$exe" compile "$work/nested.cpp" -o "$work/nested.krx" 2>&1)"
status=$?
[ "$status" = 1 ] || fail "the nesting ended with $status"
echo "$got" | grep -q "nested.cpp(2,[0-9]*): error 268: " || fail "the nesting gave: $got"
[ "$(echo "$got" | wc -l)" = 1 ] || fail "the nesting gave more than one diagnostic: $got"

if [ "$failures" -ne 0 ]; then
  echo "long_input_test: $failures failed"
  exit 1
fi
echo "long_input_test: all passed"
