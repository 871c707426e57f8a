/*
 * Answers questions about a type by walking its modifier list from element 0 and then reading the
 * base, and questions about a record by scanning its children or its parents. Tests that name a
 * class usually require the walk to use up the whole list, so a leftover modifier means no match.
 * ClassifyPointerType and IsClassObjectType call EnsureClassInstantiated, which may parse a saved
 * class body or instantiate template members, so asking them can change the class.
 */
#include "core/type_queries.h"

#include <algorithm>
#include <cstdlib>

#include "core/name_lookup.h"
#include "core/stage_seam.h"
#include "core/templates.h"

namespace {

using Modifiers = std::vector<TypeModifier>;

// An index past the end answers false, as in IsKind, so callers may probe m[i] or m[i + 1] without
// checking the size first.
bool IsCv(const Modifiers& m, size_t i) {
    return i < m.size() && (m[i].kind == ModConst || m[i].kind == ModVolatile);
}

bool IsKind(const Modifiers& m, size_t i, uint32_t kind) {
    return i < m.size() && m[i].kind == kind;
}

// The record of a category-2 type whose record has the kind, or null.
SymbolRecord* RecordOfKind(const TypeDesc& t, uint32_t kind) {
    if (t.category != CategoryRecord || !t.base.record) return nullptr;
    return t.base.record->kind == kind ? t.base.record : nullptr;
}

// No modifier, or exactly one cv.
bool IsPlainOrCv(const Modifiers& m) { return m.empty() || (m.size() == 1 && IsCv(m, 0)); }

// Classes whose members are being searched, so that a tree in which a class
// holds itself cannot recurse without end.
bool IsBeingVisited(const std::vector<const SymbolRecord*>& visiting, const SymbolRecord* r) {
    return std::find(visiting.begin(), visiting.end(), r) != visiting.end();
}

bool ContainsMutableMemberOf(const SymbolRecord& cls, std::vector<const SymbolRecord*>& visiting) {
    visiting.push_back(&cls);
    bool found = false;
    for (const SymbolRecord& child : cls.children) {
        // The flag is tested before the filter below, so a mutable child counts whatever its kind.
        if (child.flags & FlagMutable) {
            found = true;
            break;
        }
        // Only the object's own data members hold storage of the member class.
        if (child.kind != SymVariable || (child.flags & FlagStatic)) continue;
        SymbolRecord* member = GetNamedRecordOfType(child.type);
        if (member && !IsBeingVisited(visiting, member) && ContainsMutableMemberOf(*member, visiting)) {
            found = true;
            break;
        }
    }
    // The list holds just the classes on the current path. Removing this one lets a sibling member
    // of the same class be searched again.
    visiting.pop_back();
    return found;
}

// The bytes of one object of the type's base.
uint32_t SizeOfBase(const TypeDesc& t) {
    // A class or enum record keeps its object size in the address field; a missing record measures
    // 0.
    if (t.category == CategoryRecord)
        return t.base.record ? static_cast<uint32_t>(t.base.record->address) : 0;
    if (t.category != CategoryFundamental) return 4;
    switch (t.base.word) {
    case KindBool:
    case KindChar:
    case KindUnsignedChar:
        return 1;
    case KindShort:
    case KindUnsignedShort:
        return 2;
    case KindDouble:
        return 8;
    default:
        return 4;
    }
}

}  // namespace

