// Type queries: classification, the classes a type names, sizes, aggregates,
// enclosing classes and completing a class whose body was set aside.
#include <gtest/gtest.h>

#include "core/type_queries.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"
#include "symbol_tree_builders.h"

using namespace trees;

namespace {

// A type built from a head and modifiers listed from the entity outwards.
TypeDesc Type(TypeDesc head, std::initializer_list<TypeModifier> modifiers) {
    // Order carries the meaning: on int, {ModPointer, ModConst} is a pointer to const int, while
    // {ModConst, ModPointer} is a const pointer to int. The head is a copy, so one base type can
    // serve many cases.
    for (const TypeModifier& m : modifiers) head.modifiers.push_back(m);
    return head;
}
TypeModifier Mod(uint32_t kind, uint32_t argument = 0) { return TypeModifier(kind, argument); }
// A length of -1 means an unbounded array; the cast stores it as 0xFFFFFFFF in the unsigned
// argument, and readers must turn it back into a signed value.
TypeModifier Array(int32_t length) { return TypeModifier(ModArray, static_cast<uint32_t>(length)); }

class TypeQueriesTest : public ::testing::Test {
protected:
    // The symbol tree hangs off the shared GlobalSpace, so it is cleared before and after each
    // test; otherwise classes with the same name, such as "C" or "Outer", would pile up between
    // tests.
    void SetUp() override { ResetCoreTables(); }
    void TearDown() override { ResetCoreTables(); }
};

TEST_F(TypeQueriesTest, SizesOfEveryKindOfType) {
    // The references taken here are used again after more records have been added to the same
    // parent, so adding a record must not move the existing ones.
    SymbolRecord& empty = AddClass(GlobalSpace, "Empty", 1);
    // struct B { int b; }; struct D : B { char c; } -> 8 after rounding
    SymbolRecord& b = AddClass(GlobalSpace, "B", 4);
    SymbolRecord& d = AddClass(GlobalSpace, "D", 8);
    AddBase(d, b);
    // struct V { int v; }; struct W : virtual V { int w; }: table pointer, w, then V
    SymbolRecord& v = AddClass(GlobalSpace, "V", 4);
    SymbolRecord& w = AddClass(GlobalSpace, "W", 12);
    // The part without virtual bases is the table pointer and w, 4 + 4 = 8. The full size of 12
    // adds the 4 bytes of V, and it is the full size that the table below expects, also for array
    // elements: 2 * 12 = 24.
    w.sizeWithoutVirtualBases = 8;
    AddBase(w, v, AccessPublic, true);
    SymbolRecord& e = Add(GlobalSpace, SymEnum, "E");
    e.address = 4;

    struct Case {
        const char* what;
        TypeDesc type;
        // Chooses how a reference is measured: double& takes 4 bytes as a stored address when this
        // is false, and 8 as the double it refers to when true.
        bool referenceAsReferred;
        uint32_t size;
    } cases[] = {
        {"void", MakeFundamentalType(KindVoid), false, 4},
        {"bool", MakeFundamentalType(KindBool), false, 1},
        {"char", MakeFundamentalType(KindChar), false, 1},
        {"unsigned char", MakeFundamentalType(KindUnsignedChar), false, 1},
        {"short", MakeFundamentalType(KindShort), false, 2},
        {"unsigned short", MakeFundamentalType(KindUnsignedShort), false, 2},
        {"int", MakeFundamentalType(KindInt), false, 4},
        {"unsigned", MakeFundamentalType(KindUnsignedInt), false, 4},
        {"long", MakeFundamentalType(KindLong), false, 4},
        {"unsigned long", MakeFundamentalType(KindUnsignedLong), false, 4},
        {"float", MakeFundamentalType(KindFloat), false, 4},
        {"double", MakeFundamentalType(KindDouble), false, 8},
        {"const double", Type(MakeFundamentalType(KindDouble), {Mod(ModConst)}), false, 8},
        {"char*", Type(MakeFundamentalType(KindChar), {Mod(ModPointer)}), false, 4},
        {"double&", Type(MakeFundamentalType(KindDouble), {Mod(ModReference)}), false, 4},
        {"double& as referred", Type(MakeFundamentalType(KindDouble), {Mod(ModReference)}), true, 8},
        {"char[3][5]", Type(MakeFundamentalType(KindChar), {Array(3), Array(5)}), false, 15},
        {"const short[4]", Type(MakeFundamentalType(KindShort), {Array(4), Mod(ModConst)}), false, 8},
        {"int*[3]", Type(MakeFundamentalType(KindInt), {Array(3), Mod(ModPointer)}), false, 12},
        {"int[] unbounded", Type(MakeFundamentalType(KindInt), {Array(-1)}), false, 4},
        {"int f()", Type(MakeFundamentalType(KindInt), {Mod(ModFunction, CallCdecl)}), false, 4},
        {"int : 3", Type(MakeFundamentalType(KindInt), {Mod(ModBitField, 3)}), false, 4},
        {"const int : 12", Type(MakeFundamentalType(KindInt), {Mod(ModConst), Mod(ModBitField, 12)}), false, 2},
        {"const int : 16", Type(MakeFundamentalType(KindInt), {Mod(ModConst), Mod(ModBitField, 16)}), false, 2},
        {"const int : 17", Type(MakeFundamentalType(KindInt), {Mod(ModConst), Mod(ModBitField, 17)}), false, 3},
        {"enum", MakeRecordType(&e), false, 4},
        {"empty class", MakeRecordType(&empty), false, 1},
        {"class with a base", MakeRecordType(&d), false, 8},
        {"class with a virtual base", MakeRecordType(&w), false, 12},
        {"class array", Type(MakeRecordType(&w), {Array(2)}), false, 24},
        {"class pointer", Type(MakeRecordType(&w), {Mod(ModPointer)}), false, 4},
    };
    // Array bounds multiply up to the first non-array level, so char[3][5] gives 15 and int*[3]
    // gives 3 * 4 = 12. An unbounded int[] counts as 4. A bit field behind const is rounded up to
    // whole bytes, 12 and 16 bits to 2 and 17 bits to 3, whereas a bit field without const keeps
    // the 4 bytes of its int.
    for (const Case& c : cases)
        EXPECT_EQ(SizeOfType(c.type, c.referenceAsReferred), c.size) << c.what;
}

TEST_F(TypeQueriesTest, ClassificationOfModifierShapes) {
    SymbolRecord& cls = AddClass(GlobalSpace, "C");
    SymbolRecord& declared = Add(GlobalSpace, SymClass, "Declared");  // state 0, nothing pending
    TypeDesc i = MakeFundamentalType(KindInt);
    TypeDesc c = MakeRecordType(&cls);

    // An outer const does not hide the fundamental type, but a pointer does: the answer is then 0,
    // whatever the pointer leads to.
    EXPECT_EQ(GetBasicTypeCode(Type(i, {Mod(ModConst)})), KindInt);
    EXPECT_EQ(GetBasicTypeCode(Type(i, {Mod(ModPointer)})), 0u);
    EXPECT_EQ(GetBasicTypeCode(Type(i, {Mod(ModPointer), Mod(ModConst)})), 0u);

    // The next lookups differ in what they see through. GetClassOfType passes a qualifier but
    // neither a reference nor an array, GetRecordBehindOneLevel also passes a reference, and
    // GetNamedRecordOfType passes any number of array levels but no pointer.
    EXPECT_EQ(GetClassOfType(Type(c, {Mod(ModConst)})), &cls);
    EXPECT_EQ(GetClassOfType(Type(c, {Mod(ModReference)})), nullptr);
    EXPECT_EQ(GetRecordBehindOneLevel(Type(c, {Mod(ModReference)})), &cls);
    EXPECT_EQ(GetRecordBehindOneLevel(Type(c, {Mod(ModReference), Mod(ModConst)})), &cls);
    EXPECT_EQ(GetClassOfType(Type(c, {Array(4)})), nullptr);
    EXPECT_EQ(GetNamedRecordOfType(Type(c, {Array(4), Array(2), Mod(ModConst)})), &cls);
    EXPECT_EQ(GetNamedRecordOfType(Type(c, {Mod(ModPointer)})), nullptr);
    // Exactly one pointer level is removed, with qualifiers on either side of it ignored; a second
    // pointer level gives null.
    EXPECT_EQ(StripToPointee(Type(c, {Mod(ModConst), Mod(ModPointer), Mod(ModVolatile)})), &cls);
    EXPECT_EQ(StripToPointee(Type(c, {Mod(ModPointer), Mod(ModPointer)})), nullptr);

    struct PointerCase {
        const char* what;
        TypeDesc type;
        uint32_t expected;
    } pointers[] = {
        {"void*", Type(MakeFundamentalType(KindVoid), {Mod(ModPointer)}), PointerToVoid},
        {"int**", Type(i, {Mod(ModPointer), Mod(ModPointer)}), PointerToObject},
        {"int (*)(int)", Type(i, {Mod(ModPointer), Mod(ModFunction, CallCdecl)}), PointerToFunction},
        {"Declared*", Type(MakeRecordType(&declared), {Mod(ModPointer)}), PointerToIncompleteClass},
        {"C*", Type(c, {Mod(ModPointer)}), PointerToObject},
        {"int C::*", Type(i, {Mod(ModPointer), TypeModifier(ModClassMember, 0)}), PointerToMember},
        {"const pointer to const int", Type(i, {Mod(ModConst), Mod(ModPointer), Mod(ModConst)}), PointerToObject},
        {"int", i, NotAPointer},
        {"int&", Type(i, {Mod(ModReference)}), NotAPointer},
    };
    // Qualifiers around the pointer do not change its class. What matters is the level right
    // behind it: a further pointer counts as an object, and a class that is only declared is told
    // apart from a defined one.
    for (const PointerCase& p : pointers) EXPECT_EQ(ClassifyPointerType(p.type), p.expected) << p.what;

    // The sign carries the signedness of the field: a width of 3 comes back as 3 for int and as -3
    // for unsigned int. Zero means that the type is no bit field, so callers must test for it
    // before they use the sign.
    EXPECT_EQ(GetBitFieldWidth(Type(i, {Mod(ModBitField, 3)})), 3);
    EXPECT_EQ(GetBitFieldWidth(Type(MakeFundamentalType(KindUnsignedInt), {Mod(ModBitField, 3)})), -3);
    EXPECT_EQ(GetBitFieldWidth(Type(i, {Mod(ModConst), Mod(ModBitField, 5)})), 5);
    EXPECT_EQ(GetBitFieldWidth(i), 0);

    TypeDesc ch = MakeFundamentalType(KindChar);
    // Two negative results must be kept apart: -1 is a char array without a bound, -2 is anything
    // that is not a one-dimensional char array, such as char[2][3] or int[2].
    EXPECT_EQ(GetCharArrayLength(Type(ch, {Array(6), Mod(ModConst)})), 6);
    EXPECT_EQ(GetCharArrayLength(Type(ch, {Array(-1)})), -1);
    EXPECT_EQ(GetCharArrayLength(Type(ch, {Array(2), Array(3)})), -2);
    EXPECT_EQ(GetCharArrayLength(Type(i, {Array(2)})), -2);

    // The qualifier code is 1 for const and 2 for volatile. The object query looks through a
    // reference, so a reference to const int answers 1.
    EXPECT_EQ(GetObjectCvQualifier(Type(i, {Mod(ModReference), Mod(ModConst)})), 1u);
    EXPECT_EQ(GetObjectCvQualifier(Type(i, {Mod(ModVolatile)})), 2u);
    EXPECT_EQ(GetPointeeCvQualifier(Type(i, {Mod(ModPointer), Mod(ModConst)})), 1u);
    // Only the qualifier behind the pointer counts: the const on the pointer itself is dropped and
    // the volatile int behind it gives 2.
    EXPECT_EQ(GetPointeeCvQualifier(Type(i, {Mod(ModConst), Mod(ModPointer), Mod(ModVolatile)})), 2u);
    // Arrays are treated like pointers here, but all their levels are skipped, so the const of the
    // innermost element is found behind both bounds.
    EXPECT_EQ(GetPointeeCvQualifier(Type(i, {Array(2), Array(3), Mod(ModConst)})), 1u);
    EXPECT_EQ(GetPointeeCvQualifier(Type(i, {Mod(ModPointer)})), 0u);

    // The level tells how the function is reached: 1 directly, 2 through a pointer, even a const
    // one, and 0 when there is no such path. A reference to a function counts as 0.
    EXPECT_EQ(GetFunctionTypeLevel(Type(i, {Mod(ModFunction)})), 1u);
    EXPECT_EQ(GetFunctionTypeLevel(Type(i, {Mod(ModConst), Mod(ModPointer), Mod(ModFunction)})), 2u);
    EXPECT_EQ(GetFunctionTypeLevel(Type(i, {Mod(ModReference), Mod(ModFunction)})), 0u);
}

TEST_F(TypeQueriesTest, NullPointerConstantAndObjectSymbols) {
    ExprNode zero;
    zero.valueClass = ValueConstant;
    zero.type = MakeFundamentalType(KindInt);
    // No value has been assigned yet, so this check also depends on a new ExprNode starting with a
    // zero value.
    EXPECT_TRUE(IsIntZeroConstant(zero));
    zero.value.i32 = 1;
    EXPECT_FALSE(IsIntZeroConstant(zero));
    zero.value.i32 = 0;
    // The value is zero again, so only the type can cause the refusal: a zero of type long is not
    // accepted.
    zero.type = MakeFundamentalType(KindLong);
    EXPECT_FALSE(IsIntZeroConstant(zero));

    SymbolRecord& cls = AddClass(GlobalSpace, "C");
    SymbolRecord& data = AddVariable(cls, "d");
    SymbolRecord& shared = AddVariable(cls, "s");
    // A static member has no place inside the object, so it must not count as an object symbol
    // although it is a variable of the class.
    shared.flags = FlagStatic;
    SymbolRecord& method = AddFunction(cls, "m");
    EXPECT_TRUE(IsObjectSymbol(data));
    EXPECT_FALSE(IsObjectSymbol(shared));
    EXPECT_FALSE(IsObjectSymbol(method));
    EXPECT_TRUE(IsCallableSymbol(method));
    EXPECT_FALSE(IsCallableSymbol(data));
}

TEST_F(TypeQueriesTest, ClassObjectOfAClassThatCannotBeCompleted) {
    SymbolRecord& declared = Add(GlobalSpace, SymClass, "F");
    SymbolRecord& defined = AddClass(GlobalSpace, "G");
    SymbolRecord* out = nullptr;
    // True reports a class object whose class stays incomplete, and the class is handed out
    // through the second argument. That argument may be null when the caller needs only the
    // answer.
    EXPECT_TRUE(IsClassObjectType(MakeRecordType(&declared), &out));
    EXPECT_EQ(out, &declared);
    EXPECT_TRUE(IsClassObjectType(Type(MakeRecordType(&declared), {Mod(ModReference), Mod(ModConst)}), nullptr));
    EXPECT_TRUE(IsClassObjectType(Type(MakeRecordType(&declared), {Array(2), Array(3)}), nullptr));
    // A pointer to an incomplete class is usable without its definition, so it is not reported,
    // unlike the reference and the array of arrays above.
    EXPECT_FALSE(IsClassObjectType(Type(MakeRecordType(&declared), {Mod(ModPointer)}), nullptr));
    EXPECT_FALSE(IsClassObjectType(Type(MakeRecordType(&declared), {Mod(ModConst), Mod(ModVolatile)}), nullptr));
    EXPECT_FALSE(IsClassObjectType(MakeRecordType(&defined), nullptr));
}

TEST_F(TypeQueriesTest, AggregatesNeedPublicMembersInStorageOrder) {
    auto member = [](SymbolRecord& cls, const char* name, int32_t offset) -> SymbolRecord& {
        SymbolRecord& m = AddVariable(cls, name);
        m.address = offset;
        return m;
    };
    SymbolRecord& point = AddClass(GlobalSpace, "P", 8);
    member(point, "x", 0);
    member(point, "y", 4);
    AddFunction(point, "length");
    // Neither the function nor the static variable occupies storage in the object, so neither may
    // break the run of offsets 0 and 4. The extra linkage flag checks that the static bit is
    // tested on its own and not by comparing the whole flag word.
    AddVariable(point, "count").flags = FlagStatic | FlagCLinkage;
    EXPECT_TRUE(IsAggregateClass(MakeRecordType(&point)));

    SymbolRecord& hidden = AddClass(GlobalSpace, "H", 4);
    member(hidden, "x", 0).access = AccessPrivate;
    EXPECT_FALSE(IsAggregateClass(MakeRecordType(&hidden)));

    SymbolRecord& derived = AddClass(GlobalSpace, "Q", 12);
    AddBase(derived, point);
    EXPECT_FALSE(IsAggregateClass(MakeRecordType(&derived)));

    SymbolRecord& constructed = AddClass(GlobalSpace, "K", 4);
    member(constructed, "x", 0);
    // A function named like its class is its constructor, and that alone rules out an aggregate:
    // the one data member is public and at offset 0.
    AddFunction(constructed, "K");
    EXPECT_FALSE(IsAggregateClass(MakeRecordType(&constructed)));

    SymbolRecord& onion = AddClass(GlobalSpace, "U", 4);
    onion.unionFlag = 1;
    // Both union members start at offset 0, so they do not follow each other in storage as the
    // members of P do.
    member(onion, "a", 0);
    member(onion, "b", 0);
    EXPECT_FALSE(IsAggregateClass(MakeRecordType(&onion)));

    // Two bit fields sharing one unit follow each other by bit position.
    SymbolRecord& bits = AddClass(GlobalSpace, "Bits", 4);
    SymbolRecord& low = member(bits, "low", 0);
    low.type.modifiers.emplace_back(ModBitField, 3);
    low.secondWord = 0x7;
    SymbolRecord& high = member(bits, "high", 0);
    high.type.modifiers.emplace_back(ModBitField, 3);
    // Both fields have address 0, so only the masks can order them: 0x7 covers bits 0 to 2 and
    // 0x38 covers bits 3 to 5, directly after them.
    high.secondWord = 0x38;
    EXPECT_TRUE(IsAggregateClass(MakeRecordType(&bits)));
    EXPECT_FALSE(IsAggregateClass(Type(MakeRecordType(&point), {Mod(ModPointer)})));
}

TEST_F(TypeQueriesTest, MutableMembersAreFoundInMemberObjects) {
    SymbolRecord& inner = AddClass(GlobalSpace, "Inner");
    AddVariable(inner, "cache").flags = FlagMutable;
    SymbolRecord& outer = AddClass(GlobalSpace, "Outer");
    AddVariable(outer, "items").type = Type(MakeRecordType(&inner), {Array(3)});
    SymbolRecord& plain = AddClass(GlobalSpace, "Plain");
    // Inner does hold a mutable member, but a pointer to it is not part of the object, so the
    // search must stop here; the array in Outer is searched.
    AddVariable(plain, "p").type = Type(MakeRecordType(&inner), {Mod(ModPointer)});
    // A static member of the class's own type does not make the search go round.
    AddVariable(plain, "self").type = MakeRecordType(&plain);
    // The record just added is the last child. It must be marked static before the query runs,
    // since a class cannot contain itself.
    plain.children.back().flags = FlagStatic;
    EXPECT_TRUE(ContainsMutableMember(inner));
    EXPECT_TRUE(ContainsMutableMember(outer));
    EXPECT_FALSE(ContainsMutableMember(plain));
}

TEST_F(TypeQueriesTest, EnclosingClassOfAMemberFunctionBody) {
    SymbolRecord& cls = AddClass(GlobalSpace, "C");
    SymbolRecord& constMethod = AddFunction(cls, "get", AccessPublic, CallCdecl | ConstMemberFunctionBit);
    // Two nested blocks make the search climb several parents before it reaches the function whose
    // class and qualifier are wanted.
    SymbolRecord& body = AddBlock(AddBlock(constMethod));
    SymbolRecord& staticMethod = AddFunction(cls, "make");
    staticMethod.flags = FlagStatic;
    SymbolRecord& plainMethod = AddFunction(cls, "set");
    SymbolRecord& free = AddFunction(GlobalSpace, "free");

    uint32_t q = 99;
    EXPECT_EQ(GetEnclosingClass(&body, &q), &cls);
    EXPECT_EQ(q, ThisConst);
    // The same variable is passed to each call, so a successful call must overwrite the qualifier
    // left by the one before it.
    EXPECT_EQ(GetEnclosingClass(&staticMethod, &q), &cls);
    EXPECT_EQ(q, ThisAbsent);
    EXPECT_EQ(GetEnclosingClass(&plainMethod, &q), &cls);
    EXPECT_EQ(q, ThisPlain);
    // The class itself is not inside one of its member functions, so it gives null, just as a
    // function outside any class does.
    EXPECT_EQ(GetEnclosingClass(&cls, &q), nullptr);
    EXPECT_EQ(GetEnclosingClass(&free, &q), nullptr);
}

TEST_F(TypeQueriesTest, ParameterListsCompareLengthsAndEllipses) {
    std::vector<ParamDesc> none, ellipsis(1), one(1);
    // An ellipsis is an ordinary list entry marked by its name. Both one-entry lists have equal
    // length and default types, so only that mark can make them differ.
    ellipsis[0].name = EllipsisParamName;
    one[0].name = "x";
    EXPECT_TRUE(CompareParameterLists(none, none));
    EXPECT_TRUE(CompareParameterLists(ellipsis, ellipsis));
    EXPECT_FALSE(CompareParameterLists(ellipsis, one));
    EXPECT_FALSE(CompareParameterLists(none, one));
}

TEST_F(TypeQueriesTest, SetAsideBodyIsTakenOnceAndTheOuterReplayContinues) {
    SymbolRecord& outer = AddClass(GlobalSpace, "Outer");
    SymbolRecord& nested = Add(outer, SymClass, "Nested");
    nested.savedTokens = Tokens({"{", "int", "x", ";", "}"});
    std::vector<Token> outerTokens = Tokens({"a", "b", "c"});
    SavedTokenReplay saved = BeginTokenReplay(outerTokens);
    std::vector<Token> consumed;
    // Consumes "a", so that the completion below starts in the middle of a running replay and has
    // a position to restore.
    ASSERT_NE(NextParserToken(consumed), nullptr);

    // False means that the class is complete. Its tokens are taken out of the record, so the body
    // cannot be parsed a second time, and the outer stream must then continue with "b", not with a
    // token of the nested body.
    EXPECT_FALSE(EnsureClassInstantiated(&nested));
    EXPECT_TRUE(nested.savedTokens.empty());
    Token* next = NextParserToken(consumed);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text, "b");
    // Hands back the state saved when the replay began; the two calls must stay paired so that
    // later token reads do not see this list.
    EndTokenReplay(saved);

    // The body was parsed once: the class is defined with its member.
    EXPECT_EQ(nested.state, 1u);
    EXPECT_NE(FindChildByName(nested, "x"), nullptr);
    EXPECT_FALSE(EnsureClassInstantiated(&nested));
    EXPECT_FALSE(EnsureClassInstantiated(&outer));
    // Nothing pending: a declared-only class stays incomplete.
    SymbolRecord& declared = Add(outer, SymClass, "Declared");
    // True means still incomplete: there were no saved tokens to parse.
    EXPECT_TRUE(EnsureClassInstantiated(&declared));
}

}  // namespace
