// The debug part of the target file: file names, line records, the position
// of main and the debug records, a pre-order mirror of the symbol tree in
// which type references are the indices of written records.
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/assembler.h"
#include "core/compile_state.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "output/target_file.h"
#include "output/target_writing.h"
#include "preprocessor/preprocessor_state.h"

const uint8_t TargetDebugSignature[16] = {0xd6, 0xc1, 0xd0, 0x5f, 0x87, 0xc4, 0xf8, 0xc2,
                                          0xd1, 0xb7, 0xf3, 0xe5, 0xcf, 0xd2, 0xaa, 0xb2};

namespace {

enum DebugRecordKind : uint32_t {
    DebugGlobalSpace = 1,
    DebugNamespace = 2,
    DebugClass = 3,
    DebugVariable = 4,
    DebugFunction = 5,
    DebugEnum = 6,
    DebugBlock = 7,
};

// Type words of a variable's modifiers and of its fundamental base.
constexpr uint32_t TypeWordPointer = 0xFFFFFFF4u;    // -12
constexpr uint32_t TypeWordReference = 0xFFFFFFF3u;  // -13
constexpr uint32_t TypeWordArray = 0xFFFFFFF2u;      // -14
constexpr uint32_t TypeWordBitField = 0xFFFFFFF1u;   // -15

// Storage words of variables and functions.
constexpr uint32_t StorageStatic = 1;
constexpr uint32_t StorageOther = 2;

// The writer's state while one debug part is written.
struct DebugWriterState {
    uint32_t counter = 1;                                     // the next record's index
    std::unordered_map<const SymbolRecord*, uint32_t> index;  // of every written record
    std::vector<std::pair<uint32_t, const SymbolRecord*>> patches;  // type-reference words
    uint32_t slotImageWords = 0;
};
DebugWriterState Debug;

// The negated host type code of a fundamental kind; 0 for void and the rest.
uint32_t FundamentalTypeWord(uint32_t kind) {
    static const int32_t words[] = {0, 0, -1, -10, -11, -2, -3, -4, -5, -6, -7, -8, -9};
    return kind < sizeof words / sizeof words[0] ? static_cast<uint32_t>(words[kind]) : 0;
}

bool IsNamespaceLike(const SymbolRecord* scope) {
    return scope && (scope->kind == SymGlobalSpace || scope->kind == SymNamespace);
}

// Records of other kinds, undefined classes and enums, unplaced namespace-level,
// member and static variables and functions, and unnamed ones have no record.
bool HasDebugRecord(const SymbolRecord& r) {
    switch (r.kind) {
    case SymGlobalSpace:
    case SymNamespace:
    case SymBlock: return true;
    case SymClass:
    case SymEnum: return r.state != 0;
    case SymVariable: {
        if (r.name.empty()) return false;
        bool placedWhereItMust = IsNamespaceLike(r.parent) || (r.parent && r.parent->kind == SymClass) ||
                                 (r.flags & FlagStatic);
        return !(placedWhereItMust && r.address == -1);
    }
    default: return false;
    }
}

// A type reference: a placeholder word patched with the record's index at the end.
bool PutTypeReference(const SymbolRecord* record) {
    uint32_t at;
    if (!TargetPosition(at)) return false;
    Debug.patches.push_back({at, record});
    return PutTargetWord(0);
}

bool PutReadableName(const std::string& name) {
    std::string readable;
    PrintSymbolName(readable, name.c_str());
    return WriteCountedString(readable.c_str());
}

bool PutTypeWords(const TypeDesc& type) {
    for (const TypeModifier& m : type.modifiers) {
        switch (m.kind) {
        case ModPointer:
            if (!PutTargetWord(TypeWordPointer)) return false;
            break;
        case ModReference:
            if (!PutTargetWord(TypeWordReference)) return false;
            break;
        case ModArray:
            if (!PutTargetWord(TypeWordArray) || !PutTargetWord(m.argument.word)) return false;
            break;
        case ModBitField:
            if (!PutTargetWord(TypeWordBitField) || !PutTargetWord(m.argument.word)) return false;
            break;
        case ModFunction:
        case ModClassMember: return PutTargetWord(0);
        default: break;  // const, volatile
        }
    }
    if (type.category == CategoryRecord) return PutTypeReference(type.base.record);
    if (type.category == CategoryFundamental) return PutTargetWord(FundamentalTypeWord(type.base.word));
    return PutTargetWord(0);
}

// The children that have records, then their count in the placeholder before them.
bool PutChildren(const SymbolRecord& r) {
    uint32_t countAt;
    if (!TargetPosition(countAt) || !PutTargetWord(0)) return false;
    uint32_t count = 0;
    for (const SymbolRecord& child : r.children) {
        int32_t result = WriteDebugRecord(child);
        if (result < 0) return false;
        if (result == 0) ++count;
    }
    return SeekTarget(countAt) && PutTargetWord(count) && SeekTargetEnd();
}

bool PutClassFields(const SymbolRecord& r) {
    if (!PutReadableName(r.name) || !PutTargetWord(static_cast<uint32_t>(r.address))) return false;
    uint8_t hasSlots = r.slotCount != 0 ? 1 : 0;
    if (!PutTargetBytes(&hasSlots, 1) || !PutTargetWord(static_cast<uint32_t>(r.bases.size())))
        return false;
    for (const BaseEntry& b : r.bases) {
        uint8_t isVirtual = b.isVirtual ? 1 : 0;
        if (!PutTypeReference(b.baseClass) || !PutTargetBytes(&isVirtual, 1) ||
            !PutTargetWord(b.offsetOrVirtualIndex))
            return false;
    }
    return true;
}

bool PutVariableFields(const SymbolRecord& r) {
    bool isStatic = (r.flags & FlagStatic) != 0;
    bool hasSection = IsNamespaceLike(r.parent) || isStatic;
    uint32_t address = hasSection ? SectionAddressOf(r, Debug.slotImageWords)
                                  : static_cast<uint32_t>(r.address);
    if (!WriteCountedString(r.name.c_str()) ||
        !PutTargetWord(isStatic ? StorageStatic : StorageOther) || !PutTargetWord(address))
        return false;
    if (hasSection && !PutTargetWord(r.sectionWord.word)) return false;
    if (!PutTypeWords(r.type)) return false;
    return GetBitFieldWidth(r.type) == 0 || PutTargetWord(r.secondWord);
}

bool PutFunctionFields(const SymbolRecord& r) {
    uint32_t convention = (r.type.modifiers.front().argument.word & 1) ? CallCdecl : CallStdcall;
    return PutReadableName(r.name) &&
           PutTargetWord((r.flags & FlagStatic) ? StorageStatic : StorageOther) &&
           PutTargetWord(convention) && PutTargetWord(static_cast<uint32_t>(r.address)) &&
           PutTargetWord(r.secondWord);
}

bool PutEnumFields(const SymbolRecord& r) {
    std::vector<const EnumeratorEntry*> own;
    if (r.parent)
        for (const EnumeratorEntry& e : r.parent->enumerators)
            if (e.owningEnum == &r) own.push_back(&e);
    if (!WriteCountedString(r.name.c_str()) || !PutTargetWord(static_cast<uint32_t>(own.size())))
        return false;
    for (const EnumeratorEntry* e : own)
        if (!WriteCountedString(e->name.c_str()) ||
            !PutTargetWord(static_cast<uint32_t>(e->value)))
            return false;
    return true;
}

// The kind word and the fields of a record that has one; children after them.
bool PutRecord(const SymbolRecord& r) {
    switch (r.kind) {
    case SymGlobalSpace: return PutTargetWord(DebugGlobalSpace) && PutChildren(r);
    case SymNamespace:
        return PutTargetWord(DebugNamespace) && WriteCountedString(r.name.c_str()) &&
               PutChildren(r);
    case SymClass: return PutTargetWord(DebugClass) && PutClassFields(r) && PutChildren(r);
    case SymEnum: return PutTargetWord(DebugEnum) && PutEnumFields(r);
    case SymBlock:
        return PutTargetWord(DebugBlock) && PutTargetWord(static_cast<uint32_t>(r.address)) &&
               PutTargetWord(r.secondWord) && PutChildren(r);
    default:
        if (IsFunctionType(r.type))
            return PutTargetWord(DebugFunction) && PutFunctionFields(r) && PutChildren(r);
        return PutTargetWord(DebugVariable) && PutVariableFields(r);
    }
}

bool PutFileNames() {
    const std::vector<std::string>& names = Preprocessor.fileNames;
    if (!PutTargetWord(static_cast<uint32_t>(names.size()))) return false;
    for (const std::string& name : names)
        if (!WriteCountedString(name.c_str())) return false;
    return true;
}

bool PutLineRecords() {
    return PutTargetWord(static_cast<uint32_t>(LineRecords.size())) &&
           PutTargetBytes(LineRecords.data(), sizeof(LineRecord) * LineRecords.size());
}

bool PatchTypeReferences() {
    for (const auto& patch : Debug.patches) {
        auto found = Debug.index.find(patch.second);
        // A record that was not written (a class only declared) reads as void.
        uint32_t index = found == Debug.index.end() ? 0 : found->second;
        if (!SeekTarget(patch.first) || !PutTargetWord(index)) return false;
    }
    return true;
}

bool PutDebugPart() {
    uint32_t mainPosition = MainFunctionSymbol && MainFunctionSymbol->address != -1
                                ? static_cast<uint32_t>(MainFunctionSymbol->address)
                                : 0xFFFFFFFFu;
    return PutTargetBytes(TargetDebugSignature, sizeof TargetDebugSignature) &&
           PutTargetWord(TargetDebugFormat) && PutFileNames() && PutLineRecords() &&
           PutTargetWord(mainPosition) && WriteDebugRecord(GlobalSpace) >= 0 &&
           PatchTypeReferences();
}

}  // namespace

bool WriteCountedString(const char* text) { return PutTargetName(text); }

int32_t WriteDebugRecord(const SymbolRecord& symbol) {
    if (!HasDebugRecord(symbol)) return 1;
    uint32_t index = Debug.counter++;
    if (!PutRecord(symbol)) return -1;
    Debug.index[&symbol] = index;
    return 0;
}

bool WriteTargetDebugPart(uint32_t slotImageWords, uint32_t& size) {
    Debug = DebugWriterState();
    Debug.slotImageWords = slotImageWords;
    uint32_t start, end;
    bool ok = TargetPosition(start) && PutDebugPart() && SeekTargetEnd() && TargetPosition(end);
    Debug = DebugWriterState();
    if (ok) size = end - start;
    return ok;
}