uint32_t LowestSetBit(uint32_t mask) {
    uint32_t bit = 0;
    // The test for zero ends the loop when no bit is set. A mask of 0x18 is shifted three times
    // and gives 3.
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

uint32_t GetBasicTypeCode(const TypeDesc& t) {
    return t.category == CategoryFundamental && IsPlainOrCv(t.modifiers) ? t.base.word : 0;
}

bool IsFunctionType(const TypeDesc& t) { return IsKind(t.modifiers, 0, ModFunction); }

bool IsCallableSymbol(const SymbolRecord& r) {
    return (r.kind == SymVariable && IsFunctionType(r.type)) || r.kind == SymFunctionTemplate;
}

uint32_t GetFunctionTypeLevel(const TypeDesc& t) {
    const Modifiers& m = t.modifiers;
    if (IsKind(m, 0, ModFunction)) return 1;
    if (IsKind(m, 0, ModPointer) && IsKind(m, 1, ModFunction)) return 2;
    // Covers a pointer that is itself const or volatile, stored as [const, pointer, function].
    if (IsCv(m, 0) && IsKind(m, 1, ModPointer) && IsKind(m, 2, ModFunction)) return 2;
    return 0;
}

SymbolRecord* GetClassOfType(const TypeDesc& t) {
    return IsPlainOrCv(t.modifiers) ? RecordOfKind(t, SymClass) : nullptr;
}

SymbolRecord* GetEnumOfType(const TypeDesc& t) {
    return IsPlainOrCv(t.modifiers) ? RecordOfKind(t, SymEnum) : nullptr;
}

SymbolRecord* GetNamedRecordOfType(const TypeDesc& t) {
    const Modifiers& m = t.modifiers;
    size_t i = 0;
    while (IsKind(m, i, ModArray)) ++i;
    if (IsCv(m, i)) ++i;
    // Anything left after the arrays and one cv means the elements are not class objects: [array,
    // array, const] names the class, [array, pointer] gives null.
    return i == m.size() ? RecordOfKind(t, SymClass) : nullptr;
}

SymbolRecord* StripToPointee(const TypeDesc& t) {
    const Modifiers& m = t.modifiers;
    size_t i = 0;
    if (IsCv(m, i)) ++i;
    if (!IsKind(m, i, ModPointer) && !IsKind(m, i, ModArray)) return nullptr;
    ++i;
    if (IsCv(m, i)) ++i;
    // Just one pointer or array level is stripped, so [pointer, const] gives the class while
    // [pointer, pointer] and [array, array] give null.
    return i == m.size() ? RecordOfKind(t, SymClass) : nullptr;
}

SymbolRecord* GetRecordBehindOneLevel(const TypeDesc& t) {
    const Modifiers& m = t.modifiers;
    if (!IsKind(m, 0, ModReference)) return nullptr;
    if (m.size() == 1 || (m.size() == 2 && IsCv(m, 1))) return RecordOfKind(t, SymClass);
    return nullptr;
}

SymbolRecord* GetMemberPointerClass(const TypeDesc& t) {
    // A full pointer to member starts with its pointer modifier and so gives null; the
    // class-member modifier must already be at the front.
    return IsKind(t.modifiers, 0, ModClassMember) ? t.modifiers[0].argument.record : nullptr;
}

bool IsReferenceType(const TypeDesc& t) { return IsKind(t.modifiers, 0, ModReference); }

uint32_t IsArrayType(const TypeDesc& t) { return IsKind(t.modifiers, 0, ModArray) ? 2 : 0; }

int32_t GetBitFieldWidth(const TypeDesc& t) {
    size_t i = IsCv(t.modifiers, 0) ? 1 : 0;
    if (!IsKind(t.modifiers, i, ModBitField)) return 0;
    int32_t width = t.modifiers[i].argument.number;
    bool intBase = t.category == CategoryFundamental && t.base.word == KindInt;
    // The sign carries the base type: a 3-bit int field gives 3, a 3-bit unsigned int field gives
    // -3. Callers that just want to know whether it is a bit field compare with 0.
    return intBase ? width : -width;
}

int32_t GetCharArrayLength(const TypeDesc& t) {
    const Modifiers& m = t.modifiers;
    // Failure is -2 because -1 is already the count of an array with unknown bound. A char array
    // of 6 gives 6, and an array of char arrays gives -2.
    if (t.category != CategoryFundamental) return -2;
    if (t.base.word != KindChar && t.base.word != KindUnsignedChar) return -2;
    if (!IsKind(m, 0, ModArray)) return -2;
    size_t end = IsCv(m, 1) ? 2 : 1;
    return m.size() == end ? m[0].argument.number : -2;
}

uint32_t GetObjectCvQualifier(const TypeDesc& t) {
    size_t i = IsKind(t.modifiers, 0, ModReference) ? 1 : 0;
    if (IsKind(t.modifiers, i, ModConst)) return 1;
    if (IsKind(t.modifiers, i, ModVolatile)) return 2;
    return 0;
}

uint32_t GetPointeeCvQualifier(const TypeDesc& t) {
    const Modifiers& m = t.modifiers;
    // A leading cv belongs to the pointer itself and is stepped over: [const, pointer] gives 0,
    // [pointer, const] gives 1. For arrays every dimension is skipped, so [array, array, const]
    // also gives 1.
    size_t i = IsCv(m, 0) ? 1 : 0;
    if (IsKind(m, i, ModPointer)) {
        ++i;
    } else if (i < m.size()) {
        ++i;
        while (IsKind(m, i, ModArray)) ++i;
    }
    if (IsKind(m, i, ModConst)) return 1;
    if (IsKind(m, i, ModVolatile)) return 2;
    return 0;
}

uint32_t ClassifyPointerType(const TypeDesc& t) {
    const Modifiers& m = t.modifiers;
    size_t i = IsCv(m, 0) ? 1 : 0;
    if (!IsKind(m, i, ModPointer)) return NotAPointer;
    ++i;
    if (IsKind(m, i, ModFunction)) return PointerToFunction;
    if (IsKind(m, i, ModClassMember)) return PointerToMember;
    if (IsCv(m, i)) ++i;
    // A further modifier decides the answer before the base is read, so a pointer to a pointer to
    // void is PointerToObject, while [pointer, const] on void goes on to PointerToVoid.
    if (i < m.size()) return PointerToObject;
    if (t.category == CategoryFundamental && t.base.word == KindVoid) return PointerToVoid;
    // This call may complete the class, and true means it stayed incomplete.
    if (t.category == CategoryRecord && EnsureClassInstantiated(t.base.record))
        return PointerToIncompleteClass;
    return PointerToObject;
}

bool IsIntZeroConstant(const ExprNode& n) {
    // The value is read as i32 after the type is known to be int. A const int 0 qualifies, a zero
    // of type char or long does not.
    return n.valueClass == ValueConstant && GetBasicTypeCode(n.type) == KindInt && n.value.i32 == 0;
}

bool IsObjectSymbol(const SymbolRecord& r) {
    return r.kind == SymVariable && !(r.flags & FlagStatic) && !IsFunctionType(r.type);
}

bool IsClassObjectType(const TypeDesc& t, SymbolRecord** cls) {
    SymbolRecord* c = RecordOfKind(t, SymClass);
    if (!c || c->state != StateDeclared) return false;
    // Stored before the modifiers are examined, so the caller can receive the class even when the
    // answer is false.
    if (cls) *cls = c;
    const Modifiers& m = t.modifiers;
    size_t i = 0;
    if (IsKind(m, 0, ModReference)) {
        i = 1;
    } else {
        while (IsKind(m, i, ModArray)) ++i;
    }
    if (IsCv(m, i)) ++i;
    if (i != m.size()) return false;
    return EnsureClassInstantiated(c);
}

bool IsAggregateClass(const TypeDesc& t) {
    SymbolRecord* cls = GetClassOfType(t);
    if (!cls || !cls->bases.empty()) return false;
    // Any own member found under the class's template base name counts as a constructor and rules
    // the class out.
    std::string constructorName = GetTemplateBaseName(cls->name);
    if (LookupOwnName(constructorName.c_str(), cls)) return false;
    // Starting at -1 lets a first member at offset 0 pass: 0 + (0 + 1) * 8 = 8, which is above 0.
    int64_t previousOffset = -1;
    int64_t previousBit = 0;
    for (const SymbolRecord& child : cls->children) {
        if (child.kind != SymVariable || IsFunctionType(child.type) || (child.flags & FlagStatic))
            continue;
        if (child.access != AccessPublic) return false;
        int64_t bit = GetBitFieldWidth(child.type) != 0 ? LowestSetBit(BitFieldMask(child)) : 0;
        // Members must follow each other in storage; a union's all sit at 0.
        if (bit + (child.address - previousOffset) * 8 <= previousBit) return false;
        previousOffset = child.address;
        previousBit = bit;
    }
    return true;
}

bool ContainsMutableMember(const SymbolRecord& cls) {
    std::vector<const SymbolRecord*> visiting;
    return ContainsMutableMemberOf(cls, visiting);
}

SymbolRecord* GetEnclosingClass(SymbolRecord* scope, uint32_t* thisQualifier) {
    SymbolRecord* inside = nullptr;
    SymbolRecord* s = scope;
    // Remembers the record directly below the class, which has to be the member function. From a
    // block in a function in a class, inside ends as the function; a scope that is itself a class
    // leaves it null and gives null.
    while (s && s->kind != SymClass) {
        inside = s;
        s = s->parent;
    }
    if (!s || !inside) return nullptr;
    if (inside->kind != SymVariable || !IsFunctionType(inside->type)) return nullptr;
    if (thisQualifier) {
        if (inside->flags & FlagStatic)
            *thisQualifier = ThisAbsent;
        else
            *thisQualifier = (inside->type.modifiers[0].argument.word & ConstMemberFunctionBit)
                                 ? ThisConst
                                 : ThisPlain;
    }
    return s;
}

bool CompareParameterLists(const std::vector<ParamDesc>& a, const std::vector<ParamDesc>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        bool ellipsisA = a[i].name == EllipsisParamName;
        bool ellipsisB = b[i].name == EllipsisParamName;
        if (ellipsisA || ellipsisB) {
            if (ellipsisA != ellipsisB) return false;
            continue;
        }
        // Only the answer 1 rejects the pair; any other result of CompareTypes lets it match.
        if (CompareTypes(a[i].type, b[i].type) == 1) return false;
    }
    return true;
}

