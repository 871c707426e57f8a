// The debug part of the target file: file names, line records, the position
// of main and the debug records, a pre-order mirror of the symbol tree in
// which type references are the indices of written records.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/assembler.h"
#include "core/compile_state.h"
#include "core/debug_record_words.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "output/target_file.h"
#include "output/target_writing.h"
#include "preprocessor/preprocessor_state.h"

const uint8_t TargetDebugSignature[16] = {0xd6, 0xc1, 0xd0, 0x5f, 0x87, 0xc4, 0xf8, 0xc2,
                                          0xd1, 0xb7, 0xf3, 0xe5, 0xcf, 0xd2, 0xaa, 0xb2};

namespace {

// The writer's state while one debug part is built. The part is built in
// memory, its counts and type references patched there, and written to the
// target file in one piece.
struct DebugWriterState {
    uint32_t counter = 1;                                     // the next record's index
    std::unordered_map<const SymbolRecord*, uint32_t> index;  // of every written record
    std::vector<std::pair<uint32_t, const SymbolRecord*>> patches;  // type-reference words
    uint32_t slotImageWords = 0;
    std::vector<uint8_t> bytes;  // the part as built so far
};
DebugWriterState Debug;

void PutBytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Debug.bytes.insert(Debug.bytes.end(), p, p + size);
}

