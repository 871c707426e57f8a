// Conversion checks and operand conversion: what each cast mode allows and
// refuses, the diagnostics of refused casts, and conversions of constants.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "core/conversion_checks.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "expressions/expression_builders.h"
#include "parser/expressions/constant_folding.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"

namespace {

using namespace expr;

// Classes Base, Derived : public Base, Hidden : private Base, Other; a polymorphic
// Shape with Circle : public Shape.
class ClassTree : public ::testing::Test {
protected:
    // The tables are reset before any class is added, because the member pointers refer to records
    // in GlobalSpace and hold only until the next reset. Bases are linked after the classes exist,
    // since AddBase stores the address of the base record.
    void SetUp() override {
        ResetCoreTables();
        base = &AddClass("Base");
        derived = &AddClass("Derived");
        hidden = &AddClass("Hidden");
        other = &AddClass("Other");
        shape = &AddClass("Shape");
        circle = &AddClass("Circle");
        AddBase(*derived, *base, AccessPublic);
        AddBase(*hidden, *base, AccessPrivate);
        AddBase(*circle, *shape, AccessPublic);
        // A nonzero slot count is what makes Shape and Circle polymorphic. The mode tables depend
        // on it: mode 3 accepts Shape* to Circle* but refuses Base* to Derived*, whose classes
        // have no slots.
        shape->slotCount = 1;
        circle->slotCount = 1;
    }
    void TearDown() override { ResetCoreTables(); }

    // Callers keep the address of the returned record while adding further classes, so records
    // must not move when another child is appended. The name is entered separately from the
    // append.
    SymbolRecord& AddClass(const char* name) {
        SymbolRecord& c = AppendChildRecord(GlobalSpace, SymClass, name);
        EnterChildName(GlobalSpace, c);
        c.state = 1;
        c.address = 4;
        return c;
    }
    // The link is stored only in the derived class, and direct bases stay in the order in which
    // they are added. The base must outlive the entry, which holds a plain pointer to it.
    static void AddBase(SymbolRecord& d, SymbolRecord& b, uint32_t access) {
        BaseEntry e;
        e.access = access;
        e.baseClass = &b;
        d.bases.push_back(e);
    }
    static TypeDesc Ptr(SymbolRecord* c) { return With(MakeRecordType(c), {ModPointer}); }
    // Modifiers are listed from the outside in, so pointer followed by const is a pointer to a
    // const object, not a const pointer.
    static TypeDesc ConstPtr(SymbolRecord* c) { return With(MakeRecordType(c), {ModPointer, ModConst}); }
    static TypeDesc Ref(SymbolRecord* c) { return With(MakeRecordType(c), {ModReference}); }

