#include "core/symbol_record.h"
#include "debugger/debug_tables.h"
#include "debugger/debugger_services.h"

SymbolRecord* RecordOfTypeHandle(uint32_t typeHandle) {
    if (typeHandle < 16) return nullptr;
    auto* record = reinterpret_cast<SymbolRecord*>(static_cast<uintptr_t>(typeHandle - 15));
    return Debugger.LoadedTypeRecords.count(record) ? record : nullptr;
}

uint32_t TypeHandleOfRecord(const SymbolRecord* record) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)) + 15;
}

void ClearDebugInfoTables() {
    Debugger = {};
    ClearChildRecords(GlobalSpace);
    GlobalSpace.enumerators.clear();
    GlobalSpace.recordList.clear();
    GlobalSpace.usingDirectives.clear();
    // Blocks are named from the counter as they load: the next load of the
    // same block names them as the first did.
    AnonymousNameCounter = 0;
}
