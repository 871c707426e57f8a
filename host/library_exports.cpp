/*
 * Fills one table of function pointers shared by the process and hands it out by reference. On
 * Windows the first successful load opens the DLL and looks up each export by name; elsewhere the
 * table takes the addresses of the linked functions. On Windows callers must load first and check
 * the result before using the table.
 */
#include "host/library_exports.h"

#ifdef _WIN32
#include <windows.h>

#include "host/host_paths.h"
#endif

namespace {

LibraryExports table;
bool loaded = false;

#ifdef _WIN32
// Vorel.dll next to the program, else wherever the system's search finds it.
HMODULE OpenLibrary() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length equal to MAX_PATH means the path was cut short and 0 means the call failed; both
    // fall through to the system's search.
    if (length > 0 && length < MAX_PATH) {
        std::string folder = PathDirectory(std::string(path, length));
        if (!folder.empty()) {
            HMODULE module = LoadLibraryA((folder + "Vorel.dll").c_str());
            if (module) return module;
        }
    }
    return LoadLibraryA("Vorel.dll");
}

template <typename Pointer>
bool Bind(HMODULE module, const char* name, Pointer& slot, std::string& error) {
    FARPROC address = GetProcAddress(module, name);
    if (!address) {
        error = std::string("Vorel.dll has no export ") + name;
        return false;
    }
    // The slot's type comes from the header and nothing compares it with the DLL at run time, so
    // the two signatures must agree.
    slot = reinterpret_cast<Pointer>(reinterpret_cast<void*>(address));
    return true;
}

bool Fill(std::string& error) {
    HMODULE module = OpenLibrary();
    if (!module) return (error = "cannot load Vorel.dll"), false;
    // Binding into a local table leaves the shared one unchanged when an export is missing. The
    // chain stops at the first failure, so the message names that export.
    LibraryExports t;
    bool ok = Bind(module, "CompileCppFile", t.CompileCppFile, error) &&
              Bind(module, "LoadCPPDebugInfo", t.LoadCPPDebugInfo, error) &&
              Bind(module, "GetFunctionInfoFromAddr", t.GetFunctionInfoFromAddr, error) &&
              Bind(module, "ClearDebugInfo", t.ClearDebugInfo, error) &&
              Bind(module, "GetCPPExpress", t.GetCPPExpress, error) &&
              Bind(module, "IsStruct", t.IsStruct, error) &&
              Bind(module, "GetStructName", t.GetStructName, error) &&
              Bind(module, "GetEnumValueName", t.GetEnumValueName, error) &&
              Bind(module, "GetStructMemberName", t.GetStructMemberName, error) &&
              Bind(module, "TransCNumberToASMNumber", t.TransCNumberToASMNumber, error) &&
              Bind(module, "TransExterSymbolNameToReadable", t.TransExterSymbolNameToReadable,
                   error) &&
              Bind(module, "DeleteMemory", t.DeleteMemory, error);
    if (ok) table = t;
    return ok;
}
#else
bool Fill(std::string&) {
    table.CompileCppFile = &::CompileCppFile;
    table.LoadCPPDebugInfo = &::LoadCPPDebugInfo;
    table.GetFunctionInfoFromAddr = &::GetFunctionInfoFromAddr;
    table.ClearDebugInfo = &::ClearDebugInfo;
    table.GetCPPExpress = &::GetCPPExpress;
    table.IsStruct = &::IsStruct;
    table.GetStructName = &::GetStructName;
    table.GetEnumValueName = &::GetEnumValueName;
    table.GetStructMemberName = &::GetStructMemberName;
    table.TransCNumberToASMNumber = &::TransCNumberToASMNumber;
    table.TransExterSymbolNameToReadable = &::TransExterSymbolNameToReadable;
    table.DeleteMemory = &::DeleteMemory;
    return true;
}
#endif

}  // namespace

bool LoadLibraryExports(std::string& error) {
    // A failure is not remembered, so the next call tries again. Once loaded, error is left
    // untouched.
    if (!loaded) loaded = Fill(error);
    return loaded;
}

const LibraryExports& Library() {
#ifndef _WIN32
    // Fill cannot fail here, so the message is dropped.
    std::string unused;
    LoadLibraryExports(unused);
#endif
    return table;
}
