// The debugger services' state: the tables a debug-information load fills and
// the debugger queries read, and what each load and query sets for its run.
// It lives in the core because its tables point into the global space's
// subtree: whatever empties that subtree (a compile's table reset included)
// resets it with it. It is defined in core/symbol_record.cpp for that reason.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "api/vorel.h"

struct SymbolRecord;

// Where the loaded program lives in the debugged process.
struct DebugLoadAddresses {
    uint32_t code = 0;
    uint32_t data = 0;       // writable initialised data
    uint32_t zeroData = 0;   // zero-filled data
    uint32_t constData = 0;  // read-only data
};

struct DebuggerState {
    // Set by every load.
    DebugLoadAddresses LoadAddresses;
    // The host's reader of the debugged process: set by every load, replaced by
    // every expression query with its own.
    ReadMemoryCallbackFn DebuggedMemoryReader = nullptr;
    // The EBP of the frame an expression is evaluated in; set by every query.
    uint32_t DebuggedFrameBase = 0;
    // The loaded functions in the order their records were completed.
    std::vector<SymbolRecord*> FunctionTable;
    // The class and enum records a load created: the only values (plus 15) that
    // the name queries accept as type handles.
    std::unordered_set<const SymbolRecord*> LoadedTypeRecords;
};

extern DebuggerState Debugger;
