#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (or $VOREL_FUZZ_BUILD): installs clang 14 and the i386
# libFuzzer runtime when missing, makes the GBK-escaped copy of the sources
# and builds it with fuzz/CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
packages=(clang-14 libclang-rt-14-dev python3)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || ! dpkg -S libclang_rt.fuzzer-i386.a >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "installing: ${missing[*]:-libclang-rt-14-dev}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${packages[@]}"
fi

out=$(realpath -m "${VOREL_FUZZ_BUILD:-build-fuzz}")
python3 fuzz/gbk_copy.py . "$out"/src
cmake -S fuzz -B "$out"/cmake -DCMAKE_TOOLCHAIN_FILE="$PWD/fuzz/clang-i386.cmake" \
      -DVOREL_GBK_SOURCE="$out/src" >/dev/null
if ! cmake --build "$out"/cmake -j"${FUZZ_JOBS:-$(nproc)}" >"$out"/build.log 2>&1; then
  grep -E 'error|Error' "$out"/build.log | head -40
  exit 1
fi
