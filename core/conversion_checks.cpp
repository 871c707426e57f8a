/*
 * Compares types by walking their modifier lists and decides which operand of a binary operator
 * gives the common type. CheckImplicitConversion first rules out void and functions, then sends
 * class pairs to the base-class test, pointer pairs through the qualification comparison and the
 * remaining operands to ArithmeticSide. The side helpers share one sign convention: 1 takes a's
 * type, -1 takes b's. No state is kept here between calls.
 */
#include "core/conversion_checks.h"

#include <cstdlib>
#include <initializer_list>

#include "core/class_relations.h"
#include "core/type_queries.h"

namespace {

using Modifiers = std::vector<TypeModifier>;

bool IsCvKind(uint32_t kind) { return kind == ModConst || kind == ModVolatile; }

bool SameHead(const TypeDesc& a, const TypeDesc& b) {
    return a.category == b.category && a.base.word == b.base.word;
}

// The arguments that matter for a modifier of a's kind agree with b's.
bool ModifierArgumentsMatch(const TypeModifier& a, const TypeModifier& b) {
    switch (a.kind) {
    case ModFunction:
        return a.argument.word == b.argument.word && CompareParameterLists(a.parameters, b.parameters);
    case ModArray:
    case ModBitField:
    case ModClassMember:
        return a.argument.word == b.argument.word;
    default:
        return true;
    }
}

// Both classes, the one that the other derives from (accessibly) gives the side.
int32_t CommonClassSide(SymbolRecord* p, SymbolRecord* q, SymbolRecord* scope) {
    if (p == q) return 1;
    BasePath path;
    // An ambiguous base passes neither test and ends in 0. An inaccessible one gives 0 at once,
    // without trying the other direction.
    if (FindBasePath(p, q, path) == UniqueBase)
        return CheckAccessFromContext(p, q, path, scope) ? 1 : 0;
    if (FindBasePath(q, p, path) == UniqueBase)
        return CheckAccessFromContext(q, p, path, scope) ? -1 : 0;
    return 0;
}

bool IsBitField(const TypeDesc& t) { return GetBitFieldWidth(t) != 0; }

// The side of an operand against b: 1 when b is one of the `below` smaller
// kinds or a bit field of width within low..high, else -1.
int32_t SideAgainst(uint32_t kB, const TypeDesc& b, std::initializer_list<uint32_t> below,
                    int32_t low, int32_t high) {
    for (uint32_t k : below)
        if (kB == k) return 1;
    // Widths are signed, negative for unsigned fields. With the range -7..8, a char takes in an
    // unsigned field of 7 bits (-7) but not one of 8 (-8), whose largest value, 255, a signed char
    // cannot hold.
    if (!IsBitField(b)) return -1;
    int32_t wB = GetBitFieldWidth(b);
    return wB >= low && wB <= high ? 1 : -1;
}

int32_t CharSide(uint32_t kB, const TypeDesc& b) { return SideAgainst(kB, b, {KindBool}, -7, 8); }
int32_t ShortSide(uint32_t kB, const TypeDesc& b) {
    return SideAgainst(kB, b, {KindBool, KindChar, KindUnsignedChar}, -7, 16);
}
int32_t IntSide(uint32_t kB, const TypeDesc& b) {
    return SideAgainst(kB, b, {KindBool, KindChar, KindUnsignedChar, KindShort, KindUnsignedShort}, -31, 32);
}

// A is a bit field, an enumeration or another operand without a basic kind.
int32_t NonBasicSide(const TypeDesc& a, uint32_t kB, const TypeDesc& b) {
    // An operand that is no bit field has width 0, so an enumeration lands in the -7..7 range
    // below and gives the side only against bool.
    int32_t wA = GetBitFieldWidth(a);
    if (IsBitField(b)) {
        int32_t wB = GetBitFieldWidth(b);
        // Of two bit fields the wider gives the type, and at equal width an unsigned a does: -5
        // against 5 yields 1, while 3 against 5 falls through to -1.
        if (std::abs(wB) < std::abs(wA) || (std::abs(wB) == std::abs(wA) && wA < 0)) return 1;
    }
    if (wA >= -7 && wA <= 7) return kB == KindBool ? 1 : -1;
    if (wA == 8) return CharSide(kB, b);
    // A full-width unsigned field acts like the unsigned kind of its size, so it also wins over
    // the signed kind.
    if (wA == -8) return kB == KindChar ? 1 : CharSide(kB, b);
    // Widths up to 8 have already returned, so this range means 9 to 15 bits: the char kinds yield
    // to such a field, a short does not.
    if (wA >= -15 && wA <= 15)
        return kB == KindBool || kB == KindChar || kB == KindUnsignedChar ? 1 : -1;
    if (wA == 16) return ShortSide(kB, b);
    if (wA == -16) return kB == KindShort ? 1 : ShortSide(kB, b);
    if (wA >= -31 && wA <= 31)
        return kB == KindBool || kB == KindChar || kB == KindUnsignedChar || kB == KindShort ||
                       kB == KindUnsignedShort
                   ? 1
                   : -1;
    if (wA == 32) return IntSide(kB, b);
    // What is left, such as an unsigned field of 32 bits (-32), is treated like unsigned int.
    return kB == KindInt || kB == KindLong ? 1 : IntSide(kB, b);
}

// No promotion to int takes place: char against short gives -1, hence short. Equal kinds may yield
// either sign, since both sides then name the same type.
int32_t ArithmeticSide(const TypeDesc& a, const TypeDesc& b) {
    uint32_t kA = GetBasicTypeCode(a);
    uint32_t kB = GetBasicTypeCode(b);
    switch (kA) {
    case KindBool:
        return -1;
    case KindFloat:
        return kB == KindDouble ? -1 : 1;
    case KindDouble:
        return 1;
    case KindChar:
        return CharSide(kB, b);
    case KindUnsignedChar:
        // Unsigned wins at equal size. The reverse order, char against unsigned char, gives -1
        // through CharSide, so the chosen type is the same either way round.
        return kB == KindChar ? 1 : CharSide(kB, b);
    case KindShort:
        return ShortSide(kB, b);
    case KindUnsignedShort:
        return kB == KindShort ? 1 : ShortSide(kB, b);
    case KindInt:
    case KindLong:
        return IntSide(kB, b);
    case KindUnsignedInt:
    case KindUnsignedLong:
        return kB == KindInt || kB == KindLong ? 1 : IntSide(kB, b);
    default:
        return NonBasicSide(a, kB, b);
    }
}

// ClassifyPointerType, with an array counted as a pointer to an object.
uint32_t PointerSide(const TypeDesc& t) {
    uint32_t k = ClassifyPointerType(t);
    return k == NotAPointer && IsArrayType(t) ? PointerToObject : k;
}

}  // namespace

