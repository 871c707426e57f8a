// The target file and its debug part.
#pragma once

struct SymbolRecord;

// Writes the header, the section images, the tables and (with debug
// information on) the debug part to the target file. False after reporting
// an output error.
bool WriteTargetFile();
// Writes the debug record of one symbol and its subtree.
bool WriteDebugRecord(const SymbolRecord& symbol);
