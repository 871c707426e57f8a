// Member selection, the pointer-to-member operators and reference
// initialisation over classes built as symbol trees: the node built, its type
// and lvalue flag, or the refusal's code.
#include <gtest/gtest.h>

#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/symbol_tree_builders.h"
#include "expressions/expression_builders.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/primary_expressions.h"

namespace {

using namespace expr;

// RecordDiagnostic appends one entry to both vectors per call, so equal indices belong to the same
// diagnostic. They stand at file level because the callback is a plain function that can't reach
// the fixture. Nothing empties them between tests, so a test clears what it reads before it
// installs the callback.
std::vector<int32_t> ReportedCodes;
std::vector<std::string> ReportedLines;

int32_t VOREL_CDECL RecordDiagnostic(int32_t code, const char* texts, const char* const*,
                                     const int32_t*, const int32_t*) {
    // The text is copied into a std::string, so the entry stays readable after the callback
    // returns. texts must not be null, since a std::string can't be built from a null pointer.
    ReportedCodes.push_back(code);
    ReportedLines.push_back(texts);
    return 0;
}

// The type without its leading pointer entry.
TypeDesc PointeeOfPointer(TypeDesc t) {
    // The parameter is a copy, so the caller's type keeps its entry. The first entry is dropped
    // without a look at its kind, so the caller has to pass a pointer type; a type without
    // modifiers comes back unchanged.
    if (!t.modifiers.empty()) t.modifiers.erase(t.modifiers.begin());
    return t;
}

// Rebuilds the same small class tree for each test: C derives from B, and U is unrelated to both.
// Apply and Select leave their outcome in result and error, which the tests read afterwards.
class MemberOperatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are shared by the whole program, so they are reset before the symbols are
        // added and again in TearDown; otherwise one test's classes would still be in GlobalSpace
        // for the next.
        ResetCoreTables();
        ResetDiagnostics();
        // The members differ in one property each, so that a test can aim at one rule: bm is
        // reached through the base, s is static, mm mutable, r a reference, hidden private and f a
        // function. The flags are or-ed in to keep what AddVariable has set.
        base = &trees::AddClass(GlobalSpace, "B");
        bm = &trees::AddVariable(*base, "bm");
        cls = &trees::AddClass(GlobalSpace, "C");
        trees::AddBase(*cls, *base);
        m = &trees::AddVariable(*cls, "m");
        s = &trees::AddVariable(*cls, "s");
        s->flags |= FlagStatic;
        mm = &trees::AddVariable(*cls, "mm");
        mm->flags |= FlagMutable;
        r = &trees::AddVariable(*cls, "r");
        r->type.modifiers.emplace_back(ModReference);
        hidden = &trees::AddVariable(*cls, "hidden", AccessPrivate);
        f = &trees::AddFunction(*cls, "f");
        other = &trees::AddClass(GlobalSpace, "U");
        x = &trees::AddVariable(*other, "x");

