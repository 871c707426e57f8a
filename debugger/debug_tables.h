// The tables the debug-information loader fills and the debugger queries read
// (the state itself is in core/debugger_tables.h), and the type handles that
// name their records to the host.
#pragma once
#include <cstdint>

#include "core/debugger_tables.h"

struct SymbolRecord;

// The loaded class or enum record of a handle; null for any value the loader
// did not hand out.
SymbolRecord* RecordOfTypeHandle(uint32_t typeHandle);
// The handle of a class or enum record.
uint32_t TypeHandleOfRecord(const SymbolRecord* record);
