// Class records built the way the class parser leaves them at the "}": bases
// entered as the base clause enters them, members placed, member functions
// matched against the bases' virtual functions.
#pragma once
#include <string>
#include <vector>

#include "core/symbol_record.h"
#include "core/symbol_tree_builders.h"
#include "parser/declarations/storage_offsets.h"
#include "parser/declarations/vtable_slots.h"

namespace classes {

inline TypeDesc Type(uint32_t kind) { return MakeFundamentalType(kind); }
inline TypeDesc ArrayOf(TypeDesc t, uint32_t count) {
    t.modifiers.insert(t.modifiers.begin(), TypeModifier(ModArray, count));
    return t;
}
inline TypeDesc ClassType(SymbolRecord& cls) {
    TypeDesc t;
    t.category = CategoryRecord;
    t.base.record = &cls;
    return t;
}

struct BaseSpec {
    SymbolRecord* cls;
    bool isVirtual = false;
};

// A class being defined in `scope`: its base entries with their offsets, slot
// and virtual-base positions, and the size, slot count and virtual-base entry
// count of its bases.
inline SymbolRecord& BeginClass(SymbolRecord& scope, const std::string& name,
                                const std::vector<BaseSpec>& bases = {}, uint32_t unionFlag = 0) {
    SymbolRecord& k = trees::Add(scope, SymClass, name);
    k.state = 1;
    k.unionFlag = unionFlag;
    k.secondWord = 0;
    uint32_t entries = 0;
    for (const BaseSpec& b : bases) {
        BaseEntry e;
        e.baseClass = b.cls;
        e.isVirtual = b.isVirtual ? 1 : 0;
        if (b.isVirtual) {
            e.offsetOrVirtualIndex = entries++;
            k.hasVirtualBases = 1;
        }
        k.bases.push_back(e);
    }
    uint32_t size = 0, slots = 0;
    for (BaseEntry& e : k.bases) {
        if (!e.isVirtual) {
            e.offsetOrVirtualIndex = size;
            size += e.baseClass->sizeWithoutVirtualBases;
        }
        e.slotIndex = slots;
        e.virtualBaseIndex = entries;
        slots += e.baseClass->slotCount;
        entries += e.baseClass->virtualBaseEntryCount;
    }
    k.address = static_cast<int32_t>(size);
    k.slotCount = slots;
    k.virtualBaseEntryCount = entries;
    return k;
}

// A non-static data member placed in its class.
inline SymbolRecord& AddMember(SymbolRecord& k, const std::string& name, const TypeDesc& type) {
    SymbolRecord& v = trees::Add(k, SymVariable, name);
    v.type = type;
    AssignStorageOffset(v);
    return v;
}

// A member function "void name()" with the given flags; virtual when it
// overrides a base's virtual function, as the declaration parser makes it.
inline SymbolRecord& AddMethod(SymbolRecord& k, const std::string& name, uint32_t flags = 0) {
    SymbolRecord& f = trees::AddFunction(k, name);
    f.flags = flags;
    FindOverriddenVirtualsInBases(&f);
    if (!f.slotPositions.empty()) f.flags |= FlagVirtual;
    return f;
}

inline SymbolRecord& AddVirtual(SymbolRecord& k, const std::string& name) {
    return AddMethod(k, name, FlagVirtual);
}

}  // namespace classes
