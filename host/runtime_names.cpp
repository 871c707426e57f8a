#include "host/runtime_names.h"

#include "host/library_exports.h"

namespace {

// By RuntimeFunction.
const char* const kNames[RuntimeFunctionCount] = {
    "_printf", "_puts", "_putchar", "_malloc", "_calloc", "_realloc", "_free", "_memset",
    "_memcpy", "_memmove", "_memcmp", "_strlen", "_strcpy", "_strcmp", "_strncmp", "_strcat",
    "_strncpy", "_strncat", "_strchr", "_strrchr", "_strstr", "_sprintf", "_snprintf", "_atoi",
    "_atol", "_abs", "_labs", "_qsort", "_abort", "_exit", "`默認new函數", "`默認delete函數", "`外部全局變量構造入口",
    "`外部全局變量析構入口",
};

}  // namespace

const char* const ConstructionEntrySymbol = "`全局變量構造入口";
const char* const DestructionEntrySymbol = "`全局變量析構入口";

const char* RuntimeFunctionName(RuntimeFunction function) {
    return kNames[static_cast<int>(function)];
}

bool IsMainFunctionName(const std::string& externalName) {
    if (externalName == "_main") return true;
    if (externalName.empty() || externalName[0] != '`') return false;
    std::string readable = Library().TransExterSymbolNameToReadable(externalName.c_str());
    size_t open = readable.find('(');
    if (open == std::string::npos) return false;
    size_t start = readable.rfind(' ', open);
    std::string name = readable.substr(start == std::string::npos ? 0 : start + 1,
                                       open - (start == std::string::npos ? 0 : start + 1));
    return name == "main";
}
