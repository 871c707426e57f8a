#!/usr/bin/env bash
# Cross-builds Vorel.dll (32-bit Windows) from the same sources into build-dll/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-dll -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-dll --target vorel -j"${JOBS:-$(nproc)}"
echo "built build-dll/Vorel.dll"
