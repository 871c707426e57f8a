// Assignments, indirection, subscripts, increments and pointer arithmetic parsed
// from source over variables of every operand kind: the tree built, its type
// and lvalue flag, or the refusal with its code, text and position.
#include <gtest/gtest.h>

#include "core/type_queries.h"
#include "expressions/parser_fixture.h"

namespace {

using namespace expr;

// Parses one expression at a time over a set of variables that covers the operand kinds, and
// compares either the finished tree or the refusal with a table row. Accepted rows go through
// ExpectTyped, which checks the printed tree, the type and the lvalue flag; refused rows go
// through ExpectRefused, which checks the code, the place and the operator's text. The trees are
// compared after conversions and simplifications, so the tables also fix which casts are inserted
// and which operations are rewritten. The variables must be declared before anything is parsed,
// and the fixture does that for each test.
struct TypedCase {
    const char* source;
    const char* tree;
    const char* type;
    bool lvalue;
};

// Columns count from 0 and point at the operator, not at the operand that caused the refusal: in
// "a + b = c" the "=" stands at 6.
struct RefusalCase {
    const char* source;
    uint32_t code;
    uint32_t column;  // the operator's column
    const char* text; // the operator's text
};

// Adds the special operand kinds to the plain variables a, b, c, ch, u and dd, which the cases use
// and the base fixture supplies.
class OperandKindTest : public ExpressionTest {
protected:
    void SetUp() override {
        ExpressionTest::SetUp();
        AddVariable("bo", KindBool);
        AddVariable("f", KindFloat);
        AddVariable("ci", KindInt).type.modifiers.emplace_back(ModConst);
        Declare("p", PointerTo(KindInt));
        Declare("q", PointerTo(KindInt));
        // Modifiers are listed from the outside inwards: a pointer first, then the const of what
        // it points to. This is "int const *", so the pointer itself may be changed.
        Declare("cp", With(Type(KindInt), {ModPointer, ModConst}));
        Declare("vp", PointerTo(KindVoid));
        Declare("fp", With(Type(KindInt), {ModPointer, ModFunction}));
        TypeDesc array = Type(KindInt);
        array.modifiers.emplace_back(ModArray, 4);
        Declare("arr", array);
        Declare("bf", BitField(KindInt, 3));
        Declare("ri", With(Type(KindInt), {ModReference}));
        // A reference to a pointer; operators have to go through the reference before they see the
        // pointer.
        Declare("rp", With(Type(KindInt), {ModReference, ModPointer}));

        SymbolRecord& incomplete = trees::Add(GlobalSpace, SymClass, "Inc");
        // Together with the size word below this makes a class that is declared but never defined,
        // so pointers to it have no element size to work with.
        incomplete.state = 0;
        incomplete.address = -1;  // the size word of a class never defined
        TypeDesc toIncomplete = MakeRecordType(&incomplete);
        toIncomplete.modifiers.emplace_back(ModPointer);
        Declare("ip", toIncomplete);

        SymbolRecord& cls = trees::AddClass(GlobalSpace, "C");
        TypeDesc member = Type(KindInt);
        member.modifiers.emplace_back(ModPointer);
        member.modifiers.emplace_back(ModClassMember);
        // The class-member modifier carries the class it belongs to, so the record has to be set
        // on the modifier just added.
        member.modifiers.back().argument.record = &cls;
        Declare("pm", member);
        Declare("obj", MakeRecordType(&cls));

        SymbolRecord& en = trees::Add(GlobalSpace, SymEnum, "E");
        Declare("en", MakeRecordType(&en));
    }
    void Declare(const char* name, const TypeDesc& type) {
        trees::Add(GlobalSpace, SymVariable, name).type = type;
    }
    void ExpectTyped(const TypedCase& c) {
        SCOPED_TRACE(c.source);
        // An assertion and not an expectation, because the result holds no usable tree after a
        // refusal; the code is printed to show why.
        ASSERT_EQ(Parse(c.source), ParseParsed) << error.code;
        EXPECT_EQ(Tree(result), c.tree);
        EXPECT_EQ(TypeText(result.type), c.type);
        EXPECT_EQ(result.lvalue, c.lvalue ? 1 : 0);
        // The whole source must be consumed. "a *= 1" is expected to give just "a", which a parse
        // that stopped before the operator would give too.
        EXPECT_EQ(NextText(), "<end>");
    }
    void ExpectRefused(const RefusalCase& c) {
        SCOPED_TRACE(c.source);
        // A refusal is a positive outcome; negative ones mean that parsing was stopped or cut off,
        // and those must not pass here.
        EXPECT_GT(Parse(c.source), 0);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, c.column);
        // The text ties the report to the right operator where an expression contains more than
        // one.
        EXPECT_EQ(error.firstText, c.text);
    }
};

