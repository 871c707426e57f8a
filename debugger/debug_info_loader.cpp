// The debug-information loader: the record tree of a debug block, read out of
// the debugged process, becomes symbol records under the global space where
// the compiler's own declarations would stand, and the loaded functions go
// into the function table.
//
// The block is untrusted. A record is appended only once its kind and name
// were read, and removed again when one of its own fields fails, so queries
// never meet a half-read record; its ancestors and what it completed stay.
// Nesting and the number of records are capped, type references are checked
// against the records of this load, and base and containment cycles are cut
// (debug_type_checks.cpp).
#include <new>
#include <string>
#include <vector>

#include "core/debug_record_words.h"
#include "core/relocation_areas.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "debugger/block_reader.h"
#include "debugger/debug_load_context.h"
#include "debugger/debug_tables.h"
#include "debugger/debugger_services.h"

namespace {

// Base words of a variable's type: the negated host type code of a fundamental type.
constexpr uint32_t FundamentalOfBaseWord[] = {
    KindVoid,  KindBool,        KindChar, KindUnsignedChar, KindShort,         KindUnsignedShort,
    KindInt,   KindUnsignedInt, KindLong, KindUnsignedLong, KindFloat,         KindDouble,
};
constexpr uint32_t HighestHostTypeCode = 11;  // double
static_assert(sizeof FundamentalOfBaseWord / sizeof FundamentalOfBaseWord[0] ==
                  HighestHostTypeCode + 1,
              "one kind per host type code");

bool ReadDebugRecord(LoadContext& ctx, uint32_t& address, SymbolRecord& parent);

// u32 count, then that many records under `r`; false at the first that fails.
bool ReadChildren(LoadContext& ctx, uint32_t& address, SymbolRecord& r) {
    uint32_t count = 0;
    if (!ctx.reader.Word(address, count)) return false;
    ++ctx.depth;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) ok = ReadDebugRecord(ctx, address, r);
    --ctx.depth;
    return ok;
}

// Storage word: 1 static (flag 0x80), 2 not; anything else is refused.
bool ReadStorage(LoadContext& ctx, uint32_t& address, SymbolRecord& r, uint32_t& storage) {
    if (!ctx.reader.Word(address, storage)) return false;
    if (storage != StorageStatic && storage != StorageOther) return false;
    r.flags = storage == StorageStatic ? FlagStatic : 0;
    return true;
}

// The load address a section number adds; false for a section that holds no variables.
bool SectionLoadAddress(uint32_t section, uint32_t& base) {
    switch (section) {
    case SectionWritableData: base = Debugger.LoadAddresses.data; return true;
    case SectionZeroFilled: base = Debugger.LoadAddresses.zeroData; return true;
    case SectionReadOnlyImage: base = Debugger.LoadAddresses.constData; return true;
    default: return false;
    }
}

// One base word: a fundamental type, or a type reference resolved after the
// load. A word below -15 names no record and makes the type void.
void SetTypeBase(LoadContext& ctx, SymbolRecord& r, uint32_t word) {
    uint32_t negated = 0u - word;
    if (negated <= HighestHostTypeCode) {
        r.type.category = CategoryFundamental;
        r.type.base.word = FundamentalOfBaseWord[negated];
    } else if (static_cast<int32_t>(word) > 0) {
        r.type.category = CategoryRecord;
        r.type.base.record = nullptr;
        ctx.fixups.push_back({&r, TypeFixup::OfType, word});
    } else {
        r.type.category = CategoryFundamental;
        r.type.base.word = KindVoid;
    }
}

// The type words of a variable: modifiers from the declared name outwards,
// ended by a base word.
bool ReadTypeWords(LoadContext& ctx, uint32_t& address, SymbolRecord& r) {
    for (uint32_t n = 0; n <= MaxDebugTypeModifiers; ++n) {
        uint32_t word = 0;
        if (!ctx.reader.Word(address, word)) return false;
        if (word == TypeWordPointer) {
            r.type.modifiers.emplace_back(ModPointer);
        } else if (word == TypeWordReference) {
            r.type.modifiers.emplace_back(ModReference);
        } else if (word == TypeWordArray || word == TypeWordBitField) {
            uint32_t argument = 0;
            if (!ctx.reader.Word(address, argument)) return false;
            r.type.modifiers.emplace_back(word == TypeWordArray ? ModArray : ModBitField, argument);
        } else {
            SetTypeBase(ctx, r, word);
            return IsLoadableVariableType(r.type);
        }
    }
    return false;
}