        obj = Object("obj", MakeRecordType(cls));
        TypeDesc constClass = MakeRecordType(cls);
        constClass.modifiers.emplace_back(ModConst);
        cobj = Object("cobj", constClass);
        TypeDesc pointer = MakeRecordType(cls);
        pointer.modifiers.emplace_back(ModPointer);
        pc = Object("pc", pointer);
        // The type "pointer to an int member of C" takes two entries in this order: the pointer
        // first, then the class-member entry with the class in its argument. PointeeOfPointer
        // relies on the same order when it strips the pointer and leaves the class entry in front.
        TypeDesc member = Type(KindInt);
        member.modifiers.emplace_back(ModPointer);
        member.modifiers.emplace_back(ModClassMember);
        member.modifiers.back().argument.record = cls;
        pm = Object("pm", member);
        integer = Object("i", Type(KindInt));
    }
    void TearDown() override { ResetCoreTables(); }

    // Adds a real variable to GlobalSpace and returns an operand that names it. The type is set
    // before MakeNamedEntity runs, so the symbol is complete when the node is made from it.
    ExprNode Object(const char* name, const TypeDesc& type) {
        SymbolRecord& v = trees::Add(GlobalSpace, SymVariable, name);
        v.type = type;
        return MakeNamedEntity(&v);
    }
    // Clears result and error first, so a check can't pass on what an earlier call in the same
    // test left behind. The scope given is GlobalSpace, so access is judged from outside the
    // classes, and a private member of C is refused.
    bool Apply(const ExprNode& left, uint32_t code, const ExprNode& right) {
        result = ExprNode();
        error = ErrorRecord();
        return ApplyOperator(&left, code, nullptr, &right, nullptr, result, &error, &GlobalSpace);
    }
    bool Select(const ExprNode& object, SymbolRecord* member) {
        return Apply(object, OpDot, MakeMemberEntity(member));
    }

    SymbolRecord *base, *bm, *cls, *m, *s, *mm, *r, *hidden, *f, *other, *x;
    ExprNode obj, cobj, pc, pm, integer, result;
    ErrorRecord error;
};

TEST_F(MemberOperatorTest, SelectionTypesTheMemberByTheObjectsQualification) {
    // A const object passes its const on to m, giving "int const ", but not to the mutable mm. The
    // trailing blank is part of the text TypeText produces and has to stay in the expected string.
    struct Case {
        const ExprNode* object;
        SymbolRecord* member;
        const char* type;
    } cases[] = {
        {&obj, m, "int"},
        {&cobj, m, "int const "},
        {&cobj, mm, "int"},  // a mutable member stays modifiable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member->name + " " + c.type);
        ASSERT_TRUE(Select(*c.object, c.member)) << error.code;
        EXPECT_EQ(result.valueClass, ValueMemberSelection);
        EXPECT_EQ(result.value.symbol, c.member);
        EXPECT_EQ(TypeText(result.type), c.type);
        EXPECT_EQ(result.lvalue, 1);
        // The member's symbol is found twice, in the selection node itself and in its second
        // child; the first child is the object.
        ASSERT_EQ(result.children.size(), 2u);
        EXPECT_EQ(result.children[1].value.symbol, c.member);
    }
}

TEST_F(MemberOperatorTest, AReferenceMemberIsDereferencedAndStaysUnqualified) {
    // The object is const, yet the result is plain "int": the const covers the reference, not what
    // it refers to. In the tree the reference is a pointer, so the selection has type "int *", and
    // a one-operand OpMul node around it gives back the int lvalue.
    ASSERT_TRUE(Select(cobj, r)) << error.code;
    EXPECT_EQ(result.valueClass, ValueOperator);
    EXPECT_EQ(result.value.u32, static_cast<uint32_t>(OpMul));
    EXPECT_EQ(TypeText(result.type), "int");
    EXPECT_EQ(result.lvalue, 1);
    ASSERT_EQ(result.children.size(), 1u);
    EXPECT_EQ(result.children[0].valueClass, ValueMemberSelection);
    EXPECT_EQ(TypeText(result.children[0].type), "int *");
}

TEST_F(MemberOperatorTest, AStaticDataMemberIsItselfWithoutTheObject) {
    // The object is dropped from the tree: the result is the plain named variable with no
    // children, as if s had been written without "obj.".
    ASSERT_TRUE(Select(obj, s)) << error.code;
    EXPECT_EQ(result.valueClass, ValueNamed);
    EXPECT_EQ(result.value.symbol, s);
    EXPECT_EQ(TypeText(result.type), "int");
    EXPECT_TRUE(result.children.empty());
}