// Walks both lists in step, outermost modifier first. For a pointer to const char (pointer, const)
// against a pointer to char (pointer), the loop never runs and the tail finds the extra const: 2.
// Swapped, the result is 1, because a const that only b has is stepped over without a note.
uint32_t CheckQualificationConversion(const TypeDesc& a, const TypeDesc& b) {
    if (!SameHead(a, b)) return 0;
    const Modifiers& ma = a.modifiers;
    const Modifiers& mb = b.modifiers;
    size_t i = 0, j = 0;
    if (i < ma.size() && IsCvKind(ma[i].kind)) ++i;
    if (j < mb.size() && IsCvKind(mb[j].kind)) ++j;
    // the pointer or array level itself
    if (i < ma.size()) ++i;
    if (j < mb.size()) ++j;
    bool constAdded = false, volatileDiffers = false;
    while (i < ma.size() && j < mb.size()) {
        uint32_t ka = ma[i].kind, kb = mb[j].kind;
        if (ka == ModConst) {
            if (kb != ModConst) constAdded = true;
            ++i;
        } else if (ka == ModVolatile) {
            if (kb != ModVolatile) volatileDiffers = true;
            ++i;
        } else if (kb == ModVolatile) {
            volatileDiffers = true;
        }
        if (IsCvKind(kb)) ++j;
        // One list may end right after its qualifier; the tail below settles what remains of the
        // other.
        if (i >= ma.size() || j >= mb.size()) break;
        if (!ModifierArgumentsMatch(ma[i], mb[j])) return 0;
        ++i;
        ++j;
    }
    if (i < ma.size()) {
        if (ma[i].kind == ModConst) constAdded = true;
        if (ma[i].kind == ModVolatile) volatileDiffers = true;
        if (IsCvKind(ma[i].kind)) ++i;
    } else if (j < mb.size() && IsCvKind(mb[j].kind)) {
        if (mb[j].kind == ModVolatile) volatileDiffers = true;
        ++j;
    }
    // More than one qualifier left over means a different depth, as with char** against char*.
    if (i != ma.size() || j != mb.size()) return 0;
    // An added const outranks a volatile difference, so 2 may also cover a 3.
    return constAdded ? 2 : volatileDiffers ? 3 : 1;
}

// Take a reference to const int (reference, const) against int: index 1 starts past the reference,
// the const has no partner, and the result is 2. Against const int it is 1.
uint32_t CompareTypesAfterFirstModifier(const TypeDesc& a, const TypeDesc& b) {
    if (!SameHead(a, b)) return 0;
    const Modifiers& ma = a.modifiers;
    const Modifiers& mb = b.modifiers;
    size_t i = 1, j = 0;
    bool flag = false;
    if (i < ma.size() && ma[i].kind == ModConst) {
        ++i;
        if (j >= mb.size() || mb[j].kind != ModConst)
            flag = true;
        else
            ++j;
    } else if (j < mb.size() && mb[j].kind == ModConst) {
        ++j;
        flag = true;
    }
    for (; i < ma.size() && j < mb.size(); ++i, ++j)
        if (!ModifierArgumentsMatch(ma[i], mb[j])) return 0;
    if (i < ma.size() || j != mb.size()) return 0;
    return flag ? 2 : 1;
}

int32_t CheckImplicitConversion(const TypeDesc& a, const TypeDesc& b, SymbolRecord* scope) {
    if (GetBasicTypeCode(a) == KindVoid || GetBasicTypeCode(b) == KindVoid) return 0;
    if (IsFunctionType(a) || IsFunctionType(b)) return 0;

    SymbolRecord* p = GetClassOfType(a);
    SymbolRecord* q = GetClassOfType(b);
    if (p || q) return p && q ? CommonClassSide(p, q, scope) : 0;

    uint32_t pa = PointerSide(a);
    uint32_t pb = PointerSide(b);
    // Only types are seen here, so a pointer against any integer, a literal zero included, gets 0.
    if ((pa != 0) != (pb != 0)) return 0;
    if (pa != 0) {
        // These two tests must come before the void ones, or a void pointer would accept function
        // and member pointers.
        if (pa == PointerToFunction || pb == PointerToFunction) return 0;
        if ((pa == PointerToMember) != (pb == PointerToMember)) return 0;
        if (pa == PointerToVoid) return 1;
        if (pb == PointerToVoid) return -1;
        if (CheckQualificationConversion(a, b) != 0) return 1;
        SymbolRecord* pc = StripToPointee(a);
        SymbolRecord* qc = StripToPointee(b);
        return pc && qc ? CommonClassSide(pc, qc, scope) : 0;
    }
    return ArithmeticSide(a, b);
}
