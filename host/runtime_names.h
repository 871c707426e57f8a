// The names under which a loaded program reaches the C runtime and the
// program's own entries, shared by every host that runs target files (the
// emulator's and the native one): the C-linkage names ("_printf"), the
// built-in allocation functions and the external construction and
// destruction entries.
#pragma once
#include <string>

enum class RuntimeFunction {
    Printf, Puts, Putchar, Malloc, Calloc, Realloc, Free, Memset, Memcpy, Memmove, Memcmp,
    Strlen, Strcpy, Strcmp, Strncmp, Strcat, Strncpy, Strncat, Strchr, Strrchr, Strstr,
    Sprintf, Snprintf, Atoi, Atol, Abs, Labs, Qsort, Abort, Exit,
    DefaultNew,             // the built-in allocation function: malloc's contract
    DefaultDelete,          // the built-in release function: free's contract
    ExternalConstruction,   // nothing further to run
    ExternalDestruction,    // nothing further to run
};
constexpr int RuntimeFunctionCount = static_cast<int>(RuntimeFunction::ExternalDestruction) + 1;

// The status of a program that called abort.
constexpr int RuntimeAbortStatus = 3;

// The external name of a runtime function, as the target file spells it.
const char* RuntimeFunctionName(RuntimeFunction function);

// The program's own entries, run before and after main.
extern const char* const ConstructionEntrySymbol;  // "`全局變量構造入口"
extern const char* const DestructionEntrySymbol;   // "`全局變量析構入口"

// The internal names of main as the target file may spell it: the C-linkage
// "_main", or a namespace-level function whose readable name is main's.
bool IsMainFunctionName(const std::string& externalName);
