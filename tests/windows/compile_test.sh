#!/usr/bin/env bash
# The real Vorel.dll under wine, driven by vorel.exe: the examples and the test
# programs compile to the bytes the Linux build writes for the same sources,
# and vorel.exe lists a target;
# GBK folder names, backslash paths, CR LF sources and paths near 260 bytes;
# bad paths report the driver's diagnostics and remove only what they should.
#   compile_test.sh WINDOWS-VOREL-EXE LINUX-VOREL
set -uo pipefail
exe="$1"
linux="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
. "$root/tests/windows/wine_env.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
win() { wine "$exe" "$@"; }
mask() { python3 "$root/tests/windows/mask_paths.py" "$@"; }
names() { python3 "$root/tests/windows/mask_paths.py" --names "$1"; }
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# Equal after masking the debug part's file names, the only bytes that
# depend on the paths the compile was given (the programs use no __FILE__).
same_masked() {  # WHAT A B
  mask "$2" "$2.masked" && mask "$3" "$3.masked" && cmp -s "$2.masked" "$3.masked" ||
    fail "$1: the target files differ beyond the file names"
}
# No temporary file left in the folder.
no_temporaries() {  # WHAT DIR
  [ -z "$(find "$2" -name '*.tmp' | head -1)" ] || fail "$1 left $(find "$2" -name '*.tmp' | head -1)"
}

# vorel.exe reaches Vorel.dll only through LoadLibrary, as a host with just the DLL does.
imports="$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')"
echo "$imports" | grep -qi '^vorel\.dll$' && fail "vorel.exe imports Vorel.dll at link time"
# Without the DLL beside it, it says so and ends with 1.
mkdir -p "$work/alone"
cp "$exe" "$work/alone/"
got="$(cd "$work/alone" && wine "./$(basename "$exe")" compile x.cpp -o x.krx 2>&1)"; status=$?
[ "$status" = 1 ] && [ "$got" = "vorel: cannot load Vorel.dll" ] || fail "vorel.exe without the DLL: $status, $got"

# Windows and Linux print the same lines and end with 1.
same_diagnostics() {  # WHAT ARGUMENTS...
  local what="$1" expected got status
  shift
  expected="$("$linux" compile "$@" 2>&1)"
  got="$(win compile "$@" 2>&1)"; status=$?
  [ "$status" = 1 ] || fail "$what: ended with $status"
  [ "$got" = "$expected" ] || fail "$what: printed $got, Linux printed $expected"
  printf '%s\n' "$got"
}