// name already read; storage, address, section, type words, bit mask.
bool ReadVariableFields(LoadContext& ctx, uint32_t& address, SymbolRecord& r,
                        const SymbolRecord& parent) {
    uint32_t storage = 0, place = 0;
    if (!ReadStorage(ctx, address, r, storage) || !ctx.reader.Word(address, place)) return false;
    r.address = static_cast<int32_t>(place);
    if (parent.kind == SymGlobalSpace || parent.kind == SymNamespace || storage == StorageStatic) {
        uint32_t section = 0, base = 0;
        if (!ctx.reader.Word(address, section) || !SectionLoadAddress(section, base)) return false;
        StorageSection(r) = section;
        r.address = static_cast<int32_t>(place + base);
    }
    if (!ReadTypeWords(ctx, address, r)) return false;
    if (GetBitFieldWidth(r.type) != 0 && !ctx.reader.Word(address, BitFieldMask(r))) return false;
    return true;
}

// name already read; storage, convention, start, size (the children follow).
bool ReadFunctionFields(LoadContext& ctx, uint32_t& address, SymbolRecord& r) {
    uint32_t storage = 0, convention = 0, start = 0, size = 0;
    if (!ReadStorage(ctx, address, r, storage) || !ctx.reader.Word(address, convention))
        return false;
    if (convention != CallCdecl && convention != CallStdcall) return false;
    if (!ctx.reader.Word(address, start) || !ctx.reader.Word(address, size)) return false;
    r.address = static_cast<int32_t>(start + Debugger.LoadAddresses.code);
    CodeSize(r) = size;
    r.type = MakeFundamentalType(KindVoid);
    r.type.modifiers.emplace_back(ModFunction, convention);
    return true;
}

// name already read; size, virtual-pointer flag, bases (the members follow).
bool ReadClassFields(LoadContext& ctx, uint32_t& address, SymbolRecord& r) {
    uint32_t size = 0, count = 0;
    uint8_t hasVirtualPointer = 0;
    if (!ctx.reader.Word(address, size) || !ctx.reader.Byte(address, hasVirtualPointer) ||
        !ctx.reader.Word(address, count))
        return false;
    r.address = static_cast<int32_t>(size);
    r.slotCount = hasVirtualPointer ? 1 : 0;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0, offset = 0;
        uint8_t isVirtual = 0;
        if (!ctx.reader.Word(address, index) || !ctx.reader.Byte(address, isVirtual) ||
            !ctx.reader.Word(address, offset))
            return false;
        BaseEntry entry;
        entry.offsetOrVirtualIndex = offset;
        entry.isVirtual = isVirtual ? 1 : 0;
        r.bases.push_back(entry);
        indices.push_back(index);
    }
    for (size_t i = 0; i < indices.size(); ++i)
        ctx.fixups.push_back({&r, static_cast<int32_t>(i), indices[i]});
    return true;
}

// name already read; the enumerators, which join the parent's enumerator
// vector only once all of them were read.
bool ReadEnumFields(LoadContext& ctx, uint32_t& address, SymbolRecord& r, SymbolRecord& parent) {
    uint32_t count = 0;
    if (!ctx.reader.Word(address, count)) return false;
    r.address = 4;
    std::vector<EnumeratorEntry> read;
    for (uint32_t i = 0; i < count; ++i) {
        EnumeratorEntry e;
        uint32_t value = 0;
        if (!ctx.reader.Name(address, e.name) || !ctx.reader.Word(address, value)) return false;
        e.value = static_cast<int32_t>(value);
        e.owningEnum = &r;
        read.push_back(std::move(e));
    }
    for (EnumeratorEntry& e : read) parent.enumerators.push_back(std::move(e));
    return true;
}

// start and size of a block (the children follow).
bool ReadBlockFields(LoadContext& ctx, uint32_t& address, SymbolRecord& r) {
    uint32_t start = 0, size = 0;
    if (!ctx.reader.Word(address, start) || !ctx.reader.Word(address, size)) return false;
    r.address = static_cast<int32_t>(start + Debugger.LoadAddresses.code);
    CodeSize(r) = size;
    return true;
}

bool ReadOwnFields(LoadContext& ctx, uint32_t kind, uint32_t& address, SymbolRecord& r,
                   SymbolRecord& parent) {
    switch (kind) {
    case DebugClass: return ReadClassFields(ctx, address, r);
    case DebugVariable: return ReadVariableFields(ctx, address, r, parent);
    case DebugFunction: return ReadFunctionFields(ctx, address, r);
    case DebugEnum: return ReadEnumFields(ctx, address, r, parent);
    case DebugBlock: return ReadBlockFields(ctx, address, r);
    default: return true;
    }
}

// The symbol kind a record kind word becomes (namespace to block).
constexpr uint32_t SymbolKindOfRecord[] = {0, 0, SymNamespace, SymClass, SymVariable,
                                           SymVariable, SymEnum, SymBlock};
