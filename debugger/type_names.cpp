// Names of loaded classes, enumerators and members for the host's display.
#include "core/class_relations.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "debugger/debug_tables.h"
#include "debugger/debugger_services.h"

namespace {

std::string ReadableName(const SymbolRecord& r) {
    std::string out;
    PrintSymbolName(out, r.name.c_str());
    return out;
}

// The loaded record of a handle when it has the kind, else null.
SymbolRecord* LoadedRecordOfKind(uint32_t typeHandle, uint32_t kind) {
    // Null covers both an unknown handle and a loaded record of another kind, so callers need one
    // check for either.
    SymbolRecord* r = RecordOfTypeHandle(typeHandle);
    return r && r->kind == kind ? r : nullptr;
}

}  // namespace

bool IsStructHandle(uint32_t typeHandle) {
    return LoadedRecordOfKind(typeHandle, SymClass) != nullptr;
}

void FormatStructName(uint32_t typeHandle, char** name) {
    if (!name) return;
    *name = nullptr;
    try {
        // The kind isn't checked here, so enums get a name as well as classes; an unknown handle
        // leaves the result null.
        if (SymbolRecord* r = RecordOfTypeHandle(typeHandle)) *name = CopyToHostText(ReadableName(*r));
    } catch (...) {
        *name = nullptr;
    }
}

bool FindEnumValueName(uint32_t typeHandle, int32_t value, char** name) {
    if (!name) return false;
    *name = nullptr;
    SymbolRecord* e = LoadedRecordOfKind(typeHandle, SymEnum);
    // Enumerators are kept in the list of the scope around the enum, not in the enum's own record,
    // so without a parent there is nothing to search.
    if (!e || !e->parent) return false;
    try {
        for (const EnumeratorEntry& entry : e->parent->enumerators) {
            // That list can mix enumerators of several enums, hence the owner check. When two
            // enumerators share a value, the first in list order gives the name.
            if (entry.owningEnum != e || entry.value != value) continue;
            *name = CopyToHostText(entry.name);
            return true;
        }
    } catch (...) {
    }
    return false;
}

bool FindStructMemberName(uint32_t typeHandle, uint32_t index, char** name) {
    if (!name) return false;
    *name = nullptr;
    SymbolRecord* cls = LoadedRecordOfKind(typeHandle, SymClass);
    if (!cls) return false;
    try {
        TypeDesc base;
        SymbolRecord* member = nullptr;
        switch (FindClassMemberByIndex(*cls, index, &base, &member)) {
        // The index landed on a base class rather than a member: its name goes out in braces, so a
        // base Shape reads {Shape}.
        case -2: *name = CopyToHostText("{" + ReadableName(*base.base.record) + "}"); return true;
        case 0: *name = CopyToHostText(ReadableName(*member)); return true;
        default: return false;
        }
    } catch (...) {
        *name = nullptr;
        return false;
    }
}