    SymbolRecord *base, *derived, *hidden, *other, *shape, *circle;
};

TEST(ConversionChecks, QualificationConversion) {
    TypeDesc constCharPtr = With(Type(KindChar), {ModPointer, ModConst});
    TypeDesc charPtr = PointerTo(KindChar);
    // The source comes first and the target second. The result is 1 when no qualifier is lost, 2
    // when a const is dropped, 3 when a volatile is dropped and 0 when the types differ in more
    // than qualifiers. Adding a const, as in char* to const char*, still gives 1.
    EXPECT_EQ(CheckQualificationConversion(constCharPtr, charPtr), 2u);
    EXPECT_EQ(CheckQualificationConversion(charPtr, charPtr), 1u);
    EXPECT_EQ(CheckQualificationConversion(charPtr, constCharPtr), 1u);
    EXPECT_EQ(CheckQualificationConversion(With(Type(KindInt), {ModPointer, ModVolatile}),
                                           PointerTo(KindInt)), 3u);
    EXPECT_EQ(CheckQualificationConversion(PointerTo(KindInt), PointerTo(KindLong)), 0u);
    // int* const* against int**: a const below the top level.
    EXPECT_EQ(CheckQualificationConversion(With(Type(KindInt), {ModPointer, ModConst, ModPointer}),
                                           With(Type(KindInt), {ModPointer, ModPointer})), 2u);
}

TEST(ConversionChecks, TypesAfterFirstModifier) {
    // Only the first type loses its leading modifier: int& is compared as int and gives 1, while
    // const int& is compared as const int and gives 2 for the extra const. int* against char
    // compares int with char and gives 0.
    EXPECT_EQ(CompareTypesAfterFirstModifier(With(Type(KindInt), {ModReference}), Type(KindInt)), 1u);
    EXPECT_EQ(CompareTypesAfterFirstModifier(With(Type(KindInt), {ModReference, ModConst}),
                                             Type(KindInt)), 2u);
    EXPECT_EQ(CompareTypesAfterFirstModifier(PointerTo(KindInt), Type(KindChar)), 0u);
}

TEST(ConversionChecks, CommonArithmeticType) {
    struct Case {
        TypeDesc a, b;
        // Tells which operand's type becomes the common one: 1 for a, -1 for b and 0 when there is
        // none. Two equal types can still give -1, as the pair of bools shows.
        int32_t side;
    } cases[] = {
        {Type(KindInt), Type(KindDouble), -1},     {Type(KindDouble), Type(KindInt), 1},
        {Type(KindFloat), Type(KindDouble), -1},   {Type(KindChar), Type(KindBool), 1},
        {Type(KindBool), Type(KindDouble), -1},    {Type(KindBool), Type(KindBool), -1},
        {Type(KindUnsignedInt), Type(KindInt), 1}, {Type(KindInt), Type(KindUnsignedInt), -1},
        {Type(KindUnsignedChar), Type(KindChar), 1}, {Type(KindShort), Type(KindUnsignedChar), 1},
        {Type(KindInt), BitField(KindUnsignedInt, 31), 1},
        {Type(KindChar), BitField(KindInt, 9), -1},
        // The char side keeps a bit field of up to 8 int bits or 7 unsigned bits.
        {Type(KindChar), BitField(KindInt, 8), 1},
        {Type(KindChar), BitField(KindUnsignedInt, 8), -1},
        {Type(KindChar), BitField(KindUnsignedInt, 7), 1},
        {Type(KindUnsignedChar), BitField(KindUnsignedInt, 8), -1},
        {Type(KindShort), BitField(KindInt, 16), 1},
        {Type(KindShort), BitField(KindUnsignedInt, 16), -1},
        {Type(KindShort), BitField(KindUnsignedInt, 7), 1},
        {BitField(KindInt, 3), Type(KindBool), 1}, {BitField(KindInt, 3), Type(KindChar), -1},
        {Type(KindVoid), Type(KindInt), 0},
        {PointerTo(KindVoid), PointerTo(KindInt), 1}, {PointerTo(KindInt), PointerTo(KindVoid), -1},
        {With(Type(KindVoid), {ModFunction, ModPointer}), PointerTo(KindVoid), 0},
        {PointerTo(KindInt), Type(KindInt), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckImplicitConversion(c.a, c.b, nullptr), c.side)
            << TypeText(c.a) << " / " << TypeText(c.b);
}

TEST_F(ClassTree, CommonClassType) {
    // The common type is the base, on whichever side it stands, so swapping the operands swaps the
    // sign.
    EXPECT_EQ(CheckImplicitConversion(MakeRecordType(base), MakeRecordType(derived), &GlobalSpace), 1);
    EXPECT_EQ(CheckImplicitConversion(MakeRecordType(derived), MakeRecordType(base), &GlobalSpace), -1);
    // Hidden does derive from Base, but the base is private and not accessible from GlobalSpace,
    // so the pair has no common type, just like the unrelated Base and Other.
    EXPECT_EQ(CheckImplicitConversion(MakeRecordType(hidden), MakeRecordType(base), &GlobalSpace), 0);
    EXPECT_EQ(CheckImplicitConversion(MakeRecordType(base), MakeRecordType(other), &GlobalSpace), 0);
    EXPECT_EQ(CheckImplicitConversion(Ptr(derived), Ptr(base), &GlobalSpace), -1);
}

// Every mode against a set of conversions: allowed (the node rewritten) or refused.
struct ModeCase {
    const char* what;
    // Serves as the template for every mode; CheckModes converts copies and compares a refused
    // copy with this node.
    ExprNode node;
    TypeDesc target;
    bool allowed[9];  // by mode 0..8
};

// Runs each case through the modes and checks three things: whether the conversion is accepted,
// the type of the node after success, and that a refusal leaves the node as it was. The scope is
// passed on for base class access checks and may be null when no classes are involved.
void CheckModes(const std::vector<ModeCase>& cases, SymbolRecord* scope) {
    for (const ModeCase& c : cases)
        for (uint32_t mode = 0; mode <= 8; ++mode) {
            // As the mode is skipped, the entries at index 7 of the tables are not checked.
            if (mode == ConvertRetype) continue;  // always a cast node
            // ConvertOperand rewrites its operand in place, so every mode needs a fresh copy.
            ExprNode n = c.node;
            bool ok = ConvertOperand(n, c.target, nullptr, mode, scope);
            EXPECT_EQ(ok, c.allowed[mode]) << c.what << " in mode " << mode;
            // A reference target leaves a dereference of the referred type.
            TypeDesc expected = c.target;
            // The reference is the outermost modifier and therefore first in the list; removing it
            // turns int& into int, the type of the dereference.
            if (IsReferenceType(expected)) expected.modifiers.erase(expected.modifiers.begin());
            if (ok) EXPECT_EQ(TypeText(n.type), TypeText(expected)) << c.what << " in mode " << mode;
            else EXPECT_EQ(Describe(n), Describe(c.node)) << c.what << " left unchanged";
        }
}

//                                 mode: 0  1  2  3  4  5  6  7  8
constexpr bool T = true, F = false;

TEST(OperandConversion, ArithmeticPointerAndEnumerationTargets) {
    // The record lives on the stack and colorType points to it, so it has to stay alive until
    // CheckModes returns.
    SymbolRecord color;
    color.kind = SymEnum;
    TypeDesc colorType = MakeRecordType(&color);
    // An int 0 converts to a pointer in mode 0 but a long 0 does not, so the null pointer constant
    // depends on the type as well as the value. Mode 6 agrees with mode 1 in every row. Mode 8
    // differs from mode 0 only where a const is dropped, as in const int* to int*. A bit field has
    // no address to refer to, and a plain value is not an lvalue, so neither binds to int& in a
    // checked mode.
    CheckModes({
        {"int to double", Var(KindInt), Type(KindDouble), {T, T, T, F, F, F, T, T, T}},
        {"double to char", Var(KindDouble), Type(KindChar), {T, T, T, F, F, F, T, T, T}},
        {"char to bool", Var(KindChar), Type(KindBool), {T, T, T, F, F, F, T, T, T}},
        {"int to enum", Var(KindInt), colorType, {F, T, T, F, F, F, T, T, F}},
        {"enum to int", Variable(colorType), Type(KindInt), {T, T, T, F, F, F, T, T, T}},
        {"pointer to bool", Variable(PointerTo(KindInt)), Type(KindBool), {T, T, T, F, F, T, T, T, T}},
        {"pointer to int", Variable(PointerTo(KindInt)), Type(KindInt), {F, T, F, F, F, T, T, T, F}},
        {"pointer to float", Variable(PointerTo(KindInt)), Type(KindFloat), {F, F, F, F, F, F, F, T, F}},
        {"int 0 to pointer", Int(0), PointerTo(KindChar), {T, T, T, F, F, T, T, T, T}},
        {"long 0 to pointer", Constant(KindLong, 0), PointerTo(KindChar), {F, T, F, F, F, T, T, T, F}},
        {"int to pointer", Var(KindInt), PointerTo(KindChar), {F, T, F, F, F, T, T, T, F}},
        {"double to pointer", Var(KindDouble), PointerTo(KindChar), {F, F, F, F, F, F, F, T, F}},
        {"int* to char*", Variable(PointerTo(KindInt)), PointerTo(KindChar), {F, T, F, F, F, T, T, T, F}},
        {"int* to void*", Variable(PointerTo(KindInt)), PointerTo(KindVoid), {T, T, T, F, F, T, T, T, T}},
        {"void* to int*", Variable(PointerTo(KindVoid)), PointerTo(KindInt), {F, T, T, F, F, T, T, T, F}},
        {"const int* to void*", Variable(With(Type(KindInt), {ModPointer, ModConst})), PointerTo(KindVoid),
         {F, T, F, F, F, T, T, T, T}},
        {"const int* to const void*", Variable(With(Type(KindInt), {ModPointer, ModConst})),
         With(Type(KindVoid), {ModPointer, ModConst}), {T, T, T, F, F, T, T, T, T}},
        {"const int* to int*", Variable(With(Type(KindInt), {ModPointer, ModConst})), PointerTo(KindInt),
         {F, T, F, F, T, T, T, T, T}},
        {"int* to const int*", Variable(PointerTo(KindInt)), With(Type(KindInt), {ModPointer, ModConst}),
         {T, T, T, F, T, T, T, T, T}},
        {"void to int", Var(KindVoid), Type(KindInt), {F, F, F, F, F, F, F, T, F}},
        {"int to void", Var(KindInt), Type(KindVoid), {T, T, T, F, F, F, T, T, T}},
        {"int lvalue to int&", Var(KindInt), With(Type(KindInt), {ModReference}), {T, T, T, F, T, T, T, T, T}},
        {"bit field to int&", Variable(BitField(KindInt, 3)), With(Type(KindInt), {ModReference}),
         {F, F, F, F, F, F, F, T, F}},
        {"int value to int&", Variable(Type(KindInt), false), With(Type(KindInt), {ModReference}),
         {F, F, F, F, F, F, F, T, F}},
    }, nullptr);
}

TEST_F(ClassTree, ClassPointersAndReferences) {
    // Hidden* to Base* fails in mode 0 because the base is private, yet mode 1 accepts it. Going
    // down from Base* to Derived* is refused in mode 0 and accepted in mode 2. Derived binds to
    // Base& as an lvalue, but as a value it is refused in every checked mode.
    CheckModes({
        {"Derived* to Base*", Variable(Ptr(derived)), Ptr(base), {T, T, T, F, F, T, T, T, T}},
        {"Hidden* to Base*", Variable(Ptr(hidden)), Ptr(base), {F, T, F, F, F, T, T, T, F}},
        {"Base* to Derived*", Variable(Ptr(base)), Ptr(derived), {F, T, T, F, F, T, T, T, F}},
        {"Base* to Other*", Variable(Ptr(base)), Ptr(other), {F, T, F, F, F, T, T, T, F}},
        {"const Derived* to Base*", Variable(ConstPtr(derived)), Ptr(base), {F, T, F, F, F, T, T, T, T}},
        {"Shape* to Circle*", Variable(Ptr(shape)), Ptr(circle), {F, T, T, T, F, T, T, T, F}},
        {"Base* to Derived* (not polymorphic)", Variable(Ptr(base)), Ptr(derived),
         {F, T, T, F, F, T, T, T, F}},
        {"Derived lvalue to Base&", Variable(MakeRecordType(derived)), Ref(base),
         {T, T, T, F, F, T, T, T, T}},
        {"Derived value to Base&", Variable(MakeRecordType(derived), false), Ref(base),
         {F, F, F, F, F, F, F, T, F}},
        {"const Derived to Base&", Variable(With(MakeRecordType(derived), {ModConst})), Ref(base),
         {F, T, F, F, F, F, T, T, T}},
        {"Shape lvalue to Circle&", Variable(MakeRecordType(shape)), Ref(circle),
         {F, T, F, T, F, T, T, T, F}},
        {"Other lvalue to Base& (reinterpreted)", Variable(MakeRecordType(other)), Ref(base),
         {F, T, F, F, F, T, T, T, F}},
        {"Other to int", Variable(MakeRecordType(other)), Type(KindInt), {F, F, F, F, F, F, F, T, F}},
        {"int to Base", Var(KindInt), MakeRecordType(base), {F, F, F, F, F, F, F, T, F}},
    }, &GlobalSpace);
}

TEST_F(ClassTree, UpCastBuildsTheChainOfBaseSteps) {
    // Leaf sits two levels below Base, so the conversion needs an intermediate step through
    // Derived.
    SymbolRecord& leaf = AddClass("Leaf");
    AddBase(leaf, *derived, AccessPublic);
    ExprNode p = Variable(Ptr(&leaf));
    ASSERT_TRUE(ConvertOperand(p, Ptr(base), nullptr, ConvertImplicit, &GlobalSpace));
    // Base* <- (Derived*) <- the Leaf* operand
    EXPECT_EQ(TypeText(p.type), "Base *");
    ASSERT_EQ(p.children.size(), 1u);
    EXPECT_EQ(TypeText(p.children[0].type), "Derived *");
    ASSERT_EQ(p.children[0].children.size(), 1u);
    EXPECT_EQ(TypeText(p.children[0].children[0].type), "Leaf *");
    // The low byte of the count is 0 for a step between pointers; the object conversion below sets
    // it to 1.
    EXPECT_EQ(p.count.word & 0xFF, 0u);

    ExprNode object = Variable(MakeRecordType(derived));
    BasePath path;  // Base is a direct base of Derived
    // With a path the derived class is taken from the operand and the path holds only the classes
    // in between, so it stays empty for a direct base.
    ASSERT_TRUE(ConvertOperand(object, MakeRecordType(base), &path, ConvertToBaseAlongPath, &GlobalSpace));
    EXPECT_EQ(p.value.u32, OpCast);
    EXPECT_EQ(object.count.word & 0xFF, 1u);  // the object-conversion mark
    // The result designates the Base part of the same object, not a copy, and so keeps the lvalue
    // property of the operand.
    EXPECT_EQ(object.lvalue, 1);

    // Set only now because the conversions above need Base as an ordinary class. An implicit
    // conversion to Base would create a Base object, which an abstract class forbids, while
    // conversion along a path only selects the existing part and still works.
    base->flags |= FlagAbstract;
    ExprNode copy = Variable(MakeRecordType(derived));
    EXPECT_FALSE(ConvertOperand(copy, MakeRecordType(base), nullptr, ConvertImplicit, &GlobalSpace));
    // The same node is used again, relying on the refusal above having left it unchanged.
    EXPECT_TRUE(ConvertOperand(copy, MakeRecordType(base), &path, ConvertToBaseAlongPath, &GlobalSpace));
}

TEST(OperandConversion, CastNodesAndReferenceTargets) {
    // Mode 7 makes a cast node even between equal types.
    ExprNode x = Var(KindInt);
    ASSERT_TRUE(ConvertOperand(x, Type(KindInt), nullptr, ConvertRetype, nullptr));
    EXPECT_EQ(x.valueClass, ValueOperator);
    EXPECT_EQ(x.value.u32, OpCast);

    // A reference target: "*" of a cast of the address.
    ExprNode c = Var(KindChar);
    ASSERT_TRUE(ConvertOperand(c, With(Type(KindInt), {ModReference}), nullptr, ConvertCStyle, nullptr));
    EXPECT_EQ(c.value.u32, OpMul);
    EXPECT_EQ(c.lvalue, 1);
    EXPECT_EQ(TypeText(c.type), "int");
    ASSERT_EQ(c.children.size(), 1u);
    EXPECT_EQ(TypeText(c.children[0].type), "int *");
    // The whole tree for a char seen as int& is the indirection, then the cast to int*, then the
    // address of the char. The operand must therefore be something whose address can be taken.
    EXPECT_EQ(c.children[0].children[0].value.u32, OpBitAnd);

    // Arrays decay to pointers; static_cast names its own code.
    TypeDesc array = Type(KindChar);
    array.modifiers.emplace_back(ModArray, 8);
    ExprNode a = Variable(array);
    ASSERT_TRUE(ConvertOperand(a, PointerTo(KindVoid), nullptr, ConvertStatic, nullptr));
    EXPECT_EQ(a.value.u32, OpStaticCast);
    // The decay is a step of its own below the cast: char[8] becomes char * first, and the static
    // cast then takes that to void *.
    EXPECT_EQ(TypeText(a.children[0].type), "char *");
}

TEST(OperandConversion, RefusedCastsGiveTheirCodes) {
    struct Case {
        uint32_t code;
        ExprNode operand;
        TypeDesc target;
        uint32_t error;  // 0: accepted
    } cases[] = {
        {OpCast, Variable(PointerTo(KindInt)), Type(KindFloat), 112},
        {OpCast, Variable(PointerTo(KindInt)), Type(KindInt), 0},
        {OpStaticCast, Variable(PointerTo(KindInt)), Type(KindInt), 117},
        {OpStaticCast, Variable(PointerTo(KindVoid)), PointerTo(KindInt), 0},
        {OpConstCast, Variable(With(Type(KindInt), {ModPointer, ModConst})), PointerTo(KindInt), 0},
        {OpConstCast, Var(KindInt), Type(KindInt), 117},
        {OpReinterpretCast, Variable(PointerTo(KindInt)), Type(KindUnsignedInt), 0},
        {OpReinterpretCast, Var(KindDouble), PointerTo(KindInt), 117},
        {OpDynamicCast, Variable(PointerTo(KindInt)), PointerTo(KindChar), 117},
    };
    for (const Case& c : cases) {
        ExprNode result;
        ErrorRecord error;
        // The result goes to a separate node, so the operand in the table stays as it is.
        bool ok = ApplyOperator(nullptr, c.code, &c.target, &c.operand, nullptr, result, &error, nullptr);
        EXPECT_EQ(ok, c.error == 0) << OperatorText(c.code) << " to " << TypeText(c.target);
        if (!ok) EXPECT_EQ(error.code, c.error);
        else EXPECT_EQ(TypeText(result.type), TypeText(c.target));
    }
    // A cast of a constant folds: (int)3.9 is the constant 3.
    ExprNode result, d = Dbl(3.9);
    TypeDesc intType = Type(KindInt);
    // No error record is passed, as the conversion is expected to succeed.
    ASSERT_TRUE(ApplyOperator(nullptr, OpCast, &intType, &d, nullptr, result, nullptr, nullptr));
    EXPECT_EQ(Describe(result), "= 3");
}

TEST(ConstantConversion, ValuesByTargetKind) {
    struct Case {
        ExprNode source;
        TypeDesc target;
        const char* value;
    } cases[] = {
        {Dbl(0.5), Type(KindInt), "0"},
        {Dbl(-0.5), Type(KindInt), "0"},
        {Dbl(-1.5), Type(KindInt), "-1"},
        {Dbl(3000000000.0), Type(KindUnsignedInt), "3000000000"},
        {Dbl(4294967296.0 + 7), Type(KindUnsignedInt), "7"},  // low 32 bits of the 64-bit integer
        {Dbl(-1.0), Type(KindUnsignedInt), "4294967295"},
        {Dbl(1e30), Type(KindInt), "0"},   // beyond 64 bits: the integer indefinite, low bits 0
        {Dbl(-1e300), Type(KindChar), "0"},
        {Dbl(NAN), Type(KindInt), "0"},
        {Dbl(INFINITY), Type(KindUnsignedShort), "0"},
        {Dbl(NAN), Type(KindBool), "true"},
        {Dbl(1e300), Type(KindFloat), "inf"},
        {Dbl(-1e300), Type(KindFloat), "-inf"},
        {Dbl(static_cast<double>(FLT_MAX) * 1.0000000001), Type(KindFloat), "3.40282e+38"},
        {Dbl(3.9), Type(KindChar), "3"},
        {Dbl(300.0), Type(KindUnsignedChar), "44"},
        {Constant(KindUnsignedInt, UINT_MAX), Type(KindDouble), "4294967295"},
        {Constant(KindUnsignedInt, UINT_MAX), Type(KindFloat), "4.29497e+09"},
        {Int(-1), Type(KindUnsignedShort), "65535"},
        {Constant(KindChar, -1), Type(KindUnsignedInt), "4294967295"},
        {Constant(KindUnsignedChar, 255), Type(KindInt), "255"},
        {Constant(KindShort, -2), Type(KindDouble), "-2"},
        {Int(256), Type(KindBool), "true"},
        {Int(5), BitField(KindUnsignedInt, 2), "1"},
        {Int(5), BitField(KindInt, 3), "-3"},
        {Int(-1), BitField(KindUnsignedInt, 32), "4294967295"},
        {Dbl(-7.9), BitField(KindInt, 3), "1"},
    };
    for (const Case& c : cases) {
        // The fold replaces value and type in place; the copy keeps the source intact for the
        // failure message.
        ExprNode n = c.source;
        FoldConstantConversion(n, c.target);
        EXPECT_EQ(ValueText(n), c.value) << Describe(c.source) << " to " << TypeText(c.target);
        EXPECT_EQ(TypeText(n.type), TypeText(c.target));
        // A folded constant is a plain value, whatever the target type.
        EXPECT_EQ(n.lvalue, 0);
    }
}

TEST(ConstantConversion, BitFieldValuesFold) {
    ExprNode field = Constant(KindInt, 3);
    // The type is replaced after the constant is built, so the value 3 is stored as it is. It is
    // the largest that fits, since three signed bits hold -4 to 3.
    field.type = BitField(KindInt, 3);  // holds 3 in a signed 3-bit field
    ExprNode one = field, sum;
    // The result keeps the width of its operands: 3 + 3 = 6 is binary 110, which reads as -2 in
    // three signed bits.
    ASSERT_TRUE(FoldBinaryConstants(field, OpAdd, one, sum, nullptr, nullptr));
    EXPECT_EQ(ValueText(sum), "-2");  // 6 normalised to 3 bits
    ExprNode negated;
    ASSERT_TRUE(FoldPrefixConstant(OpSub, field, negated, nullptr));
    // -3 lies within -4 to 3, so cutting it to the field width changes nothing.
    EXPECT_EQ(ValueText(negated), "-3");
}

}  // namespace