TEST_F(OperandKindTest, AssignmentConvertsTheRightOperandToTheLeftOperandsType) {
    // Constants are converted on the spot, while variables get a visible cast: "f = 1" shows no
    // cast, "a = dd" does. For the 3-bit field the value 5 is binary 101, which reads as -3 in a
    // signed field of that width.
    const TypedCase cases[] = {
        {"a = b", "(a = b)", "int", true},
        {"a = dd", "(a = (int)dd)", "int", true},
        {"ch = a", "(ch = (char)a)", "char", true},
        {"bo = a", "(bo = (bool)a)", "bool", true},
        {"f = 1", "(f = 1)", "float", true},
        {"dd = 3", "(dd = 3)", "double", true},
        {"a = en", "(a = (int)en)", "int", true},
        {"u = 'x'", "(u = 120)", "unsigned", true},
        {"p = 0", "(p = (int *)0)", "int *", true},
        {"cp = p", "(cp = (int const *)p)", "int const *", true},
        {"vp = p", "(vp = (void *)p)", "void *", true},
        {"bf = 5", "(bf = -3)", "int :3", true},
        {"a = b = c", "(a = (b = c))", "int", true},
        {"ri = 1", "((* ri) = 1)", "int", true},  // a reference names what it refers to
        {"a = ri", "(a = (* ri))", "int", true},
    };
    for (const TypedCase& c : cases) ExpectTyped(c);
}

TEST_F(OperandKindTest, CompoundAssignmentsByConstantsTakeTheirCheaperForms) {
    // The constant is converted to the left operand's type before the rewriting is chosen, so 0.5
    // becomes 0 and the addition vanishes, and 300 becomes 44 for a char. A factor of 8 turns into
    // a shift by 3. Division becomes a shift for unsigned operands only, since a signed shift
    // rounds differently: -1 / 8 is 0, but -1 shifted right gives -1.
    const TypedCase cases[] = {
        {"a += 1", "(++ a)", "int", true},
        {"a -= 1", "(-- a)", "int", true},
        {"dd += 1.0", "(++ dd)", "double", true},
        {"a *= 1", "a", "int", true},
        {"a /= 1", "a", "int", true},
        {"a %= 1", "(a %= 1)", "int", true},
        {"a += 0", "a", "int", true},
        {"a -= 0", "a", "int", true},
        {"a <<= 0", "a", "int", true},
        {"a >>= 0", "a", "int", true},
        {"a *= 0", "(a *= 0)", "int", true},
        {"a |= 0", "(a |= 0)", "int", true},
        {"a &= 0", "(a &= 0)", "int", true},
        {"a += 0.5", "a", "int", true},  // 0.5 is the int 0 first
        {"a *= 8", "(a <<= 3)", "int", true},
        {"a /= 8", "(a /= 8)", "int", true},  // signed: not a shift
        {"u /= 8", "(u >>= 3)", "unsigned", true},
        {"u *= 1073741824", "(u <<= 30)", "unsigned", true},
        {"u *= 2147483648", "(u *= 2147483648)", "unsigned", true},
        {"a *= -4", "(a *= -4)", "int", true},
        {"a *= 6", "(a *= 6)", "int", true},
        {"dd *= 4.0", "(dd *= 4)", "double", true},
        {"ch += 300", "(ch += 44)", "char", true},
        {"a <<= b", "(a <<= (unsigned char)b)", "int", true},
        {"a += dd", "(a += (int)dd)", "int", true},
        {"a += en", "(a += en)", "int", true},  // the enumeration counts as int
        {"bf += 1", "(++ bf)", "int :3", true},
        {"p += 1", "(p += 1)", "int *", true},  // pointers are never rewritten
        {"p -= 1", "(p -= 1)", "int *", true},
        {"p += ch", "(p += (int)ch)", "int *", true},
        {"ri += 1", "(++ (* ri))", "int", true},
        {"ri *= 4", "((* ri) <<= 2)", "int", true},
        {"rp += 1", "((* rp) += 1)", "int *", true},
    };
    // Rows that shrink to the bare operand still expect an lvalue, as the value of a compound
    // assignment is its left operand.
    for (const TypedCase& c : cases) ExpectTyped(c);
    // The count of a rewritten shift is an unsigned char constant.
    ASSERT_EQ(Parse("a *= 8"), ParseParsed);
    // Checked before indexing, since a tree without a second child would be read out of bounds.
    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(TypeText(result.children[1].type), "unsigned char");
}

