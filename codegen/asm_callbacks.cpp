/*
 * Answers the host assembler parser's questions about the names in one _asm line and turns the
 * parser's errors into diagnostics. The callbacks take their scope, file and line from
 * FunctionCodegen, so those fields must be set before the parser runs. Variable lookups end in
 * DescribeAsmVariable, which classifies the type into a size code, picks the address kind and, for
 * class members, adds up base offsets along the lookup path. A name that cannot be resolved is
 * simply answered with 0; only ReportAsmError builds an error record.
 */
#include "codegen/asm_callbacks.h"

#include <cstring>

#include "codegen/asm_bridge.h"
#include "codegen/assembler.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/type_queries.h"

namespace {

constexpr int32_t SizeByte = -1, SizeWord = -2, SizeDword = -3, SizeQword = -4, NoSize = 0;

// Records cross the parser interface as 32-bit words, which relies on pointers that fit in 32
// bits.
uint32_t WordOf(const void* record) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
}

// A null output pointer is skipped, so a caller may leave out any answer it does not need.
void Store(uint32_t* out, uint32_t value) {
    if (out) *out = value;
}

// The size code of a fundamental kind; 0 for void.
int32_t FundamentalSizeCode(uint32_t kind) {
    switch (kind) {
    case KindBool: case KindChar: case KindUnsignedChar: return SizeByte;
    case KindShort: case KindUnsignedShort: return SizeWord;
    case KindInt: case KindUnsignedInt: case KindLong: case KindUnsignedLong: case KindFloat:
        return SizeDword;
    case KindDouble: return SizeQword;
    default: return NoSize;
    }
}

bool IsCv(const TypeModifier& m) { return m.kind == ModConst || m.kind == ModVolatile; }

// The kind of the type's outermost modifier below at most one const or
// volatile entry; -1 when there is none.
int32_t OuterModifierKind(const TypeDesc& type) {
    // With modifiers {const, pointer} this starts at 1 and finds the pointer; with {const} alone
    // it runs past the end and gives -1.
    size_t at = !type.modifiers.empty() && IsCv(type.modifiers[0]) ? 1 : 0;
    return at < type.modifiers.size() ? int32_t(type.modifiers[at].kind) : -1;
}

// The class record of a class object type (no modifier or one cv); null otherwise.
SymbolRecord* ObjectClass(const TypeDesc& type) {
    SymbolRecord* cls = GetClassOfType(type);
    return cls && cls->kind == SymClass ? cls : nullptr;
}

// The size code of a variable's type (arrays by their element type); false
// for a type that has none (an enum, for one).
bool ClassifyObjectType(TypeDesc type, int32_t& code) {
    // Each pass either answers or strips one array level from the by-value copy, so the loop ends
    // and the caller's type is untouched. An int [3][4] loses two modifiers and is then classified
    // as int, -3.
    for (;;) {
        if (uint32_t basic = GetBasicTypeCode(type)) {
            code = FundamentalSizeCode(basic);
            // Void is a basic type without a size, so it fails here and its variable is not
            // describable.
            return code != NoSize;
        }
        int32_t outer = OuterModifierKind(type);
        if (outer == int32_t(ModPointer) || outer == int32_t(ModReference)) {
            code = SizeDword;
            return true;
        }
        if (!type.modifiers.empty() && type.modifiers[0].kind == ModArray) {
            type.modifiers.erase(type.modifiers.begin());
            continue;
        }
        if (SymbolRecord* cls = ObjectClass(type)) {
            code = int32_t(WordOf(cls));
            return true;
        }
        return false;
    }
}

// The offset word of `cls`'s direct, non-virtual base entry for `base`;
// false when there is none (a virtual base has no fixed offset).
bool DirectBaseOffset(const SymbolRecord& cls, const SymbolRecord* base, uint32_t& offset) {
    for (const BaseEntry& entry : cls.bases)
        if (entry.baseClass == base) {
            // The first entry for the base decides: a virtual one ends the search instead of
            // looking further.
            if (entry.isVirtual) return false;
            offset = entry.offsetOrVirtualIndex;
            return true;
        }
    return false;
}

// The offset of a data member from the start of an object of `from`: its
// own offset plus the base offsets along the path, last entry first.
bool MemberOffset(const SymbolRecord& member, SymbolRecord* from,
                  const std::vector<SymbolRecord*>& path, uint32_t& offset) {
    offset = uint32_t(member.address);
    const SymbolRecord* owner = member.parent;
    if (!from) return true;  // no object of another class: counted from its own class
    const SymbolRecord* current = from;
    // The path is walked from its last entry, the base nearest to `from`, towards the member's
    // class. For a member at 4, with the first step at 8 and the next at 16, the sum is 28.
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        uint32_t add = 0;
        if (!DirectBaseOffset(*current, *step, add)) return false;
        offset += add;
        current = *step;
    }
    // The path may already end at the member's own class; otherwise that class must be a direct
    // base of the last one reached, and its offset is still to be added.
    if (current == owner) return true;
    uint32_t add = 0;
    if (!DirectBaseOffset(*current, owner, add)) return false;
    offset += add;
    return true;
}

}  // namespace

