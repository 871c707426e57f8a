// The macro table: every #define'd macro as a list of body token texts.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/token.h"

struct PreprocessorState;

// One defined macro.
struct MacroDef {
    std::vector<std::string> parameters;  // empty for an object-like macro
    std::vector<std::string> body;        // replacement token texts as #define stored them
    int32_t file = 0;                     // file index and line of the name in its #define
    int32_t line = 0;
};

// Macro names to their definitions, hashed: every identifier is looked up.
// Entries never move while they stay in the table. The order of a walk over
// the table is unspecified; a writer that needs a fixed one sorts the names.
using MacroMap = std::unordered_map<std::string, MacroDef>;
using MacroEntry = MacroMap::value_type;

extern MacroMap MacroTable;

// Body token texts with a meaning of their own; both begin with a backquote,
// which no source identifier holds.
extern const char MacroParameterPrefix[];  // followed by the parameter index from 0
extern const char MacroAliasPrefix[];      // followed by the name of a function-like macro

// Index of the first element equal to `name`, or -1.
int32_t FindNameIndex(const std::vector<std::string>& names, const std::string& name);
// Release the strings of a definition and of a table entry.
void DestroyMacroDef(MacroDef& def);
void DestroyMacroEntry(MacroEntry& entry);
// Empties the macro table; called by the preprocessor's reset.
void ResetMacroTable();

// Expands the macro in the state's pendingMacro into `result` (possibly empty).
// directiveLine 0 reads arguments from the source; a nonzero one reads them from
// that directive line. False: an error is stored in the state's error record.
bool ExpandMacro(PreprocessorState& state, std::vector<Token>& result, int32_t directiveLine);