TEST_F(OperandKindTest, AssignmentsAreRefusedWithTheirCodes) {
    // The codes separate the reasons: 97 for a left side that is no lvalue, 98 for a const one, 55
    // for an array and 99 where no conversion fits. Pointer steps have their own: 106 for void and
    // function pointers, 205 for an incomplete class, 181 for a member pointer.
    const RefusalCase cases[] = {
        {"1 = a", 97, 2, "="},
        {"a + b = c", 97, 6, "="},
        {"ci = 1", 98, 3, "="},
        {"arr = p", 55, 4, "="},
        {"en = 1", 99, 3, "="},  // no implicit int to enumeration
        {"p = 1", 99, 2, "="},
        {"p = dd", 99, 2, "="},
        {"1 += a", 97, 2, "+="},
        {"ci += 1", 98, 3, "+="},
        {"en += 1", 99, 3, "+="},
        {"a += p", 99, 2, "+="},
        {"dd %= 2", 99, 3, "%="},
        {"a &= dd", 99, 2, "&="},
        {"f <<= 1", 99, 2, "<<="},
        {"p *= 2", 99, 2, "*="},
        {"vp += 1", 106, 3, "+="},
        {"fp -= 1", 106, 3, "-="},
        {"ip += 1", 205, 3, "+="},
        {"pm += 1", 181, 3, "+="},
        {"p += q", 99, 2, "+="},
        {"a = obj", 99, 2, "="},  // a class on the right only: the built-in rule
    };
    // "en += 1" fails although "a += en" is accepted: the sum is an int, and an int does not
    // convert back to the enumeration.
    for (const RefusalCase& c : cases) ExpectRefused(c);
}

TEST_F(OperandKindTest, IndirectionAddressesAndSubscripts) {
    // A subscript is built as an indirection over a sum, so it shares the conversions of pointer
    // addition. An array turns into a pointer to its first element there, but not under "&":
    // "&arr" keeps the bound and has the type "int (*)[4]".
    const TypedCase cases[] = {
        {"*p", "(* p)", "int", true},
        {"*cp", "(* cp)", "int const ", true},
        {"*arr", "(* (int *)arr)", "int", true},
        {"&a", "(& a)", "int *", false},
        {"&ci", "(& ci)", "int const *", false},
        {"*&a", "(* (& a))", "int", true},
        {"&*p", "(& (* p))", "int *", false},
        {"&arr", "(& arr)", "int (*)[4]", false},
        {"p[a]", "(* (p + a))", "int", true},
        {"p[ch]", "(* (p + (int)ch))", "int", true},
        {"p[dd]", "(* (p + (int)dd))", "int", true},
        {"arr[2]", "(* ((int *)arr + 2))", "int", true},
        {"cp[1]", "(* (cp + 1))", "int const ", true},
        {"p[1] = 2", "((* (p + 1)) = 2)", "int", true},
        {"p[1 + 1]", "(* (p + 2))", "int", true},  // the index folds
        {"arr[a] += 3", "((* ((int *)arr + a)) += 3)", "int", true},
        {"&ri", "(& (* ri))", "int *", false},
        {"*rp", "(* (* rp))", "int", true},
        {"rp[a]", "(* ((* rp) + a))", "int", true},
    };
    for (const TypedCase& c : cases) ExpectTyped(c);
}

