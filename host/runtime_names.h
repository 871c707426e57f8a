// The names under which a loaded program reaches the C runtime and the
// program's own entries, shared by every host that runs target files (the
// emulator's and the native one): the C-linkage names ("_printf"), the
// built-in allocation functions and the external construction and
// destruction entries.
#pragma once
#include <string>

// Every runtime function, once: X(external name as the target file spells it,
// the emulator's binding, the native function). The list expands
// into HostRuntime::Bindings (where `bind` makes a member a handler, `nothing`
// does nothing and ProgramCode binds code the runtime placed itself) and into
// the native host's addresses (an overloaded C function picked by its C type),
// so neither host can lack a row the other has. Each column is compiled only
// where it is expanded.
#define VOREL_RUNTIME_FUNCTIONS(X)                                                      \
    X("_printf", bind(&HostRuntime::Printf), &std::printf)                              \
    X("_puts", bind(&HostRuntime::Puts), &std::puts)                                    \
    X("_putchar", bind(&HostRuntime::Putchar), &std::putchar)                           \
    X("_malloc", bind(&HostRuntime::Malloc), &std::malloc)                              \
    X("_calloc", bind(&HostRuntime::Calloc), &std::calloc)                              \
    X("_realloc", bind(&HostRuntime::Realloc), &std::realloc)                           \
    X("_free", bind(&HostRuntime::Free), &std::free)                                    \
    X("_memset", HostMemset, &std::memset)                                              \
    X("_memcpy", HostMemmove, &std::memcpy)                                             \
    X("_memmove", HostMemmove, &std::memmove)                                           \
    X("_memcmp", HostMemcmp, &std::memcmp)                                              \
    X("_strlen", HostStrlen, &std::strlen)                                              \
    X("_strcpy", HostStrcpy, &std::strcpy)                                              \
    X("_strcmp", HostStrcmp, &std::strcmp)                                              \
    X("_strncmp", HostStrncmp, &std::strncmp)                                           \
    X("_strcat", HostStrcat, &std::strcat)                                              \
    X("_strncpy", HostStrncpy, &std::strncpy)                                           \
    X("_strncat", HostStrncat, &std::strncat)                                           \
    X("_strchr", HostStrchr, static_cast<char* (*)(const char*, int)>(&std::strchr))    \
    X("_strrchr", HostStrrchr, static_cast<char* (*)(const char*, int)>(&std::strrchr)) \
    X("_strstr", HostStrstr,                                                            \
      static_cast<char* (*)(const char*, const char*)>(&std::strstr))                   \
    X("_sprintf", HostSprintf, &std::sprintf)                                           \
    X("_snprintf", HostSnprintf, &std::snprintf)                                        \
    X("_atoi", HostAtoi, &std::atoi)                                                    \
    X("_atol", HostAtoi, &std::atol)                                                    \
    X("_abs", Absolute, static_cast<int (*)(int)>(&std::abs))                           \
    X("_labs", Absolute, &std::labs)                                                    \
    X("_qsort", ProgramCode{CodeBase}, &std::qsort)                                     \
    X("_abort", [](HostCall& call) { return call.Exit(AbortStatus); },                  \
      &NativeAbortProgram)                                                              \
    X("_exit",                                                                          \
      [](HostCall& call) { return call.Exit(static_cast<int32_t>(call.Argument(0))); }, \
      &NativeExitProgram)                                                               \
    /* the built-in allocation function: malloc's contract */                           \
    X("`默認new函數", bind(&HostRuntime::Malloc), &std::malloc)                         \
    /* the built-in release function: free's contract */                                \
    X("`默認delete函數", bind(&HostRuntime::Free), &std::free)                          \
    /* the external construction and destruction entries: nothing further to run */     \
    X("`外部全局變量構造入口", nothing, &Nothing)                                       \
    X("`外部全局變量析構入口", nothing, &Nothing)

// The status of a program that called abort.
constexpr int RuntimeAbortStatus = 3;

// The program's own entries, run before and after main.
extern const char* const ConstructionEntrySymbol;  // "`全局變量構造入口"
extern const char* const DestructionEntrySymbol;   // "`全局變量析構入口"

// The internal names of main as the target file may spell it: the C-linkage
// "_main", or a namespace-level function whose readable name is main's.
bool IsMainFunctionName(const std::string& externalName);
