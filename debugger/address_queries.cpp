// Which loaded function, and which block inside it, holds a code address.
#include <cstring>
#include <string>

#include "core/symbol_record.h"
#include "debugger/debug_tables.h"
#include "debugger/debugger_services.h"

namespace {

// start <= address < start + size, the end computed in 32 bits.
bool CoversAddress(const SymbolRecord& r, uint32_t address) {
    uint32_t start = static_cast<uint32_t>(r.address);
    return address >= start && address < start + CodeSize(r);
}

// The function's name behind the names of its enclosing records, joined by "::".
std::string QualifiedFunctionName(const SymbolRecord& function) {
    std::string name = function.name;
    // Walks outwards and puts each name in front, so f in class C in namespace N becomes
    // "N::C::f". The global space adds nothing.
    for (const SymbolRecord* p = function.parent; p && p != &GlobalSpace; p = p->parent)
        name = p->name + "::" + name;
    return name;
}

}  // namespace

char* CopyToHostText(const std::string& text) {
    // The caller owns the array and must release it with delete[]. The extra byte holds the
    // terminating zero.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

SymbolRecord* FindFunctionAtAddress(uint32_t address) {
    // The first match in table order wins. The loader appends a function after its children, so a
    // function nested in another one is met first.
    for (SymbolRecord* f : Debugger.FunctionTable)
        if (CoversAddress(*f, address)) return f;
    return nullptr;
}

SymbolRecord* FindBlockAtAddress(uint32_t address, SymbolRecord* scope) {
    // Each pass goes one block deeper; when no child block covers the address, the current scope
    // is the innermost.
    for (;;) {
        SymbolRecord* inner = nullptr;
        for (SymbolRecord& child : scope->children) {
            if (child.kind == SymBlock && CoversAddress(child, address)) {
                inner = &child;
                break;
            }
        }
        if (!inner) return scope;
        scope = inner;
    }
}

SymbolRecord* FindScopeAtAddress(uint32_t address) {
    SymbolRecord* function = FindFunctionAtAddress(address);
    return function ? FindBlockAtAddress(address, function) : nullptr;
}

uint32_t DescribeFunctionAtAddress(uint32_t address, uint32_t* start, char** name,
                                   int32_t* convention) {
    // Cleared first, so the caller sees null whenever the result is 0.
    if (name) *name = nullptr;
    try {
        SymbolRecord* f = FindFunctionAtAddress(address);
        if (!f) return 0;
        // Built before start and convention are written, so a failed allocation leaves both
        // untouched.
        char* text = CopyToHostText(QualifiedFunctionName(*f));
        if (name) *name = text;
        else delete[] text;
        if (start) *start = static_cast<uint32_t>(f->address);
        uint32_t word = f->type.modifiers.empty() ? 0 : f->type.modifiers[0].argument.word;
        // The mask drops the const-member bit: 0x10001 becomes 1, CallCdecl, and reports 2. Other
        // conventions, and a type without modifiers, report 1.
        if (convention) *convention = (word & CallConventionMask) == CallCdecl ? 2 : 1;
        return CodeSize(*f);
    } catch (...) {
        return 0;
    }
}