TEST_F(OperandKindTest, IndirectionAndSubscriptRefusals) {
    // Subscripts have codes of their own, even though their trees are those of an addition: void,
    // function, incomplete and member pointers give 118, 119, 203 and 260 here, against 106, 106,
    // 205 and 181 for "+=".
    const RefusalCase cases[] = {
        {"*a", 107, 0, "*"},
        {"*dd", 107, 0, "*"},
        {"*ip", 165, 0, "*"},
        {"&(a + b)", 105, 0, "&"},
        {"&1", 105, 0, "&"},
        {"&bf", 167, 0, "&"},
        {"a[p]", 113, 1, "["},  // i[a]: the integer cannot be the left operand
        {"a[1]", 113, 1, "["},
        {"vp[0]", 118, 2, "["},
        {"fp[0]", 119, 2, "["},
        {"ip[0]", 203, 2, "["},
        {"pm[0]", 260, 2, "["},
        {"p[q]", 114, 1, "["},
        {"p[obj]", 114, 1, "["},
    };
    for (const RefusalCase& c : cases) ExpectRefused(c);
    // Parsed once more because the table does not compare the second text, which has to name the
    // incomplete class.
    ASSERT_GT(Parse("*ip"), 0);
    EXPECT_EQ(error.secondText, "Inc");
}

TEST_F(OperandKindTest, IncrementsOnArithmeticOperandsAndObjectPointers) {
    // Prefix and postfix forms print the same tree, so the lvalue flag is what tells them apart in
    // these rows: "++a" can be assigned to, "a++" cannot. An enumeration may be stepped this way
    // although "en += 1" is refused.
    const TypedCase cases[] = {
        {"++a", "(++ a)", "int", true},
        {"a++", "(++ a)", "int", false},
        {"--ch", "(-- ch)", "char", true},
        {"u--", "(-- u)", "unsigned", false},
        {"++dd", "(++ dd)", "double", true},
        {"f++", "(++ f)", "float", false},
        {"++bo", "(++ bo)", "bool", true},
        {"++bf", "(++ bf)", "int :3", true},
        {"++en", "(++ en)", "E", true},
        {"p++", "(++ p)", "int *", false},
        {"--cp", "(-- cp)", "int const *", true},
        {"++ ++a", "(++ (++ a))", "int", true},
        {"ri++", "(++ (* ri))", "int", false},
        {"--rp", "(-- (* rp))", "int *", true},
    };
    for (const TypedCase& c : cases) ExpectTyped(c);
}

TEST_F(OperandKindTest, IncrementRefusals) {
    // The operator's place depends on its form: "++vp" is reported at 0, "fp++" behind the name at
    // 2. In "a++ ++" the first step is accepted and its result refused, so the column is 4. A
    // const operand gives 116 here, not the 98 of an assignment.
    const RefusalCase cases[] = {
        {"++1", 115, 0, "++"},
        {"a++ ++", 115, 4, "++"},  // a postfix increment is not an lvalue
        {"++(a + b)", 115, 0, "++"},
        {"++ci", 116, 0, "++"},
        {"ci--", 116, 2, "--"},
        {"++vp", 106, 0, "++"},
        {"fp++", 106, 2, "++"},
        {"--ip", 205, 0, "--"},
        {"ip--", 205, 2, "--"},
        {"++pm", 181, 0, "++"},
        {"obj++", 99, 3, "++"},
        {"++arr", 99, 0, "++"},
        {"arr--", 99, 3, "--"},
    };
    for (const RefusalCase& c : cases) ExpectRefused(c);
}

