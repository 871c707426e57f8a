/*
 * Holds the entry symbols and recognizes main, either by its C-linkage name or through the
 * readable form the library gives of an external name.
 */
#include "host/runtime_names.h"

#include "host/library_exports.h"

const char* const ConstructionEntrySymbol = "`全局變量構造入口";
const char* const DestructionEntrySymbol = "`全局變量析構入口";

bool IsMainFunctionName(const std::string& externalName) {
    if (externalName == "_main") return true;
    if (externalName.empty() || externalName[0] != '`') return false;
    std::string readable = Library().TransExterSymbolNameToReadable(externalName.c_str());
    size_t open = readable.find('(');
    if (open == std::string::npos) return false;
    // The name lies between the last space before the parenthesis and the parenthesis itself: "int
    // main()" gives positions 3 and 8, hence "main".
    size_t start = readable.rfind(' ', open);
    std::string name = readable.substr(start == std::string::npos ? 0 : start + 1,
                                       open - (start == std::string::npos ? 0 : start + 1));
    return name == "main";
}
