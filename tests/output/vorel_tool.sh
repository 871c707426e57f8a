#!/usr/bin/env bash
# The vorel tool on the examples and on a faulty file: run's output and exit
# status, compile's diagnostics in UTF-8 and exit status, dump's listing; a
# precompiled header created and used.
set -uo pipefail
tool="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# --help prints the usage on stdout and succeeds; --version names the tool.
help="$("$tool" --help)" && echo "$help" | grep -q "^usage: vorel compile" && echo "$help" | grep -q -- "--max-instructions" ||
  fail "vorel --help: $help"
"$tool" --version | grep -q "^vorel [0-9]" || fail "vorel --version: $("$tool" --version)"
"$tool" 2>/dev/null; [ $? = 2 ] || fail "vorel without arguments does not end with 2"

expect_run() {  # FILE STATUS EXPECTED-OUTPUT
  local out status
  out="$("$tool" run "$root/examples/$1")"; status=$?
  [ "$status" = "$2" ] || fail "$1 ended with $status, not $2"
  [ "$out" = "$3" ] || fail "$1 printed: $out"
}
expect_run hello.cpp 0 "$(printf 'Hello from Vorel!\ncount 1\ncount 2\ncount 3')"
expect_run shapes.cpp 0 "$(printf 'rectangle: 12\nsquare: 25\nshape: 6\ntotal 43')"
expect_run stack.cpp 0 "$(printf 'sum of squares 1..10 = 385\ntop 1.5')"

# Twenty runs of one file at once: each in a private directory of its own
# under $TMPDIR, none writing beside the (read-only) source, none left behind.
mkdir -p "$work/shared" "$work/tmp"
cp "$root/examples/shapes.cpp" "$work/shared/"
chmod a-w "$work/shared"
for k in $(seq 20); do
  (TMPDIR="$work/tmp" "$tool" run "$work/shared/shapes.cpp" > "$work/run$k.out" 2>&1; echo "status $?" >> "$work/run$k.out") &
done
wait
chmod u+w "$work/shared"
for k in $(seq 20); do
  [ "$(cat "$work/run$k.out")" = "$(printf 'rectangle: 12\nsquare: 25\nshape: 6\ntotal 43\nstatus 0')" ] ||
    fail "concurrent run $k: $(cat "$work/run$k.out")"
done
[ "$(ls -A "$work/shared")" = shapes.cpp ] || fail "runs wrote beside the source: $(ls -A "$work/shared")"
[ -z "$(ls -A "$work/tmp")" ] || fail "runs left temporaries: $(ls -A "$work/tmp")"
rm -f "$work"/run*.out

# An endless loop: its output shows while it runs, --timeout ends it with 125,
# SIGTERM ends it with 143; either way nothing is left in $TMPDIR.
printf 'extern "C" int printf(const char*, ...);\nint main() { printf("start\\n"); for (;;) {} }\n' > "$work/endless.cpp"
out="$(TMPDIR="$work/tmp" "$tool" run "$work/endless.cpp" --timeout 1 2>&1)"; status=$?
[ "$status" = 125 ] && echo "$out" | grep -q "^start$" && echo "$out" | grep -q "time limit of 1 s" ||
  fail "run --timeout 1: $status, $out"
TMPDIR="$work/tmp" "$tool" run "$work/endless.cpp" > "$work/endless.out" 2>&1 & pid=$!
for k in $(seq 300); do grep -q start "$work/endless.out" && break; sleep 0.1; done
kill -TERM $pid; wait $pid; status=$?
[ "$status" = 143 ] && grep -q "^start$" "$work/endless.out" || fail "run ended by SIGTERM: $status, $(cat "$work/endless.out")"
[ -z "$(ls -A "$work/tmp")" ] || fail "an ended run left temporaries: $(ls -A "$work/tmp")"
"$tool" run "$work/endless.cpp" --max-instructions 1x 2>/dev/null; [ $? = 2 ] || fail "a bad --max-instructions is refused"

# debug shows a class object's members, bases first, with their values.
printf 'struct Base { int b; };\nstruct P : Base { int x; };\nint main() {\n    P p; p.b = 1; p.x = -4;\n    return p.x;\n}\n' > "$work/members.cpp"
out="$("$tool" debug "$work/members.cpp" --break 5 --eval p 2>&1)"
echo "$out" | grep -q "^p: P at 0x[0-9A-F]* = { Base = { b = 1 (0x1) }, x = -4 (0xFFFFFFFC) }$" || fail "debug of a class object: $out"