TEST_F(OperandKindTest, PointerArithmeticKeepsTheElementTypeForTheScaling) {
    // The integer is converted to int but not multiplied by the element size, and it stays on the
    // side where it was written. A difference of two pointers has type int, and its right side is
    // converted to the left side's type.
    const TypedCase cases[] = {
        {"p + 1", "(p + 1)", "int *", false},
        {"1 + p", "(1 + p)", "int *", false},
        {"p + ch", "(p + (int)ch)", "int *", false},
        {"u + p", "((int)u + p)", "int *", false},
        {"arr + 1", "((int *)arr + 1)", "int *", false},
        {"1 + arr", "(1 + (int *)arr)", "int *", false},
        {"cp + a", "(cp + a)", "int const *", false},
        {"p - 1", "(p - 1)", "int *", false},
        {"p - q", "(p - q)", "int", false},
        {"p - arr", "(p - (int *)arr)", "int", false},
        {"arr - p", "((int *)arr - p)", "int", false},
        {"cp - p", "(cp - (int const *)p)", "int", false},
        {"p - cp", "(p - (int *)cp)", "int", false},  // without the const test
        {"p - dd", "(p - (int)dd)", "int *", false},
        {"*(p + 1)", "(* (p + 1))", "int", true},
        {"rp + 1", "((* rp) + 1)", "int *", false},
        {"rp - p", "((* rp) - p)", "int", false},
        // A null pointer plus an offset is an addition at run time: nothing folds,
        // so nothing can overflow in the compiler's own arithmetic.
        {"(int*)0 + 2147483647", "((int *)0 + 2147483647)", "int *", false},
        {"(int*)4294967295u - 1", "((int *)4294967295 - 1)", "int *", false},
    };
    for (const TypedCase& c : cases) ExpectTyped(c);
}

// Arithmetic on a pointer whose element has no size (void, a function, a class
// that is only declared, a member) is refused, whichever side the pointer is on:
// it never reaches the code generator to be scaled by 0 or by the -1 size word.
TEST_F(OperandKindTest, PointerArithmeticWithoutAnElementSizeIsRefused) {
    // Both operands are tested, not just the left one: in "p - fp" and "p - ip" the left pointer
    // is fine and the right one decides the code.
    const RefusalCase cases[] = {
        {"vp + 1", 106, 3, "+"},
        {"1 + vp", 106, 2, "+"},
        {"vp - 1", 106, 3, "-"},
        {"vp - vp", 106, 3, "-"},
        {"fp + 1", 106, 3, "+"},
        {"1 + fp", 106, 2, "+"},
        {"fp - 1", 106, 3, "-"},
        {"ip + 1", 205, 3, "+"},
        {"1 + ip", 205, 2, "+"},
        {"ip - 1", 205, 3, "-"},
        {"ip - ip", 205, 3, "-"},
        {"ip + vp", 106, 3, "+"},  // void is tested before the incomplete class
        {"p - vp", 106, 2, "-"},   // a difference would be taken in void pointers
        {"p - fp", 106, 2, "-"},
        {"p - ip", 205, 2, "-"},
        {"p - pm", 181, 2, "-"},
        {"pm + 1", 181, 3, "+"},
        {"pm - 1", 181, 3, "-"},
        {"p + q", 99, 2, "+"},     // the second pointer cannot become an int
        {"1 - p", 99, 2, "-"},
        {"p + obj", 99, 2, "+"},
    };
    for (const RefusalCase& c : cases) ExpectRefused(c);
}

