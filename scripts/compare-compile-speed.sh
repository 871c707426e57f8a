#!/usr/bin/env bash
# Times whole compiles of generated units of N functions: `vorel compile`
# against `tcc -c` and `gcc -m32 -O0 -c` on a plain C unit, and against
# `g++ -m32 -O0 -c` on a C++ unit (classes, virtual functions, one class
# template instantiated many times); prints the ratios (ours / theirs), the
# growth from the second size to the last, and each compiler's peak memory.
#   scripts/compare-compile-speed.sh               units of 1000, 10000 and 100000 functions
#   scripts/compare-compile-speed.sh 1000 20000    units of these function counts
# Environment: BUILD_DIR (default build), REPETITIONS (default 3): each
# compiler runs that many times per unit, the compilers alternating, and the
# median CPU time (user + system) counts; peak memory is the largest seen.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
repetitions=${REPETITIONS:-3}
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 100000)
for tool in tcc gcc g++ python3; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "$tool is not installed (apt-get install -y tcc gcc-multilib g++-multilib)" >&2; exit 1; }
done
cmake -S . -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target vorel_tool -j6 2>&1 | tail -1
vorel="$build_dir/vorel"

work=$(mktemp -d /tmp/vorel_compile_speed.XXXXXX)
trap 'rm -rf "$work"' EXIT

# generate N c|cpp: a unit of N functions with locals, a struct, a loop,
# arithmetic, a switch and a call of the function before; the C++ unit's
# functions also use one instance of a class template per five functions and
# call a virtual function through a base pointer.
generate() {
  awk -v n="$1" -v lang="$2" 'BEGIN {
    if (lang == "c") {
      print "struct Point { int x, y; };"
      for (i = 0; i < n; i++) {
        printf "int f%d(int a, int b) {\n", i
        printf "    struct Point p; int s = 0, k;\n"
        printf "    p.x = a + %d; p.y = b * 3;\n", i % 97
        printf "    for (k = 0; k < a; k++) { s += k * p.x - p.y / (k + 1); }\n"
        printf "    switch (s & 3) { case 0: s += 1; break; case 1: s -= 2; break; default: s ^= 5; }\n"
        if (i > 0) printf "    s += f%d(s & 7, b - 1);\n", i - 1
        printf "    return s + p.x;\n}\n"
      }
      print "int main(void) { return f" (n - 1) "(3, 4) & 0; }"
    } else {
      print "template <class T> struct Box { T v; T Get() const { return v; } void Set(T x) { v = x; } };"
      print "struct Base { int x; virtual int Area() const { return x; } virtual ~Base() {} };"
      for (i = 0; i < n; i++) {
        c = int(i / 5)
        if (i % 5 == 0) {
          printf "struct D%d : Base { int y; int Area() const { return x * y + %d; } };\n", c, c % 13
          printf "struct V%d { int z; };\n", c
        }
        printf "int f%d(int a, int b) {\n", i
        printf "    Box<V%d> box; box.v.z = a; int s = box.Get().z;\n", c
        printf "    D%d d; d.x = a; d.y = b; Base* p = &d;\n", c
        printf "    for (int k = 0; k < a; k++) { s += k * p->Area() - b / (k + 1); }\n"
        printf "    switch (s & 3) { case 0: s += 1; break; case 1: s -= 2; break; default: s ^= 5; }\n"
        if (i > 0) printf "    s += f%d(s & 7, b - 1);\n", i - 1
        printf "    return s;\n}\n"
      }
      print "int main() { return f" (n - 1) "(3, 4) & 0; }"
    }
  }'
}

# measure NAME CMD...: runs the command once and appends its CPU seconds and
# peak kilobytes (from the child's resource usage, to the microsecond) to the
# lists of NAME.
declare -A cpu peak
measure() {
  local name=$1 line
  shift
  # The CPU time comes from the resource usage of /usr/bin/time (its own is a
  # millisecond or so), the peak from what it reports for the compiler alone.
  line=$(python3 -c '
import os, subprocess, sys, tempfile
with tempfile.NamedTemporaryFile("r") as report:
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name] + sys.argv[1:],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status:
        sys.exit(1)
    print(usage.ru_utime + usage.ru_stime, report.read().split()[-1])' "$@") ||
    { echo "failed: $*" >&2; exit 1; }
  read -r seconds kilobytes <<< "$line"
  cpu[$name]="${cpu[$name]:-} $seconds"
  [ "${peak[$name]:-0}" -ge "$kilobytes" ] || peak[$name]=$kilobytes
}

median() { tr ' ' '\n' <<< "$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for n in "${sizes[@]}"; do
  generate "$n" c > "$work/c$n.c"
  cp "$work/c$n.c" "$work/c$n.cpp"
  generate "$n" cpp > "$work/p$n.cpp"
  echo "timing the units of $n functions" >&2
  for ((r = 0; r < repetitions; r++)); do
    measure "vorel-c/$n" "$vorel" compile "$work/c$n.cpp" -o "$work/out.krx"
    measure "tcc/$n" tcc -c "$work/c$n.c" -o "$work/out.o"
    measure "gcc/$n" gcc -m32 -O0 -c "$work/c$n.c" -o "$work/out.o"
    measure "vorel-cpp/$n" "$vorel" compile "$work/p$n.cpp" -o "$work/out.krx"
    measure "g++/$n" g++ -m32 -O0 -c "$work/p$n.cpp" -o "$work/out.o"
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
mb() { awk -v k="${peak[$1]}" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo
echo "whole compiles, median CPU seconds of $repetitions (ratio: vorel / other), peak memory in MB"
printf '%9s | %8s %8s %8s %8s %8s | %8s %8s %8s | %7s %7s %7s\n' functions \
  "vorel C" "tcc -c" ratio "gcc -O0" ratio "vorel++" "g++ -O0" ratio "MB C" "MB C++" "MB tcc"
declare -A med
for n in "${sizes[@]}"; do
  for name in vorel-c tcc gcc vorel-cpp g++; do med[$name/$n]=$(median "${cpu[$name/$n]}"); done
  printf '%9d | %8.3f %8.3f %8s %8.3f %8s | %8.3f %8.3f %8s | %7s %7s %7s\n' "$n" \
    "${med[vorel-c/$n]}" "${med[tcc/$n]}" "$(ratio "${med[vorel-c/$n]}" "${med[tcc/$n]}")" \
    "${med[gcc/$n]}" "$(ratio "${med[vorel-c/$n]}" "${med[gcc/$n]}")" \
    "${med[vorel-cpp/$n]}" "${med[g++/$n]}" "$(ratio "${med[vorel-cpp/$n]}" "${med[g++/$n]}")" \
    "$(mb "vorel-c/$n")" "$(mb "vorel-cpp/$n")" "$(mb "tcc/$n")"
done
if [ ${#sizes[@]} -ge 2 ]; then
  from=${sizes[${#sizes[@]} - 2]}
  to=${sizes[${#sizes[@]} - 1]}
  echo
  echo "growth from $from to $to functions (linear: $(awk -v a="$to" -v b="$from" 'BEGIN { printf "%.1f", a / b }')x)"
  for name in vorel-c tcc gcc vorel-cpp g++; do
    printf '%10s %s\n' "$name" "$(ratio "${med[$name/$to]}" "${med[$name/$from]}")"
  done
fi