void PutWord(uint32_t word) {
    for (int i = 0; i < 4; ++i) Debug.bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void PatchWord(uint32_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) Debug.bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t Here() { return static_cast<uint32_t>(Debug.bytes.size()); }

// A counted text: its length word, then its bytes.
void WriteCountedString(const char* text) {
    uint32_t length = static_cast<uint32_t>(std::strlen(text));
    PutWord(length);
    PutBytes(text, length);
}

// The negated host type code of a fundamental kind; 0 for void and the rest.
uint32_t FundamentalTypeWord(uint32_t kind) {
    static const int32_t words[] = {0, 0, -1, -10, -11, -2, -3, -4, -5, -6, -7, -8, -9};
    static_assert(sizeof words / sizeof words[0] == KindUnsignedLong + 1,
                  "one word per fundamental kind");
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
    case SymEnum: return r.state != StateDeclared;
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
void PutTypeReference(const SymbolRecord* record) {
    Debug.patches.push_back({Here(), record});
    PutWord(0);
}

void PutReadableName(const std::string& name) {
    std::string readable;
    PrintSymbolName(readable, name.c_str());
    WriteCountedString(readable.c_str());
}

void PutTypeWords(const TypeDesc& type) {
    for (const TypeModifier& m : type.modifiers) {
        switch (m.kind) {
        case ModPointer: PutWord(TypeWordPointer); break;
        case ModReference: PutWord(TypeWordReference); break;
        case ModArray:
            PutWord(TypeWordArray);
            PutWord(m.argument.word);
            break;
        case ModBitField:
            PutWord(TypeWordBitField);
            PutWord(m.argument.word);
            break;
        case ModFunction:
        case ModClassMember: return PutWord(0);
        default: break;  // const, volatile
        }
    }
    if (type.category == CategoryRecord) return PutTypeReference(type.base.record);
    PutWord(type.category == CategoryFundamental ? FundamentalTypeWord(type.base.word) : 0);
}

// The children that have records, then their count in the placeholder before them.
void PutChildren(const SymbolRecord& r) {
    uint32_t countAt = Here();
    PutWord(0);
    uint32_t count = 0;
    for (const SymbolRecord& child : r.children)
        if (WriteDebugRecord(child) == 0) ++count;
    PatchWord(countAt, count);
}

void PutClassFields(const SymbolRecord& r) {
    PutReadableName(r.name);
    PutWord(static_cast<uint32_t>(r.address));
    Debug.bytes.push_back(r.slotCount != 0 ? 1 : 0);
    PutWord(static_cast<uint32_t>(r.bases.size()));
    for (const BaseEntry& b : r.bases) {
        PutTypeReference(b.baseClass);
        Debug.bytes.push_back(b.isVirtual ? 1 : 0);
        PutWord(b.offsetOrVirtualIndex);
    }
}

void PutVariableFields(const SymbolRecord& r) {
    bool isStatic = (r.flags & FlagStatic) != 0;
    bool hasSection = IsNamespaceLike(r.parent) || isStatic;
    WriteCountedString(r.name.c_str());
    PutWord(isStatic ? StorageStatic : StorageOther);
    PutWord(hasSection ? SectionAddressOf(r, Debug.slotImageWords) : static_cast<uint32_t>(r.address));
    if (hasSection) PutWord(StorageSection(r));
    PutTypeWords(r.type);
    if (GetBitFieldWidth(r.type) != 0) PutWord(BitFieldMask(r));
}

void PutFunctionFields(const SymbolRecord& r) {
    PutReadableName(r.name);
    PutWord((r.flags & FlagStatic) ? StorageStatic : StorageOther);
    PutWord((r.type.modifiers.front().argument.word & 1) ? CallCdecl : CallStdcall);
    PutWord(static_cast<uint32_t>(r.address));
    PutWord(CodeSize(r));
}

void PutEnumFields(const SymbolRecord& r) {
    std::vector<const EnumeratorEntry*> own;
    if (r.parent)
        for (const EnumeratorEntry& e : r.parent->enumerators)
            if (e.owningEnum == &r) own.push_back(&e);
    WriteCountedString(r.name.c_str());
    PutWord(static_cast<uint32_t>(own.size()));
    for (const EnumeratorEntry* e : own) {
        WriteCountedString(e->name.c_str());
        PutWord(static_cast<uint32_t>(e->value));
    }
}

// The kind word and the fields of a record that has one; children after them.
void PutRecord(const SymbolRecord& r) {
    switch (r.kind) {
    case SymGlobalSpace:
        PutWord(DebugGlobalSpace);
        return PutChildren(r);
    case SymNamespace:
        PutWord(DebugNamespace);
        WriteCountedString(r.name.c_str());
        return PutChildren(r);
    case SymClass:
        PutWord(DebugClass);
        PutClassFields(r);
        return PutChildren(r);
    case SymEnum:
        PutWord(DebugEnum);
        return PutEnumFields(r);
    case SymBlock:
        PutWord(DebugBlock);
        PutWord(static_cast<uint32_t>(r.address));
        PutWord(CodeSize(r));
        return PutChildren(r);
    default:
        if (IsFunctionType(r.type)) {
            PutWord(DebugFunction);
            PutFunctionFields(r);
            return PutChildren(r);
        }
        PutWord(DebugVariable);
        return PutVariableFields(r);
    }
}

void PutFileNames() {
    PutWord(static_cast<uint32_t>(Preprocessor.fileNames.size()));
    for (const std::string& name : Preprocessor.fileNames) WriteCountedString(name.c_str());
}

void PutLineRecords() {
    PutWord(static_cast<uint32_t>(LineRecords.size()));
    for (const LineRecord& line : LineRecords) {
        PutWord(line.codePosition);
        PutWord(line.file);
        PutWord(line.line);
    }
}

void PatchTypeReferences() {
    for (const auto& patch : Debug.patches) {
        auto found = Debug.index.find(patch.second);
        // A record that was not written (a class only declared) reads as void.
        PatchWord(patch.first, found == Debug.index.end() ? 0 : found->second);
    }
}

void BuildDebugPart() {
    uint32_t mainPosition =
        CurrentCompile.MainFunctionSymbol && CurrentCompile.MainFunctionSymbol->address != -1
            ? static_cast<uint32_t>(CurrentCompile.MainFunctionSymbol->address)
            : 0xFFFFFFFFu;
    PutBytes(TargetDebugSignature, sizeof TargetDebugSignature);
    PutWord(TargetDebugFormat);
    PutFileNames();
    PutLineRecords();
    PutWord(mainPosition);
    WriteDebugRecord(GlobalSpace);
    PatchTypeReferences();
}

}  // namespace

int32_t WriteDebugRecord(const SymbolRecord& symbol) {
    if (!HasDebugRecord(symbol)) return 1;
    uint32_t index = Debug.counter++;
    PutRecord(symbol);
    Debug.index[&symbol] = index;
    return 0;
}

bool WriteTargetDebugPart(uint32_t slotImageWords, uint32_t& size) {
    Debug = DebugWriterState();
    Debug.slotImageWords = slotImageWords;
    BuildDebugPart();
    bool ok = PutTargetBytes(Debug.bytes.data(), Debug.bytes.size());
    size = static_cast<uint32_t>(Debug.bytes.size());
    Debug = DebugWriterState();
    return ok;
}