TEST_F(MemberOperatorTest, ABaseMemberConvertsTheObjectToTheBase) {
    // bm belongs to B, so the object child is no longer obj itself but a cast of it to B, and the
    // selection is then made in B.
    ASSERT_TRUE(Select(obj, bm)) << error.code;
    ASSERT_EQ(result.children.size(), 2u);
    const ExprNode& converted = result.children[0];
    EXPECT_EQ(converted.valueClass, ValueOperator);
    EXPECT_EQ(converted.value.u32, static_cast<uint32_t>(OpCast));
    // The mask compares the low byte of the count word and leaves the higher bits out of the test.
    EXPECT_EQ(converted.count.word & 0xFF, 1u);  // marked as a conversion along a path
    EXPECT_EQ(converted.type.base.record, base);
    EXPECT_EQ(TypeText(result.type), "int");
}

TEST_F(MemberOperatorTest, AMemberFunctionIsNoLvalueAndRemembersTheObjectsClass) {
    ASSERT_TRUE(Select(obj, f)) << error.code;
    EXPECT_EQ(result.lvalue, 0);
    EXPECT_TRUE(IsFunctionType(result.type));
    // The class of the object is kept in the member child, not in the selection node: the first
    // modifier of its type is the class-member entry, and its memberPath holds C. The kind is
    // asserted first, since the path is read from that entry.
    const TypeModifier& entry = result.children[1].type.modifiers[0];
    ASSERT_EQ(entry.kind, static_cast<uint32_t>(ModClassMember));
    ASSERT_EQ(entry.memberPath.size(), 1u);
    EXPECT_EQ(entry.memberPath[0], cls);
}

TEST_F(MemberOperatorTest, SelectionRefusals) {
    // Three codes are told apart. 156 is a member that exists but may not be accessed, with its
    // name in secondText. 126 is a right operand that is no member of the object's class, be it
    // U's x or a plain variable. 94 is a left operand that is no class object.
    EXPECT_FALSE(Select(obj, hidden));
    EXPECT_EQ(error.code, 156u);
    EXPECT_EQ(error.secondText, "hidden");
    EXPECT_FALSE(Select(obj, x));  // a member of an unrelated class
    EXPECT_EQ(error.code, 126u);
    EXPECT_FALSE(Apply(obj, OpDot, integer));
    EXPECT_EQ(error.code, 126u);
    EXPECT_FALSE(Select(integer, m));
    EXPECT_EQ(error.code, 94u);
}

TEST_F(MemberOperatorTest, PointerToMemberOperatorsSelectThroughTheDereferencedPointer) {
    // ".*" builds the same node as ".", with the object first, but its second child is the
    // dereferenced pm instead of a named member. As with ".", a const object makes the selected
    // int const.
    ASSERT_TRUE(Apply(obj, OpDotStar, pm)) << error.code;
    EXPECT_EQ(result.valueClass, ValueMemberSelection);
    EXPECT_EQ(TypeText(result.type), "int");
    EXPECT_EQ(result.lvalue, 1);
    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(result.children[0].value.symbol, obj.value.symbol);
    EXPECT_EQ(Describe(result.children[1]), "op 26");

    ASSERT_TRUE(Apply(cobj, OpDotStar, pm)) << error.code;
    EXPECT_EQ(TypeText(result.type), "int const ");

    // "->*" dereferences the left pointer first and then has the shape of ".*": pc is found one
    // level deeper, under the "op 26" node.
    ASSERT_TRUE(Apply(pc, OpArrowStar, pm)) << error.code;
    EXPECT_EQ(TypeText(result.type), "int");
    EXPECT_EQ(Describe(result.children[0]), "op 26");
    EXPECT_EQ(result.children[0].children[0].value.symbol, pc.value.symbol);
}

TEST_F(MemberOperatorTest, PointerToMemberRefusals) {
    // The code tells which operand was wrong: 95 for the left side of "->*", 94 for the left side
    // of ".*", and 99 for a right side that is no pointer to member.
    EXPECT_FALSE(Apply(integer, OpArrowStar, pm));
    EXPECT_EQ(error.code, 95u);
    EXPECT_FALSE(Apply(obj, OpArrowStar, pm));  // an object, not a pointer to one
    EXPECT_EQ(error.code, 95u);
    EXPECT_FALSE(Apply(obj, OpDotStar, integer));
    EXPECT_EQ(error.code, 99u);
    EXPECT_FALSE(Apply(integer, OpDotStar, pm));
    EXPECT_EQ(error.code, 94u);
}