uint32_t SizeOfType(const TypeDesc& t, bool referenceAsReferred) {
    const Modifiers& m = t.modifiers;
    // Collects the array counts until a modifier or the base fixes the element size: [array 3,
    // array 2] on int gives 6 * 4 = 24, and [array 3, pointer] gives 3 * 4 = 12.
    uint32_t multiplier = 1;
    bool cvStepped = false;
    for (size_t i = 0; i < m.size(); ++i) {
        switch (m[i].kind) {
        case ModReference:
            if (!referenceAsReferred) return 4 * multiplier;
            continue;
        case ModBitField:
            return 4 * multiplier;
        case ModConst:
        case ModVolatile:
            if (cvStepped) return SizeOfBase(t) * multiplier;
            cvStepped = true;
            if (IsKind(m, i + 1, ModBitField)) {
                uint32_t width = static_cast<uint32_t>(std::abs(m[i + 1].argument.number));
                // Rounds the width up to whole bytes: 9 bits give 1 + 1 = 2, 8 bits give 1. The
                // width may be stored negative, hence the abs above.
                return (width / 8 + (width % 8 ? 1 : 0)) * multiplier;
            }
            continue;
        case ModArray:
            // An unknown bound must be caught before the multiplication, where -1 would be read as
            // a huge unsigned count.
            if (m[i].argument.number == UnknownArrayBound) return 4 * multiplier;
            multiplier *= m[i].argument.word;
            continue;
        case ModPointer:
            return 4 * multiplier;
        default:
            return SizeOfBase(t) * multiplier;
        }
    }
    return SizeOfBase(t) * multiplier;
}

// True means the class is still incomplete, so null gives true and a defined class gives false. A
// class without an instance template is completed from its saved tokens, a template instance
// through its pending members.
bool EnsureClassInstantiated(SymbolRecord* cls) {
    if (!cls) return true;
    if (cls->state == StateDefined) return false;
    if (!InstanceTemplate(*cls) && !cls->savedTokens.empty()) {
        // The body was set aside: replay it. The tokens leave the class first, so a
        // use of the class inside its own body cannot replay them again.
        std::vector<Token> body = std::move(cls->savedTokens);
        // A moved-from vector is not guaranteed to be empty, and the nested call relies on
        // savedTokens.empty() to stop.
        cls->savedTokens.clear();
        SavedTokenReplay saved = BeginTokenReplay(body);
        ParseClassBody(cls, cls->parent, 0);
        EndTokenReplay(saved);
        return false;
    }
    if (InstanceTemplate(*cls) && InstanceTemplate(*cls)->state != StateDeclared) {
        // Success of the call is not enough; the class must also have left StateDeclared.
        if (InstantiatePendingMembers(cls) && cls->state != StateDeclared) return false;
    }
    return true;
}
