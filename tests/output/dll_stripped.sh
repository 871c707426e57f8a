#!/usr/bin/env bash
# Builds Vorel.dll (incrementally) and checks that the shipped DLL carries no
# debug sections, while Vorel.dll.debug beside it keeps them and the DLL links to it.
set -euo pipefail
cd "$(dirname "$0")/../.."
JOBS=4 bash scripts/build-dll.sh >/dev/null
dll=build-dll/Vorel.dll
sections() { i686-w64-mingw32-objdump -h "$1" | awk '$1 ~ /^[0-9]+$/ {print $2}'; }

shipped=$(sections "$dll")
if echo "$shipped" | grep -q '^\.debug_'; then
  echo "Vorel.dll carries debug sections:"; echo "$shipped" | grep '^\.debug_'; exit 1
fi
echo "$shipped" | grep -qx '\.gnu_debuglink' || { echo "Vorel.dll has no debug link"; exit 1; }
sections "$dll.debug" | grep -qx '\.debug_info' || { echo "Vorel.dll.debug holds no .debug_info"; exit 1; }
echo "Vorel.dll ships without debug sections; Vorel.dll.debug keeps them"