// The answer's kind tells how to read out1: a record, an object offset or a frame offset. out1 and
// out2 are written only on success, but out3 may already be set when a variable is refused, so
// callers must check the answer first.
int32_t DescribeAsmVariable(SymbolRecord* entity, uint32_t* out1, uint32_t* out2, uint32_t* out3,
                            SymbolRecord* enclosingClass, const std::vector<SymbolRecord*>& path) {
    if (!entity) return AsmAddressNone;
    if (IsFunctionType(entity->type)) {
        Store(out1, WordOf(entity));
        Store(out2, NoSize);
        Store(out3, 1);
        return AsmAddressSymbol;
    }
    Store(out3, SizeOfType(entity->type, false));
    int32_t sizeCode = 0;
    if (!ClassifyObjectType(entity->type, sizeCode)) return AsmAddressNone;
    const bool isStatic = (entity->flags & FlagStatic) != 0;
    const SymbolRecord* parent = entity->parent;
    // Globals and statics keep this default, the record itself, because their final address is
    // settled by relocation.
    uint32_t where = WordOf(entity);
    int32_t kind = AsmAddressSymbol;
    if (parent && parent->kind == SymClass && !isStatic) {
        if (!MemberOffset(*entity, enclosingClass, path, where)) return AsmAddressNone;
        // Function records are of kind SymVariable too, so a parent of that kind means the entity
        // belongs directly to a function; one of kind SymBlock means a nested block.
        kind = AsmAddressMember;
    } else if (parent && (parent->kind == SymVariable || parent->kind == SymBlock) && !isStatic) {
        where = uint32_t(entity->address);
        kind = AsmAddressFrame;
    }
    Store(out2, uint32_t(sizeCode));
    Store(out1, where);
    return kind;
}

extern "C" int32_t VOREL_CDECL ReportAsmError(int32_t kind, int32_t number, uint32_t, uint32_t,
                                              uint32_t, int32_t p1, int32_t p2) {
    if (kind != 2) return 0;
    ErrorRecord error;
    FillAssemblerError(error, number, p1, p2, FunctionCodegen.CurrentAsmFile,
                       FunctionCodegen.CurrentAsmLine);
    if (!ReportDiagnostic(error)) return 0;
    // The stop is kept in the shared state as well as returned, so it outlasts this call.
    FunctionCodegen.AsmStopFlag = 1;
    return 1;
}

extern "C" int32_t VOREL_CDECL ResolveAsmIdentifier(const char* name, uint32_t* out1,
                                                    uint32_t* out2, uint32_t* out3) {
    if (!name) return AsmAddressNone;
    // The unsigned conversion makes bytes from 0x80 up compare as such even where char is signed.
    // An empty name has first byte 0 and is refused before any lookup.
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const bool nameStart = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
                           first == '_' || first >= 0x80;
    if (!nameStart) return AsmAddressNone;
    const EnumeratorEntry* enumerator = nullptr;
    BasePath path;
    uint8_t ambiguous = 0;
    SymbolRecord* found = LookupName(name, FunctionCodegen.CurrentAsmScope, LookupUnqualified,
                                     &enumerator, &path, &ambiguous);
    if (ambiguous || !found) return AsmAddressNone;
    // Must come before the switch on the record's kind, since an enumerator is reported through
    // its own pointer. A value of -1 goes out as 0xFFFFFFFF.
    if (enumerator) {
        Store(out1, uint32_t(enumerator->value));
        return AsmAddressEnumerator;
    }
    switch (found->kind) {
    case SymLabel:
        // The record is handed out rather than a position, because a label further down has no
        // position yet.
        Store(out1, WordOf(found));
        Store(out2, NoSize);
        Store(out3, 1);
        return AsmAddressSymbol;
    case SymVariable: {
        uint32_t qualifier = 0;
        SymbolRecord* enclosing = GetEnclosingClass(FunctionCodegen.CurrentAsmScope, &qualifier);
        return DescribeAsmVariable(found, out1, out2, out3, enclosing, path);
    }
    default: return AsmAddressNone;
    }
}

// The class is both the lookup scope and the origin of the offset, so an inherited member's answer
// includes its base offsets.
extern "C" int32_t VOREL_CDECL ResolveAsmMember(void* classRecord, const char* name,
                                                uint32_t* out1, uint32_t* out2, uint32_t* out3) {
    auto* cls = static_cast<SymbolRecord*>(classRecord);
    if (!cls || !name) return 0;
    BasePath path;
    uint8_t ambiguous = 0;
    SymbolRecord* found = LookupName(name, cls, LookupInherited, nullptr, &path, &ambiguous);
    // Without the function test a member function would be described as a symbol and pass for a
    // data member.
    if (ambiguous || !found || found->kind != SymVariable || IsFunctionType(found->type)) return 0;
    return DescribeAsmVariable(found, out1, out2, out3, cls, path) != AsmAddressNone;
}

extern "C" uint32_t VOREL_CDECL GetAsmSymbolAddress(void* record) {
    const auto* symbol = static_cast<const SymbolRecord*>(record);
    // A null record gives the same word as a symbol not yet placed, whose address is -1.
    return symbol ? uint32_t(symbol->address) : 0xFFFFFFFFu;
}

extern "C" int32_t VOREL_CDECL ResolveAsmTypeSize(const char* name) {
    if (!name) return NoSize;
    SymbolRecord* found = LookupName(name, FunctionCodegen.CurrentAsmScope, LookupTypeName, nullptr,
                                     nullptr, nullptr);
    if (!found) return NoSize;
    if (found->kind == SymClass) return int32_t(WordOf(found));
    if (found->kind != SymTypedef) return NoSize;
    const TypeDesc& type = found->type;
    if (uint32_t basic = GetBasicTypeCode(type)) return FundamentalSizeCode(basic);
    int32_t outer = OuterModifierKind(type);
    // Unlike a variable, which takes its element's code, a typedef of an array counts as a dword:
    // for char [8] the answer here is -3, not -1.
    if (outer == int32_t(ModPointer) || outer == int32_t(ModArray) || outer == int32_t(ModReference))
        return SizeDword;
    SymbolRecord* cls = ObjectClass(type);
    return cls ? int32_t(WordOf(cls)) : NoSize;
}
