/*
 * Forwards one reset call to three tables, each declared in its own header.
 */
#include "parser/declarations/declaration_tables.h"

#include "core/virtual_base_table.h"
#include "parser/declarations/storage.h"
#include "parser/declarations/vtable_slots.h"

void ResetDeclarationTables() {
    ResetStorageCounters();
    ResetVtableSlots();
    ResetVirtualBaseTable();
}
