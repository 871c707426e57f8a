// The tables the debug-information loader fills and the debugger queries read.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "api/vorel.h"

struct SymbolRecord;

// Where the loaded program lives in the debugged process; set by every load.
struct DebugLoadAddresses {
    uint32_t code = 0;
    uint32_t data = 0;       // writable initialised data
    uint32_t zeroData = 0;   // zero-filled data
    uint32_t constData = 0;  // read-only data
};
extern DebugLoadAddresses LoadAddresses;

// The host's reader of the debugged process: set by every load, replaced by
// every expression query with its own.
extern ReadMemoryCallbackFn DebuggedMemoryReader;
// The EBP of the frame an expression is evaluated in.
extern uint32_t DebuggedFrameBase;

// The loaded functions in the order their records were completed.
extern std::vector<SymbolRecord*> FunctionTable;
// The class and enum records a load created: the only values (plus 15) that
// the name queries accept as type handles.
extern std::unordered_set<const SymbolRecord*> LoadedTypeRecords;

// Empties the function table and the handle set (their records are gone or going).
void ForgetLoadedRecords();
// The loaded class or enum record of a handle; null for any value the loader
// did not hand out.
SymbolRecord* RecordOfTypeHandle(uint32_t typeHandle);
// The handle of a class or enum record.
uint32_t TypeHandleOfRecord(const SymbolRecord* record);
