#!/usr/bin/env bash
# Cross-builds Vorel.dll, the Windows host vorel.exe (which loads the DLL
# beside it) and the tests' fpu_host.exe into build-dll/, with Zydis built
# for MinGW once into the cache.
set -euo pipefail
cd "$(dirname "$0")/.."
zydis="$(bash scripts/build-zydis-mingw.sh)"
cmake -S . -B build-dll -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVOREL_ZYDIS_MINGW="$zydis" >/dev/null
cmake --build build-dll --target vorel vorel_tool vorel_fpu_host -j"${JOBS:-$(nproc)}"
echo "built build-dll/Vorel.dll, build-dll/vorel.exe and build-dll/fpu_host.exe"