static_assert(sizeof SymbolKindOfRecord / sizeof SymbolKindOfRecord[0] == DebugBlock + 1,
              "one symbol kind per record kind");

bool HasChildren(uint32_t kind) {
    return kind != DebugVariable && kind != DebugEnum;
}

// Appends the record named `name` under the parent, public and (except blocks
// and namespaces) defined.
SymbolRecord& AppendLoadedRecord(SymbolRecord& parent, uint32_t kind, const std::string& name) {
    SymbolRecord& r = AppendChildRecord(parent, SymbolKindOfRecord[kind], name);
    r.access = AccessPublic;
    r.defaultAccess = AccessPublic;
    r.parent = &parent;
    r.state = (kind == DebugNamespace || kind == DebugBlock) ? 0 : 1;
    EnterChildName(parent, r);
    return r;
}

// One record with its subtree at `address` under `parent`; advances the address.
bool ReadDebugRecord(LoadContext& ctx, uint32_t& address, SymbolRecord& parent) {
    if (ctx.depth >= MaxDebugNesting || ctx.typeTable.size() >= MaxDebugRecords) return false;
    size_t slot = ctx.typeTable.size();
    ctx.typeTable.push_back(nullptr);  // the index is used up even when the kind fails
    size_t fixupMark = ctx.fixups.size();

    uint32_t kind = 0;
    if (!ctx.reader.Word(address, kind) || kind < DebugNamespace || kind > DebugBlock)
        return false;
    std::string name;
    if (kind == DebugBlock) name = MakeAnonymousName(AnonymousSymbolPrefix);
    else if (!ctx.reader.Name(address, name)) return false;

    SymbolRecord& r = AppendLoadedRecord(parent, kind, name);
    ctx.typeTable[slot] = &r;
    if (!ReadOwnFields(ctx, kind, address, r, parent)) {
        ctx.fixups.resize(fixupMark);
        ctx.typeTable[slot] = nullptr;
        RemoveChildRecord(parent, r);
        return false;
    }
    if (kind == DebugClass || kind == DebugEnum) Debugger.LoadedTypeRecords.insert(&r);
    if (HasChildren(kind) && !ReadChildren(ctx, address, r)) return false;
    if (kind == DebugFunction) {
        Debugger.FunctionTable.push_back(&r);
        ++ctx.functionsLoaded;
    }
    return true;
}

// What was in the tables before a load, so that a load cut short by an
// exception can be taken out again whole.
struct LoadMark {
    size_t children = 0;
    size_t enumerators = 0;
    size_t functions = 0;
};

// Removes everything the load added after `mark`.
void DiscardLoad(const LoadContext& ctx, const LoadMark& mark) {
    Debugger.FunctionTable.resize(mark.functions);
    for (const SymbolRecord* r : ctx.typeTable) Debugger.LoadedTypeRecords.erase(r);
    GlobalSpace.enumerators.resize(mark.enumerators);
    while (GlobalSpace.children.size() > mark.children)
        RemoveChildRecord(GlobalSpace, GlobalSpace.children.back());
}

// Steps 4 and 5: the global-space record's kind and count, then the top-level records.
void ReadTopLevelRecords(LoadContext& ctx, uint32_t blockAddress) {
    uint32_t address = blockAddress, kind = 0, count = 0;
    if (!ctx.reader.Word(address, kind) || kind != DebugGlobalSpace) return;
    if (!ctx.reader.Word(address, count)) return;
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadDebugRecord(ctx, address, GlobalSpace)) return;
}

}  // namespace

uint32_t LoadDebugInfoBlock(uint32_t blockAddress, ReadMemoryCallbackFn readMemory,
                            uint32_t codeBase, uint32_t dataBase, uint32_t zeroDataBase,
                            uint32_t constDataBase) {
    Debugger.DebuggedMemoryReader = readMemory;
    Debugger.LoadAddresses = {codeBase, dataBase, zeroDataBase, constDataBase};
    LoadContext ctx;
    LoadMark mark{GlobalSpace.children.size(), GlobalSpace.enumerators.size(),
                  Debugger.FunctionTable.size()};
    try {
        GlobalSpace.usingDirectives.clear();
        ctx.reader.read = readMemory;
        ctx.reader.bytesLeft = DebugLoadByteBudget;
        ctx.typeTable.push_back(&GlobalSpace);
        ReadTopLevelRecords(ctx, blockAddress);
        ResolveTypeFixups(ctx);
        CutTypeCycles(ctx);
        return ctx.functionsLoaded;
    } catch (...) {
        // Out of memory (or a length error) part-way: nothing of this load stays,
        // since its type references may not be resolved.
        DiscardLoad(ctx, mark);
        return 0;
    }
}
