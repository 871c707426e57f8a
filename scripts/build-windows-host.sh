#!/usr/bin/env bash
# Cross-builds Vorel.dll and the Windows host vorel.exe (which loads the DLL
# beside it) into build-dll/, with Zydis built for MinGW once into the cache.
set -euo pipefail
cd "$(dirname "$0")/.."
zydis="$(bash scripts/build-zydis-mingw.sh)"
cmake -S . -B build-dll -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVOREL_ZYDIS_MINGW="$zydis" >/dev/null
cmake --build build-dll --target vorel vorel_tool -j"${JOBS:-$(nproc)}"
echo "built build-dll/Vorel.dll and build-dll/vorel.exe"