# GBK names and texts are printed in UTF-8, and a UTF-8 expression is read as GBK.
printf 'struct \xb5\xe3 { int x; };\nint \xbc\xc6\xcb\xe3(int n) {\n    \xb5\xe3 p; p.x = n;\n    return *(int*)0;\n}\nint main() { return \xbc\xc6\xcb\xe3(3); }\n' > "$work/gbk.cpp"
out="$("$tool" debug "$work/gbk.cpp" --break 4 --eval p --eval '计算' --eval nope 2>&1)"
for want in "^stopped at 0x[0-9A-F]* in 计算 " "^p: 点 at 0x[0-9A-F]* = { x = 3 (0x3) }$" "^计算: void at " "^nope: error: 'nope'是一个无法识别的标识符。$"; do
  echo "$out" | grep -q "$want" || fail "debug in GBK: $want: $out"
done
out="$("$tool" run "$work/gbk.cpp" 2>&1)"
echo "$out" | grep -q "in int _cdecl 计算(int)" || fail "run's fault names the function in UTF-8: $out"

# A GBK source with an error: the diagnostic names file, line and column, in UTF-8.
printf 'int \xb1\xe4\xc1\xbf;\nint \xb1\xe4\xc1\xbf;\n' > "$work/bad.cpp"
messages="$("$tool" compile "$work/bad.cpp" -o "$work/bad.krx" 2>&1)"; status=$?
[ "$status" = 1 ] || fail "compile of a faulty file ended with $status"
echo "$messages" | grep -q "bad.cpp:2:5: error 004: '变量'" || fail "diagnostic: $messages"
[ ! -e "$work/bad.krx" ] || fail "a faulty compile left its target"
echo "$messages" | grep -q "bad.cpp:1: note: " || fail "the definition's line is a note: $messages"
messages="$("$tool" compile "$work/bad.cpp" -o "$work/bad.krx" --msvc-diagnostics 2>&1)"
echo "$messages" | grep -q "bad.cpp(2,5): error 004: '变量'" && echo "$messages" | grep -q "bad.cpp(1): error 004: " ||
  fail "--msvc-diagnostics: $messages"

# Temporary files in a folder of their own, named after the target, and removed.
mkdir -p "$work/temporaries"
"$tool" compile "$root/examples/hello.cpp" -o "$work/plain.krx" --temp "$work/temporaries" ||
  fail "compile with --temp"
[ -s "$work/plain.krx" ] && [ -z "$(ls -A "$work/temporaries")" ] || fail "compile with --temp left $(ls "$work" "$work/temporaries")"
[ -z "$(find "$work" -name '*.tmp')" ] || fail "temporaries left: $(find "$work" -name '*.tmp')"

"$tool" compile "$root/examples/hello.cpp" -o "$work/hello.krx" -g || fail "compile of hello"
listing="$("$tool" dump "$work/hello.krx")" || fail "dump of hello"
echo "$listing" | grep -q "^_main:$" || fail "dump names main: $listing"
echo "$listing" | grep -q "call <_printf>$" || fail "dump names the called printf: $listing"
echo "$listing" | grep -q "push .*; + base of read-only image$" || fail "dump shows relocations: $listing"

# dump labels every function (a static one, a member defined in its class and a
# template instance have no symbol: -g's records name them), names the
# function a call reaches, shows each instruction's bytes (an instruction
# longer than a line goes on under it) and the size of a memory operand.
cat > "$work/dumped.cpp" <<'EOF'
extern "C" int printf(const char* format, ...);
static int twice(int v) { return v * 2; }
struct Counter {
    int n;
    int Add(int k) { n += k; return n; }
};
template <class T> T larger(T a, T b) { return a > b ? a : b; }
int total(int k) { return k + 1; }
int main() {
    int big[100];
    big[0] = 0x12345;
    Counter c;
    c.n = twice(big[0]);
    printf("%d\n", c.Add(larger(1, total(2))));
    return 0;
}
EOF
"$tool" compile "$work/dumped.cpp" -o "$work/dumped.krx" -g || fail "compile of dumped.cpp"
listing="$("$tool" dump "$work/dumped.krx")" || fail "dump of dumped.krx"
h='[0-9A-F]'
for want in "^twice:$" "^Counter::Add:$" "^larger<int>:$" "^int _cdecl total\(int\):$" "^_main:$" \
            "^  0x$h{8}  E8 $h$h $h$h $h$h $h$h  +call 0x$h{8} <twice>$" "  call 0x$h{8} <Counter::Add>$" \
            "  call 0x$h{8} <larger<int>>$" "  call 0x$h{8} <int _cdecl total\(int\)>$" \
            "^  0x$h{8}  E8 $h$h $h$h $h$h $h$h  +call <_printf>$" "  jle 0x$h{8} <larger<int>\+0x$h+>$" \
            "^  0x$h{8}  8B 45 08  +mov eax, dword ptr \[ebp\+0x08\]$" \
            "^  0x$h{8}  C7 85 $h$h FE FF FF 45  mov dword ptr \[ebp-0x1$h$h\], 0x12345$"; do
  echo "$listing" | grep -Eq "$want" || fail "dump with -g: $want: $listing"