TEST_F(OperandKindTest, ArithmeticComparisonAndLogicalOperatorsOnEachOperandKind) {
    // Small operands are not widened first: two chars give a char and two bools a bool. A
    // multiplication by 4 becomes a shift by 2 with the variable moved to the left, while "u % 8"
    // is kept. Comparing a pointer with 0 turns the pointer into an int, but in a conditional the
    // 0 becomes a pointer, because the result must have the pointer's type.
    const TypedCase cases[] = {
        {"bo + bo", "(bo + bo)", "bool", false},
        {"ch * ch", "(ch * ch)", "char", false},
        {"f + a", "(f + (float)a)", "float", false},
        {"a - dd", "((double)a - dd)", "double", false},
        {"u * 4", "(u << 2)", "unsigned", false},
        {"4 * u", "(u << 2)", "unsigned", false},
        {"1 * a", "a", "int", false},
        {"a / 1", "a", "int", false},
        {"f * 1", "f", "float", false},
        {"u % 8", "(u % 8)", "unsigned", false},
        {"en + 1", "(en + 1)", "int", false},  // an enumeration counts as int
        {"en == en", "(en == en)", "bool", false},
        {"a << b", "(a << (unsigned char)b)", "int", false},
        {"ch >> u", "(ch >> (unsigned char)u)", "char", false},
        {"a << 0", "a", "int", false},
        {"p == 0", "((int)p == 0)", "bool", false},
        {"0 != p", "(0 != (int)p)", "bool", false},
        {"p == q", "(p == q)", "bool", false},
        {"cp == p", "(cp == (int const *)p)", "bool", false},
        {"p < cp", "(p < (int *)cp)", "bool", false},  // without the const test
        {"arr == p", "((int *)arr == p)", "bool", false},
        {"1 || 0", "true", "bool", false},
        {"1 && 0", "false", "bool", false},
        {"0 && a", "(false && (bool)a)", "bool", false},
        {"p && dd", "((bool)p && (bool)dd)", "bool", false},
        {"!p", "(! (bool)p)", "bool", false},
        {"~bo", "(! bo)", "bool", false},
        {"~ch", "(~ ch)", "char", false},
        {"-f", "(- f)", "float", false},
        {"ri * dd", "((double)(* ri) * dd)", "double", false},
        {"ri == 0", "((* ri) == 0)", "bool", false},
        {"a ? p : 0", "((bool)a ? p : (int *)0)", "int *", false},
        {"a ? 0 : cp", "((bool)a ? (int const *)0 : cp)", "int const *", false},
        {"a ? arr : p", "((bool)a ? (int *)arr : p)", "int *", false},
        {"a ? ch : dd", "((bool)a ? (double)ch : dd)", "double", false},
    };
    // Two constants fold to true or false, but "0 && a" keeps both operands, with the 0 already
    // converted to bool.
    for (const TypedCase& c : cases) ExpectTyped(c);
}

TEST_F(OperandKindTest, ArithmeticOperatorRefusals) {
    // Most rows end in the general code 99. A class operand where a condition is needed has
    // separate ones, 103 under "!" and 102 before "?". Comparing a pointer with 1 is refused,
    // whereas the comparisons with 0 in the table above are accepted.
    const RefusalCase cases[] = {
        {"f % 2", 99, 2, "%"},
        {"a % dd", 99, 2, "%"},
        {"f & a", 99, 2, "&"},
        {"a | f", 99, 2, "|"},
        {"dd ^ a", 99, 3, "^"},
        {"f << 1", 99, 2, "<<"},
        {"a >> dd", 99, 2, ">>"},
        {"p * 2", 99, 2, "*"},
        {"p < 1", 99, 2, "<"},
        {"obj + 1", 99, 4, "+"},
        {"-p", 99, 0, "-"},
        {"~f", 99, 0, "~"},
        {"!obj", 103, 0, "!"},
        {"obj ? a : b", 102, 4, "?"},
    };
    for (const RefusalCase& c : cases) ExpectRefused(c);
}

}  // namespace
