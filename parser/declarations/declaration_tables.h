// The declaration parser's one reset entry for its global tables.
#pragma once

// Zeroes the storage counters and empties the virtual-function slot table and
// the virtual-base table.
void ResetDeclarationTables();
