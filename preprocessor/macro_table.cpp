// The macro table and the helpers on its entries.
#include "preprocessor/macros.h"

MacroMap MacroTable;

const char MacroParameterPrefix[] = "`參數_";
const char MacroAliasPrefix[] = "`宏別名_";

// Linear scan; with duplicates the lowest index wins.
int32_t FindNameIndex(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

void DestroyMacroDef(MacroDef& def) {
    // Swapping with an empty temporary frees the storage at once; clear() would keep the capacity.
    std::vector<std::string>().swap(def.parameters);
    std::vector<std::string>().swap(def.body);
}

void DestroyMacroEntry(MacroEntry& entry) { DestroyMacroDef(entry.second); }

// Pointers to entries, such as a state's pendingMacro, dangle after this.
void ResetMacroTable() { MacroTable.clear(); }