done
# The ten bytes of the long store: three on the line after the first seven.
echo "$listing" | grep -EA1 "C7 85 $h$h FE FF FF 45" | tail -1 | grep -Eq "^  0x$h{8}  23 01 00$" ||
  fail "dump goes on with a long instruction's bytes: $listing"
"$tool" compile "$work/dumped.cpp" -o "$work/dumped.krx" || fail "compile of dumped.cpp without -g"
listing="$("$tool" dump "$work/dumped.krx")" || fail "dump of dumped.krx without -g"
for want in "^int _cdecl total\(int\):$" "  call 0x$h{8} <int _cdecl total\(int\)>$" "  call <_printf>$"; do
  echo "$listing" | grep -Eq "$want" || fail "dump without -g: $want: $listing"
done

# A precompiled header made from a header and loaded in place of its #include.
# The header changes afterwards: the loaded file, not the text, decides the
# output, and a compile without the options reads the new text.
mkdir "$work/pch"
printf 'extern "C" int printf(const char*, ...);\nenum { Base = 40 };\ninline int next(int x) { return x + Base + 1; }\n' > "$work/pch/common.h"
printf '#include "common.h"\nint main() { printf("%%d\\n", next(1)); return 7; }\n' > "$work/pch/unit.cpp"
"$tool" compile "$work/pch/common.h" -o "$work/pch/common.pch" --create-pch || fail "create a precompiled header"
[ "$(head -c 8 "$work/pch/common.pch" | od -An -tx1 | tr -d ' ')" = d4a4b1e0d2ebcdb7 ] \
  || fail "the precompiled header starts with its magic"
[ ! -e "$work/pch/common.pch.code.tmp" ] || fail "create mode left a temporary file"
sed -i 's/Base = 40/Base = 50/' "$work/pch/common.h"
use=(--use-pch "$work/pch/common.pch" --pch-header "$work/pch/common.h")
out="$("$tool" run "$work/pch/unit.cpp" "${use[@]}")"; status=$?
[ "$status" = 7 ] && [ "$out" = 42 ] || fail "run with the precompiled header: $status, $out"
out="$("$tool" run "$work/pch/unit.cpp")"; status=$?
[ "$status" = 7 ] && [ "$out" = 52 ] || fail "run with the header's new text: $status, $out"
"$tool" compile "$work/pch/unit.cpp" -o "$work/pch/unit.krx" "${use[@]}" || fail "compile with the precompiled header"
"$tool" dump "$work/pch/unit.krx" | grep -q "^_main:$" || fail "dump of the unit compiled with the precompiled header"
messages="$("$tool" compile "$work/pch/unit.cpp" -o "$work/pch/unit.krx" -g "${use[@]}" 2>&1)"; status=$?
[ "$status" = 1 ] && echo "$messages" | grep -q "unit.cpp:1:2: error 267: " \
  || fail "a precompiled header made without -g used with -g: $status, $messages"
# A --pch-header that no #include resolves to is warned about.
out="$("$tool" run "$work/pch/unit.cpp" --use-pch "$work/pch/common.pch" --pch-header "$work/pch/other.h" 2>&1)"
echo "$out" | grep -q "warning: no #include resolved to $work/pch/other.h" || fail "an unmet --pch-header: $out"
out="$("$tool" run "$work/pch/unit.cpp" "${use[@]}" 2>&1)"
echo "$out" | grep -q warning && fail "a met --pch-header is warned about: $out"

# debug with a precompiled header: --break names a line of the source, whose
# file comes after the header's in the debug records.
"$tool" compile "$work/pch/common.h" -o "$work/pch/debug.pch" --create-pch -g || fail "create a -g precompiled header"
out="$("$tool" debug "$work/pch/unit.cpp" --use-pch "$work/pch/debug.pch" --pch-header "$work/pch/common.h" --break 2 2>&1)"
echo "$out" | grep -q "^stopped at 0x[0-9A-F]* in main " || fail "debug --use-pch --break 2: $out"
for bad in "run $work/pch/common.h --create-pch" "compile $work/pch/unit.cpp -o $work/x --use-pch $work/pch/common.pch" \
           "compile $work/pch/common.h -o $work/x --create-pch --pch-header $work/pch/common.h --use-pch $work/pch/common.pch"; do
  "$tool" $bad 2>/dev/null; status=$?
  [ "$status" = 2 ] || fail "vorel $bad ended with $status, not 2"
done

[ $failures = 0 ] && echo "the tool compiles, runs and dumps"
exit $failures