// "&" of a member function named through its class checks the access at once:
// a refusal is reported and the pointer to member is still built.
TEST_F(MemberOperatorTest, AddressOfAnInaccessibleMemberFunctionIsReportedAndStillBuilt) {
    SymbolRecord& g = trees::AddFunction(*cls, "g", AccessPrivate);
    ExprNode member = MakeMemberEntity(&g);
    member.type.modifiers[0].memberPath.push_back(cls);  // named through C
    ExprNode named;
    named.kind = NodeExpression;
    named.valueClass = ValueMemberSelection;
    named.type = g.type;
    // A default node fills the object's place, so that the member sits at index 1, as it does in a
    // selection with an object.
    named.children.resize(1);  // no object
    named.children.push_back(member);
    ReportedCodes.clear();
    ReportedLines.clear();
    // The callback is taken out again before the first ASSERT. A failed ASSERT leaves the test at
    // once and would otherwise leave the callback installed for later tests.
    DiagnosticCallback = RecordDiagnostic;
    bool built = ApplyOperator(nullptr, OpBitAnd, nullptr, &named, nullptr, result, &error,
                               &GlobalSpace);
    DiagnosticCallback = nullptr;
    ASSERT_TRUE(built) << error.code;
    // The code is the one a refused selection gives, but here it goes to the callback while
    // ApplyOperator still returns true.
    EXPECT_EQ(ReportedCodes, std::vector<int32_t>{156});
    ASSERT_EQ(ReportedLines.size(), 1u);
    EXPECT_NE(ReportedLines[0].find("g"), std::string::npos);
    EXPECT_EQ(TypeText(result.type), "void _cdecl (C::*)()");
    EXPECT_EQ(GetMemberPointerClass(PointeeOfPointer(result.type)), cls);

    // The counterpart with the public f: the same node with its member child replaced must be
    // built without a report. The codes alone are cleared, because the lines aren't read again.
    ReportedCodes.clear();
    DiagnosticCallback = RecordDiagnostic;
    ExprNode publicMember = MakeMemberEntity(f);
    publicMember.type.modifiers[0].memberPath.push_back(cls);
    named.children[1] = publicMember;
    built = ApplyOperator(nullptr, OpBitAnd, nullptr, &named, nullptr, result, &error, &GlobalSpace);
    DiagnosticCallback = nullptr;
    EXPECT_TRUE(built);
    EXPECT_TRUE(ReportedCodes.empty());
}

// Declarations initialise a reference by "=": the pointer behind it receives the
// address of the value.
TEST_F(MemberOperatorTest, AReferenceIsInitialisedWithTheAddressOfTheValue) {
    TypeDesc reference = Type(KindInt);
    reference.modifiers.emplace_back(ModReference);
    ExprNode target = Object("ref", reference);
    // Both sides end up as "int *": the reference on the left is treated as the pointer behind it,
    // and i on the right is wrapped in an "op 15" node that yields its address.
    ASSERT_TRUE(Apply(target, OpAssign, integer)) << error.code;
    EXPECT_EQ(Describe(result), "op 2");
    EXPECT_EQ(TypeText(result.type), "int *");
    EXPECT_EQ(result.lvalue, 1);
    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(TypeText(result.children[0].type), "int *");
    EXPECT_EQ(Describe(result.children[1]), "op 15");
    EXPECT_EQ(TypeText(result.children[1].type), "int *");

    EXPECT_FALSE(Apply(target, OpAssign, Int(1)));  // a value binds no plain reference
    EXPECT_EQ(error.code, 99u);
}

}  // namespace
