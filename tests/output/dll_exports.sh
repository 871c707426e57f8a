#!/usr/bin/env bash
# Builds Vorel.dll (incrementally) and checks its export table: exactly the
# twelve exports, undecorated, each a __stdcall function taking the argument
# bytes its signature gives (the decoration of the compiled object shows them).
set -euo pipefail
cd "$(dirname "$0")/../.."
JOBS=4 bash scripts/build-dll.sh >/dev/null
dll=build-dll/Vorel.dll
object=build-dll/CMakeFiles/vorel.dir/api/exports.cpp.obj

expected="ClearDebugInfo@0 CompileCppFile@56 DeleteMemory@4 GetCPPExpress@44 GetEnumValueName@12
GetFunctionInfoFromAddr@16 GetStructMemberName@12 GetStructName@8 IsStruct@4 LoadCPPDebugInfo@24
TransCNumberToASMNumber@8 TransExterSymbolNameToReadable@4"

exported=$(i686-w64-mingw32-objdump -p "$dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort)
want_names=$(echo $expected | tr ' ' '\n' | sed 's/@.*//' | sort)
if [ "$exported" != "$want_names" ]; then
  echo "the DLL exports:"; echo "$exported"; echo "expected:"; echo "$want_names"; exit 1
fi
decorated=$(i686-w64-mingw32-nm "$object" | sed -n 's/^[0-9a-f]* T _\(.*@[0-9]*\)$/\1/p' | sort)
want_decorated=$(echo $expected | tr ' ' '\n' | sort)
if [ "$decorated" != "$want_decorated" ]; then
  echo "the exports compile as:"; echo "$decorated"; echo "expected:"; echo "$want_decorated"; exit 1
fi
echo "twelve undecorated __stdcall exports"
