#!/usr/bin/env bash
# Runs compiled programs natively under wine and compares them with the
# emulator: each program is compiled by the Linux tool, run there, and its
# target file run by the Windows tool in wine's process; output (byte for
# byte: the tool prints in binary mode) and exit status must agree. Then the
# debugger services, called under wine over the natively loaded programs,
# answer for globals and functions.
#
#   native_test.sh WINDOWS-VOREL-EXE LINUX-VOREL [DIR]...
# programs: examples/, tests/programs/, tests/windows/programs/ and every *.cpp
# of each DIR. Vorel.dll lies beside the Windows tool.
set -uo pipefail
exe="$(realpath -m "$1")"
tool="$2"
shift 2
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/tests/windows/wine_env.sh"
for needed in "$tool" "$exe" "$(dirname "$exe")/Vorel.dll"; do
  [ -e "$needed" ] || { echo "missing $needed"; exit 2; }
done
command -v wine >/dev/null || { echo "wine is not installed"; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
native() { wine "$exe" "$@" 2>"$work/stderr"; }

# The program through the emulator and natively: same output, same status.
compare_program() {  # SOURCE
  local source="$1" name target expected status native_out native_status
  name="$(basename "$source" .cpp)"
  target="$work/$name.krx"
  "$tool" compile "$source" -o "$target" || { fail "$name does not compile"; return; }
  expected="$("$tool" run "$source" 2>"$work/emulator-stderr")"; status=$?
  native_out="$(native exec "$(winepath -w "$target" 2>/dev/null)")"
  native_status=${PIPESTATUS[0]}
  [ "$native_out" = "$expected" ] ||
    fail "$name printed natively:"$'\n'"$native_out"$'\n'"on the emulator:"$'\n'"$expected"
  [ "$native_status" = "$status" ] ||
    fail "$name ended natively with $native_status ($(cat "$work/stderr")), on the emulator with $status"
}

programs=("$root"/examples/*.cpp "$root"/tests/programs/*.cpp "$root"/tests/windows/programs/*.cpp)
for dir in "$@"; do programs+=("$dir"/*.cpp); done
for source in "${programs[@]}"; do
  [ -e "$source" ] && compare_program "$source"
done

# A fault in the program is an error of the run, not a crash of the tool; a
# frame larger than the guard page works; abort ends with status 3 and no
# destructions. Each: name, source, status, pattern of the native report.
faults=(
  "null_read|int main() { int* p = (int*)16; return *p; }|125|memory fault: access to 0x00000010 in _main \(instruction at"
  "null_call|typedef int (*F)(); int main() { F f = 0; return f(); }|125|memory fault: access to 0x00000000 in code outside the program"
  "literal_write|int main() { char* s = (char*)\"text\"; s[0] = 0; return 0; }|125|memory fault: write to 0x[0-9A-F]{8} in _main"
  "division|int zero = 0; int main() { return 7 / zero; }|125|integer division fault in _main"
  "recursion|int down(int n) { int pad[64]; pad[0] = n; return down(n + 1) + pad[0]; } int main() { return down(0); }|125|stack overflowed in int _cdecl down\(int\)"
  "big_frame|int big() { char a[100000]; a[0] = 1; a[99999] = 2; return a[0] + a[99999]; } int main() { return big(); }|3|^$"
  "abort|extern \"C\" void abort(); extern \"C\" int puts(const char*); struct G { ~G() { puts(\"no\"); } }; G g; int main() { puts(\"before\"); abort(); return 1; }|3|^$"
)
for row in "${faults[@]}"; do
  IFS='|' read -r name source status pattern <<<"$row"
  printf '%s\n' "$source" > "$work/$name.cpp"
  compare_program "$work/$name.cpp"
  native exec "$(winepath -w "$work/$name.krx" 2>/dev/null)" >/dev/null
  got=${PIPESTATUS[0]}
  [ "$got" = "$status" ] || fail "$name ended natively with $got, not $status"
  grep -qE -- "$pattern" "$work/stderr" || [ "$pattern" = '^$' -a ! -s "$work/stderr" ] ||
    fail "$name reported: $(cat "$work/stderr")"
done

# The debugger services over the natively loaded program.
inspect() {  # SOURCE ARGUMENTS...
  local source="$1"; shift
  "$tool" compile "$source" -o "$work/inspected.krx" -g || { fail "$source does not compile"; return 1; }
  native inspect "$(winepath -w "$work/inspected.krx" 2>/dev/null)" "$@"
}
expect_line() {  # TEXT PATTERN
  grep -qE -- "$2" <<<"$1" || fail "no line matching '$2' in:"$'\n'"$1"
}
answers="$(inspect "$root/tests/windows/programs/globals.cpp" --before-main --functions \
  --eval counter --eval ratio --eval label --eval "second.value_" --eval "&first" --eval first \
  --eval "counter * 2 + 1" --eval nothing --eval phase --eval origin --eval "origin.y" \
  --eval "Point::made" --eval "(Phase)1")"
for pattern in \
  '^debug information: [0-9]+ functions$' \
  '^function main at code\+0x0, [0-9]+ bytes, _cdecl$' \
  '^function Tracer::Tracer at code\+0x[0-9A-F]+, [0-9]+ bytes, _cdecl$' \
  '^function Tracer::~Tracer at code\+0x[0-9A-F]+, [0-9]+ bytes, _cdecl$' \
  '^before main: counter: int at 0x[0-9A-F]{8} = 5 \(0x5\)$' \
  '^before main: ratio: double at 0x[0-9A-F]{8} = 2.5$' \
  '^before main: second.value_: int at 0x[0-9A-F]{8} = 10 \(0xA\)$' \
  '^before main: &first: Tracer\* = ' \
  '^before main: counter \* 2 \+ 1: int = 11 \(0xB\)$' \
  '^after main: counter: int at 0x[0-9A-F]{8} = 20 \(0x14\)$' \
  '^after main: counter \* 2 \+ 1: int = 41 \(0x29\)$' \
  '^after main: label: char\* at 0x[0-9A-F]{8} = 0x[0-9A-F]{8} "global label"$' \
  '^after main: nothing: error: ' \
  '^before main: phase: Phase at 0x[0-9A-F]{8} = Middle \(1\)$' \
  '^before main: phase: enumerator: Middle$' \
  '^after main: phase: enumerator: Late$' \
  '^after main: origin: Point at 0x[0-9A-F]{8}$' \
  '^after main: origin: members: \{Base\}, x, y$' \
  '^after main: first: members: name_, value_$' \
  '^before main: origin.y: int at 0x[0-9A-F]{8} = 0 \(0x0\)$' \
  '^after main: origin.y: int at 0x[0-9A-F]{8} = 9 \(0x9\)$' \
  '^after main: Point::made: int at 0x[0-9A-F]{8} = 2 \(0x2\)$' \
  '^after main: \(Phase\)1: enumerator: Middle$' \
  '^main sees 20 global label 2.5$' \
  '^destroy first 5$' \
  '^exit status 0$'; do
  expect_line "$answers" "$pattern"
done
grep -q "belongs elsewhere" <<<"$answers" && fail "function bounds: $answers"

# A static local, named in its function's scope; template and virtual members.
answers="$(inspect "$root/tests/windows/programs/mixed_features.cpp" --before-main --functions \
  --in NextTicket --eval ticket --in Classify --eval ticket --in nosuch --eval ticket)"
for pattern in \
  '^function NextTicket at code\+0x[0-9A-F]+, [0-9]+ bytes, _cdecl$' \
  '^function Join::Id at code\+0x[0-9A-F]+, [0-9]+ bytes, _cdecl$' \
  '^function Stack<double>::Push at code\+0x[0-9A-F]+, [0-9]+ bytes, _cdecl$' \
  '^before main: ticket: int at 0x[0-9A-F]{8} = 0 \(0x0\)$' \
  '^after main: ticket: int at 0x[0-9A-F]{8} = 103 \(0x67\)$' \
  '^after main: ticket: error: ' \
  '^after main: ticket: no function nosuch$' \
  '^exit status 20$'; do
  expect_line "$answers" "$pattern"
done

# The Windows tool's usage names its own commands.
usage="$(wine "$exe" --help 2>&1)"
grep -q "vorel exec TARGET" <<<"$usage" && grep -q "vorel inspect TARGET" <<<"$usage" &&
  ! grep -q "vorel debug" <<<"$usage" || fail "vorel.exe --help: $usage"

# GBK names and texts print in UTF-8; an expression typed in UTF-8 reaches
# the library as GBK.
printf 'struct \xb5\xe3 { int x; };\n\xb5\xe3 origin;\nint \xbc\xc6\xcb\xe3() { return origin.x; }\nint main() { origin.x = 4; return \xbc\xc6\xcb\xe3(); }\n' > "$work/gbk.cpp"
answers="$(inspect "$work/gbk.cpp" --functions --eval '计算' --eval 'origin.x' --eval nope 2>&1)"
for pattern in \
  '^function 计算 at code\+0x[0-9A-F]+, [0-9]+ bytes, _cdecl$' \
  '^after main: 计算: void at 0x[0-9A-F]{8}$' \
  '^after main: origin.x: int at 0x[0-9A-F]{8} = 4 \(0x4\)$' \
  "^after main: nope: error: 'nope'是一个无法识别的标识符。$" \
  '^exit status 4$'; do
  expect_line "$answers" "$pattern"
done

[ $failures = 0 ] && echo "programs run natively as on the emulator; the debugger answers under wine"
exit $failures