# ---- the examples and the test programs: byte-identical targets ------------
sources=("$root"/examples/*.cpp)
while read -r name _; do
  case "$name" in '' | '#'*) continue ;; esac
  sources+=("$root/tests/programs/$name.cpp")
done < "$root/tests/programs/index.txt"
[ ${#sources[@]} -ge 20 ] || fail "only ${#sources[@]} programs found"

for source in "${sources[@]}"; do
  what="$(basename "$source")"
  t="$work/$what"
  "$linux" compile "$source" -o "$t.linux-g.krx" -g && "$linux" compile "$source" -o "$t.linux.krx" ||
    { fail "$what: the Linux build does not compile it"; continue; }
  # The same path text on both sides: the same bytes, debug part and all.
  win compile "$source" -o "$t.win-g.krx" -g || fail "$what: vorel.exe compile -g ended with $?"
  cmp -s "$t.linux-g.krx" "$t.win-g.krx" || fail "$what: the -g target differs from Linux's"
  # Backslash paths with a drive: the debug part names the file so, nothing else changes.
  win compile "$(windows_path "$source")" -o "$(windows_path "$t.back-g.krx")" -g ||
    fail "$what: the compile of the backslash path ended with $?"
  same_masked "$what with a backslash path" "$t.linux-g.krx" "$t.back-g.krx"
  [ "$(names "$t.back-g.krx" | head -1)" = "$(windows_path "$source")" ] ||
    fail "$what: the debug part names $(names "$t.back-g.krx" | head -1)"
  win compile "$(windows_path "$source")" -o "$(windows_path "$t.back.krx")" ||
    fail "$what: the compile without -g ended with $?"
  cmp -s "$t.linux.krx" "$t.back.krx" || fail "$what: the target without -g differs from Linux's"
done
no_temporaries "the compiles of the programs" "$work"
# The listing of a target without Zydis's formatter: mnemonics, symbols, relocations.
listing="$(win dump "$work/hello.cpp.back-g.krx")" || fail "vorel.exe dump ended with $?"
echo "$listing" | grep -q "^_main:$" || fail "dump names main: $listing"
echo "$listing" | grep -q "  call <_printf>$" || fail "dump names the called printf: $listing"
echo "$listing" | grep -q "  push .*; + base of read-only image$" || fail "dump shows relocations: $listing"
# Member functions are labelled from the debug records and named where they are called.
listing="$(win dump "$work/shapes.cpp.back-g.krx")" || fail "vorel.exe dump of shapes ended with $?"
echo "$listing" | grep -q "^Rectangle::Rectangle:$" || fail "dump labels a member function: $listing"
echo "$listing" | grep -Eq "^  0x[0-9A-F]{8}  E8( [0-9A-F]{2}){4}  +call 0x[0-9A-F]{8} <Rectangle::Rectangle>$" ||
  fail "dump shows a call's bytes and the member function it reaches: $listing"

# ---- a folder and a source with GBK names ------------------------------------
# 乗 is 0x81 0x5C in GBK: its trail byte is a backslash, which must not cut the
# path when the include beside the source is looked for.
folder="$work/变量乗"
mkdir -p "$folder"
source="$folder/程序乗.cpp"
cp "$root/tests/programs/runtime_functions.cpp" "$source"
cp "$root/tests/programs/runtime.h" "$folder/"
"$linux" compile "$source" -o "$work/gbk.linux.krx" -g || fail "Linux: the source in the GBK folder"
for given in "$source" "$(windows_path "$source")"; do
  win compile "$given" -o "$work/gbk.win.krx" -g || { fail "GBK folder, $given: ended with $?"; continue; }
  same_masked "the source in the GBK folder ($given)" "$work/gbk.linux.krx" "$work/gbk.win.krx"
  # What the DLL saw and wrote: the GBK bytes of the source's path and of the
  # include's path that the host built beside it.
  expected="$(gbk "$given")"$'\n'"$(gbk "${given%程序乗.cpp}runtime.h")"
  [ "$(names "$work/gbk.win.krx")" = "$expected" ] ||
    fail "GBK folder, $given: the debug part names $(names "$work/gbk.win.krx" | od -An -tx1 | head -2)"
done
# A faulty source there: the same diagnostic lines as on Linux, the path in UTF-8.
printf 'int \xb1\xe4\xc1\xbf;\nint \xb1\xe4\xc1\xbf;\n' > "$folder/错误.cpp"
expected="$("$linux" compile "$folder/错误.cpp" -o "$folder/bad.krx" 2>&1)"
got="$(win compile "$folder/错误.cpp" -o "$folder/bad.krx" 2>&1)"; status=$?
[ "$status" = 1 ] || fail "the faulty source ended with $status"
[ "$got" = "$expected" ] || fail "the faulty source's diagnostics: $got"
echo "$got" | grep -q "变量乗/错误.cpp:2:5: error 004: '变量'" || fail "diagnostic: $got"
[ ! -e "$folder/bad.krx" ] || fail "the faulty compile left its target"
[ -f "$folder/错误.cpp" ] && [ -f "$source" ] || fail "the faulty compile removed a source"

# ---- an include directory given with backslashes -------------------------------
mkdir -p "$work/angle"
{ echo '#include <runtime.h>'; tail -n +2 "$root/tests/programs/new_delete.cpp"; } > "$work/angle/unit.cpp"
"$linux" compile "$work/angle/unit.cpp" -o "$work/angle/linux.krx" -g -I "$root/tests/programs" ||
  fail "Linux: the include from -I"
win compile "$(windows_path "$work/angle/unit.cpp")" -o "$work/angle/win.krx" -g \
  -I "$(windows_path "$root/tests/programs")" || fail "the include from a backslash -I: ended with $?"
same_masked "the include from a backslash -I" "$work/angle/linux.krx" "$work/angle/win.krx"
[ "$(names "$work/angle/win.krx" | tail -1)" = "$(windows_path "$root/tests/programs/runtime.h")" ] ||
  fail "the include from a backslash -I: the debug part names $(names "$work/angle/win.krx" | tail -1)"

# ---- CR LF sources: the same code and line records as with LF ----------------
mkdir -p "$work/crlf"
sed 's/$/\r/' "$root/tests/programs/runtime.h" > "$work/crlf/runtime.h"
for name in examples/shapes.cpp tests/programs/inline_assembler.cpp tests/programs/switch_cases.cpp; do
  base="$(basename "$name")"
  sed 's/$/\r/' "$root/$name" > "$work/crlf/$base"
  "$linux" compile "$root/$name" -o "$work/crlf/$base.lf.krx" -g || fail "Linux: $name"
  win compile "$(windows_path "$work/crlf/$base")" -o "$work/crlf/$base.krx" -g ||
    fail "$base with CR LF: ended with $?"
  same_masked "$base with CR LF" "$work/crlf/$base.lf.krx" "$work/crlf/$base.krx"
done

# A Ctrl-Z (0x1A) after a CR LF: an invalid character read in binary mode, where
# a read in text mode would quietly end the file.
printf 'int main() { return 0; }\r\n\x1a\r\n' > "$work/crlf/ctrl_z.cpp"
same_diagnostics "a Ctrl-Z" "$work/crlf/ctrl_z.cpp" -o "$work/crlf/ctrl_z.krx" |
  grep -q "ctrl_z.cpp:2:1: error 233: " || fail "a Ctrl-Z is not diagnostic 233 at its place"

# ---- paths near 260 bytes ------------------------------------------------------
# The source's path is 259 bytes as Windows writes it (MAX_PATH with its NUL),
# and so is the longest temporary file's (the target's path and ".rodata.tmp").
# Wine's C runtime opens longer paths too but removes none longer than 260
# bytes, so a longer target needs --temp to have its temporaries removed.
deep="$work/long"
while [ ${#deep} -lt 215 ]; do deep="$deep/folder"; done
mkdir -p "$deep"
stem="$(windows_path "$deep")\\"
fill() { printf "%0$(($1 - ${#stem}))d" 0; }  # a name that makes the path N bytes long
long_source="$stem$(fill $((259 - 4))).cpp"
long_target="$stem$(fill $((259 - 11 - 4))).krx"
unix_source="$deep/$(fill $((259 - 4))).cpp"
cp "$root/examples/stack.cpp" "$unix_source"
[ ${#long_source} = 259 ] && [ $((${#long_target} + 11)) = 259 ] || fail "long paths: ${#long_source}, ${#long_target}"
"$linux" compile "$root/examples/stack.cpp" -o "$work/stack.krx" -g || fail "Linux: stack.cpp"
win compile "$long_source" -o "$long_target" -g || fail "259-byte paths: ended with $?"
unix_target="$deep/${long_target##*\\}"
same_masked "259-byte paths" "$work/stack.krx" "$unix_target"
[ "$(names "$unix_target")" = "$long_source" ] || fail "259-byte paths: the debug part names $(names "$unix_target")"
no_temporaries "259-byte paths" "$deep"
# A 259-byte target with its temporaries in a folder of their own.
longest_target="$stem$(fill $((259 - 4))).krx"
mkdir -p "$work/temporaries"
win compile "$long_source" -o "$longest_target" --temp "$(windows_path "$work/temporaries")" ||
  fail "a 259-byte target with --temp: ended with $?"
[ -f "$deep/${longest_target##*\\}" ] || fail "a 259-byte target with --temp: no target"
no_temporaries "a 259-byte target with --temp" "$work"

# ---- bad paths: the driver's diagnostics, and only what it should removed ----
bad="$work/bad"
mkdir -p "$bad/target-folder"
cp "$root/examples/hello.cpp" "$bad/hello.cpp"
echo kept > "$bad/sibling.txt"
echo kept > "$bad/target-folder/inside.txt"
echo "an earlier target" > "$bad/old.krx"
same_diagnostics "a missing source" "$bad/missing.cpp" -o "$bad/old.krx" | grep -q "^error 228: .*'$bad/missing.cpp'" ||
  fail "a missing source is not diagnostic 228 with its path"
# The compile failed: no earlier file of the target's name survives it.
[ ! -e "$bad/old.krx" ] || fail "a missing source left the earlier target"
same_diagnostics "a target in a missing folder" "$bad/hello.cpp" -o "$bad/no-folder/t.krx" |
  grep -q "^error 229: .*'$bad/no-folder/t.krx'" || fail "a target in a missing folder is not 229"
same_diagnostics "a folder as the target" "$bad/hello.cpp" -o "$bad/target-folder" |
  grep -q "^error 229: " || fail "a folder as the target is not 229"
same_diagnostics "a missing temporary folder" "$bad/hello.cpp" -o "$bad/t.krx" --temp "$bad/no-temporaries" |
  grep -q "^error 230: " || fail "a missing temporary folder is not 230"
[ ! -e "$bad/t.krx" ] || fail "the compile without temporaries left its target"
got="$(win compile "$(windows_path "$bad/missing.cpp")" -o "$(windows_path "$bad/t.krx")" 2>&1)"
[ "$got" = "error 228: $(echo "$got" | sed -n "s/^error 228: //p")" ] &&
  echo "$got" | grep -qF "'$(windows_path "$bad/missing.cpp")'" || fail "a missing backslash source: $got"
[ -f "$bad/hello.cpp" ] && [ -f "$bad/sibling.txt" ] && [ -f "$bad/target-folder/inside.txt" ] ||
  fail "a failed compile removed a file it should not"
no_temporaries "the failed compiles" "$bad"

[ $failures = 0 ] && echo "Vorel.dll under wine compiles as the Linux build does (${#sources[@]} programs)"
exit $failures
