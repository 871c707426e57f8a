// The library's exports as the host reaches them: a table of pointers with the
// exported signatures. On Linux the table holds the linked functions; on
// Windows it is filled from Vorel.dll with LoadLibrary and GetProcAddress, the
// way a host that only has the DLL does it.
#pragma once
#include <string>

#include "api/vorel.h"

struct LibraryExports {
    decltype(&::CompileCppFile) CompileCppFile = nullptr;
    decltype(&::LoadCPPDebugInfo) LoadCPPDebugInfo = nullptr;
    decltype(&::GetFunctionInfoFromAddr) GetFunctionInfoFromAddr = nullptr;
    decltype(&::ClearDebugInfo) ClearDebugInfo = nullptr;
    decltype(&::GetCPPExpress) GetCPPExpress = nullptr;
    decltype(&::IsStruct) IsStruct = nullptr;
    decltype(&::GetStructName) GetStructName = nullptr;
    decltype(&::GetEnumValueName) GetEnumValueName = nullptr;
    decltype(&::GetStructMemberName) GetStructMemberName = nullptr;
    decltype(&::TransCNumberToASMNumber) TransCNumberToASMNumber = nullptr;
    decltype(&::TransExterSymbolNameToReadable) TransExterSymbolNameToReadable = nullptr;
    decltype(&::DeleteMemory) DeleteMemory = nullptr;
};

// Loads the table once. False with a message when the library or one of its
// exports cannot be found (never on Linux).
bool LoadLibraryExports(std::string& error);

// The loaded table. Before a successful LoadLibraryExports its pointers are
// null on Windows.
const LibraryExports& Library();
