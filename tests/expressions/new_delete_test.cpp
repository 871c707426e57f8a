// new- and delete-expressions and temporaries over declarations parsed from
// source: the node's type, size slot and chosen allocation function, the
// forms refused with code, text and place.
#include <gtest/gtest.h>

#include "core/diagnostic_codes.h"
#include "declarations/class_fixture.h"
#include "expressions/parser_fixture.h"
#include "parser/expressions/allocation_functions.h"

namespace {

// S declares just the single-object forms, T2 just the array forms, and P a private operator new.
// The one global operator new needs an int* besides the size, so a plain "new int" finds no
// declared function and falls back to the default one. Abs can't be instantiated, and Fwd stays
// incomplete.
const char* const kUnit =
    "struct A { int x; };\n"
    "struct S { static void* operator new(unsigned); static void operator delete(void*); };\n"
    "struct T2 { static void* operator new[](unsigned); static void operator delete[](void*); };\n"
    "struct P { private: static void* operator new(unsigned); };\n"
    "struct Abs { virtual void f() = 0; };\n"
    "struct Fwd;\n"
    "void* operator new(unsigned, int*);\n"
    "int n; int* pi; const int* pci; void (*pf)(); int A::*pm; Fwd* pfw; double dd; int i;\n"
    "S* ps; T2* pt; int (*pa)[3]; A a; void* pvoid;\n";

// Parses kUnit and puts two symbols of its own in place of the default allocation functions, so
// that a test can tell by address that the default was chosen.
class NewDeleteTest : public ClassParserTest {
protected:
    void SetUp() override {
        ClassParserTest::SetUp();
        ASSERT_EQ(ParseUnit(kUnit), ParseEnd);
        ASSERT_TRUE(Delivery.empty()) << Delivery[0].code;
        defaultNew.name = "new";
        defaultDelete.name = "delete";
        CurrentCompile.DefaultNewFunction = &defaultNew;
        CurrentCompile.DefaultDeleteFunction = &defaultDelete;
    }
    void TearDown() override {
        // The two default symbols are members of the fixture, so the global pointers to them are
        // cleared before the fixture is destroyed; otherwise they would point at dead objects.
        CurrentCompile.DefaultNewFunction = CurrentCompile.DefaultDeleteFunction = nullptr;
        ClassParserTest::TearDown();
    }

    // Parses `text` followed by ";", which ends the expression as in a statement.
    ParseOutcome Parse(const std::string& text) {
        Feed(text + ";");
        result = ExprNode();
        return ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
    }

    // The allocation function's owner and name: "S::new", "::new" or "default new".
    std::string Chosen() const {
        // The defaults are recognised by address, not by name, because a declared operator new is
        // called "new" as well. For other symbols the class name is put in front, and a global
        // function has nothing before the "::".
        const SymbolRecord* f = result.value.symbol;
        if (!f) return "none";
        if (f == &defaultNew || f == &defaultDelete) return "default " + f->name;
        return (f->parent && f->parent->kind == SymClass ? f->parent->name : std::string()) +
               "::" + f->name;
    }

    SymbolRecord defaultNew, defaultDelete;
    ExprNode result;
};

TEST_F(NewDeleteTest, NewExpressionsTypeSlotAndAllocationFunction) {
    struct Case {
        const char* text;
        const char* type;
        const char* slot;  // "-" when empty
        const char* chosen;
    };
    // The slot counts elements, not bytes, and is empty for a single object. The first bound and
    // the inner ones are multiplied: "new int[n][3]" gives "((unsigned)n * 3)", while "new
    // int[4][3]" is folded to 12. The result type drops the first bound, hence "int (*)[3]". The
    // pi in "new (pi) int" makes the global operator new fit.
    const Case cases[] = {
        {"new int", "int *", "-", "default new"},
        {"new int[n]", "int *", "(unsigned)n", "default new"},
        {"new int[n][3]", "int (*)[3]", "((unsigned)n * 3)", "default new"},
        {"new int[4][3]", "int (*)[3]", "12", "default new"},
        {"new (pi) int", "int *", "-", "::new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Parse(c.text), ParseParsed) << error.code << " " << error.firstText;
        EXPECT_EQ(result.valueClass, ValueNew);
        EXPECT_EQ(result.lvalue, 0);
        EXPECT_EQ(expr::TypeText(result.type), c.type);
        ASSERT_FALSE(result.children.empty());
        const ExprNode& slot = result.children[0];
        EXPECT_EQ(slot.kind == NodeEmpty ? std::string("-") : Tree(slot), c.slot);
        EXPECT_EQ(Chosen(), c.chosen);
        // A successful parse leaves something in consumed; the refusals further down leave it
        // empty.
        EXPECT_TRUE(consumed.size() > 0);
    }
}

TEST_F(NewDeleteTest, ClassAllocationFunctionsComeFirstAndArrayFormsFallBack) {
    struct Case {
        const char* cls;
        bool array;
        const char* chosenNew;
        const char* chosenDelete;
    };
    // An array request tries the class's array form and then falls back to its single form, as S
    // shows. There is no way back from single to array: T2 without "[]" finds nothing in the
    // class, and neither does A, which declares no such functions.
    const Case cases[] = {
        {"S", false, "S::new", "S::delete"},
        {"S", true, "S::new", "S::delete"},
        {"T2", true, "T2::new[]", "T2::delete[]"},
        {"T2", false, "::new", "none"},
        {"A", true, "::new", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + (c.array ? "[]" : ""));
        SymbolRecord* cls = Child(GlobalSpace, c.cls);
        ASSERT_NE(cls, nullptr);
        // the size and one placement pointer: only the global new takes both
        std::vector<ExprNode> arguments{expr::Constant(KindUnsignedInt, 4)};
        SymbolRecord* chosen = nullptr;
        // Returning true with a null choice is a normal outcome: no declared function fits, and
        // that is no error here.
        ASSERT_TRUE(ResolveNewOperator(arguments, cls, &chosen, error, &GlobalSpace, c.array));
        // Nothing has been parsed here; the symbol is put into result because Chosen() reads it
        // from there.
        result.value.symbol = chosen;
        if (std::string(c.chosenNew) == "::new") {
            EXPECT_EQ(chosen, nullptr);  // no global new takes the size alone
        } else {
            EXPECT_EQ(Chosen(), c.chosenNew);
        }
        ASSERT_TRUE(ResolveDeleteOperator(cls, &chosen, error, &GlobalSpace, c.array));
        result.value.symbol = chosen;
        EXPECT_EQ(Chosen(), c.chosenDelete);
    }
}

TEST_F(NewDeleteTest, InaccessibleClassAllocationIsRefused) {
    // The argument list holds the size alone, which is what P's operator new takes. The call is
    // made from global scope, so the private function is found and refused; the search doesn't
    // move on to another one.
    std::vector<ExprNode> arguments{expr::Constant(KindUnsignedInt, 4)};
    SymbolRecord* chosen = nullptr;
    EXPECT_FALSE(ResolveNewOperator(arguments, Child(GlobalSpace, "P"), &chosen, error,
                                    &GlobalSpace, false));
    EXPECT_EQ(error.code, kInaccessibleMember);
    EXPECT_EQ(error.secondText, "new");
}

TEST_F(NewDeleteTest, PlacementArgumentsFollowTheSizeSlot) {
    // The size slot is kept as an empty node even for a single object, so placement arguments
    // start at index 1.
    ASSERT_EQ(Parse("new (pi) int"), ParseParsed);
    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(result.children[0].kind, NodeEmpty);
    EXPECT_EQ(Tree(result.children[1]), "pi");
}

TEST_F(NewDeleteTest, DeleteExpressionsChooseTheDeallocationFunction) {
    struct Case {
        const char* text;
        const char* chosen;
        const char* count;
    };
    // The count in the brackets is kept as the first child and converted to int, so the double dd
    // becomes "(int)dd". Empty brackets leave the same empty slot as no brackets. A pointer to an
    // array and a void* are both accepted.
    const Case cases[] = {
        {"delete pi", "default delete", "-"},
        {"delete [] pi", "default delete", "-"},
        {"delete [n] pi", "default delete", "n"},
        {"delete [dd] pi", "default delete", "(int)dd"},
        {"delete pa", "default delete", "-"},
        {"delete pvoid", "default delete", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Parse(c.text), ParseParsed) << error.code;
        EXPECT_EQ(result.valueClass, ValueDelete);
        EXPECT_EQ(expr::TypeText(result.type), "void");
        EXPECT_EQ(Chosen(), c.chosen);
        ASSERT_GE(result.children.size(), 2u);
        const ExprNode& count = result.children[0];
        EXPECT_EQ(count.kind == NodeEmpty ? std::string("-") : Tree(count), c.count);
    }
}

TEST_F(NewDeleteTest, Refusals) {
    struct Case {
        const char* text;
        uint32_t code;
        const char* firstText;
        uint32_t column;
    };
    // The three kBadArraySize rows all come to 0x80000000 bytes, one more than the largest
    // accepted size: 0x20000000 ints of 4 bytes, 0x10000000 * 2 ints, and 0x80000000 chars. Errors
    // about the whole expression point at the keyword in column 0, the others at the token
    // concerned. "new (dd) int" fails because the global operator new wants an int*, not a double.
    const Case cases[] = {
        {"new void", kNewVoid, "new", 0},
        {"new int&", kNewReference, "new", 0},
        {"new int[]", kNewUnsizedArray, "new", 0},
        {"new (dd) int", kNoMatchingOverload, "new", 0},
        {"new int[dd+]", kUnexpectedToken, "]", 11},
        {"new P", kInaccessibleMember, "new", 0},
        {"new int[0x20000000]", kBadArraySize, "", 8},
        {"new int[0x10000000][2]", kBadArraySize, "", 8},
        {"new char[0x80000000]", kBadArraySize, "", 9},
        {"delete i", kOperandNotPointer, "delete", 0},
        {"delete pf", kDeleteFunctionPointer, "delete", 0},
        {"delete pfw", kDeleteIncompletePointer, "delete", 0},
        {"delete pm", kDeleteMemberPointer, "delete", 0},
        {"delete pci", kDeleteQualifiedPointer, "delete", 0},
        {"delete [a] pi", kArrayBoundNotInteger, "a", 8},
        {"delete [n pi", kExpectedOtherToken, "pi", 10},
        {"void(1)", kVoidVariable, "(", 4},
        {"int(1, 2)", kBadConstructionArguments, "(", 3},
        {"int(pi)", kBadConstructionArguments, "(", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_GT(Parse(c.text), 0);
        EXPECT_EQ(error.code, c.code);
        // The rows with an empty text, the array sizes, leave firstText unchecked.
        if (*c.firstText) {
            EXPECT_EQ(error.firstText, c.firstText);
        }
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, c.column);
        EXPECT_TRUE(consumed.empty());
    }
}

TEST_F(NewDeleteTest, ConstantCountsUpToTheLimitAreAccepted) {
    // 0x7FFFFFFF chars reach the limit exactly, and 0x1FFFFFFF ints take 0x7FFFFFFC bytes, just
    // below it. In the third line the count depends on the variable n, so it isn't a constant that
    // could be held against the limit.
    ASSERT_EQ(Parse("new char[0x7FFFFFFF]"), ParseParsed) << error.code;
    ASSERT_EQ(Parse("new int[0x1FFFFFFF]"), ParseParsed) << error.code;
    ASSERT_EQ(Parse("new int[n * 0x40000000]"), ParseParsed) << error.code;
}

TEST_F(NewDeleteTest, AbstractTemporaryIsStoppedAtOnce) {
    // Here the exact outcome matters: ParseWrong, where the refusals above accept any value over
    // 0. The error also carries the symbol of the abstract class.
    EXPECT_EQ(Parse("Abs()"), ParseWrong);
    EXPECT_EQ(error.code, kAbstractInstance);
    ASSERT_NE(error.relatedSymbol, nullptr);
    EXPECT_EQ(error.relatedSymbol->name, "Abs");
}

TEST_F(NewDeleteTest, ScalarTemporaries) {
    // With empty parentheses the type name yields a temporary, which counts as an lvalue here.
    ASSERT_EQ(Parse("int()"), ParseParsed) << error.code;
    EXPECT_EQ(result.valueClass, ValueTemporary);
    EXPECT_EQ(result.lvalue, 1);
    EXPECT_EQ(expr::TypeText(result.type), "int");
}

}  // namespace

namespace {

// Input cut short or garbled inside the constructs ends in an outcome, never a crash.
TEST_F(NewDeleteTest, TruncatedInputEndsCleanly) {
    for (const char* text :
         {"new", "new (", "new (pi", "new (pi,", "new int[", "new int[n", "delete",
          "delete [", "delete [n", "delete []", "int(", "int(1,", "new new int", "delete delete pi",
          "new int[n][", "new int[n][m]", "new int(", "Abs(", "A(1"}) {
        SCOPED_TRACE(text);
        // The text goes to Feed directly and not through Parse, which would add a ";" and so end
        // the expression instead of cutting it short.
        Feed(text);
        result = ExprNode();
        ParseOutcome r = ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
        EXPECT_NE(r, ParseParsed);
    }
}

}  // namespace

namespace {

// The constructor a tree calls: the callee of the first call of a function
// named like its class, or null.
const SymbolRecord* CalledConstructor(const ExprNode& n) {
    // Looks at the node itself before its children, and at the children from left to right, so an
    // outer constructor call is found before one in its arguments. A constructor is known by
    // having the same name as the class that owns it.
    if (n.valueClass == ValueCall && !n.children.empty()) {
        const SymbolRecord* f = n.children[0].value.symbol;
        if (f && f->parent && f->parent->kind == SymClass && f->name == f->parent->name) return f;
    }
    for (const ExprNode& c : n.children)
        if (const SymbolRecord* f = CalledConstructor(c)) return f;
    return nullptr;
}

// The first parameter's type of a constructor, as C++ text.
std::string FirstParameterType(const SymbolRecord* f) {
    // The first modifier of a function's type holds its parameters. A null symbol, as
    // CalledConstructor returns when it finds nothing, gives an empty text, so the comparison
    // fails instead of the test crashing.
    if (!f || f->type.modifiers.empty() || f->type.modifiers[0].parameters.empty()) return "";
    return expr::TypeText(f->type.modifiers[0].parameters[0].type);
}

}  // namespace

// With overload resolution behind it, new and explicit temporaries call the
// constructor that fits their arguments best.
TEST_F(NewDeleteTest, ConstructorArgumentsChooseTheConstructor) {
    // The class is parsed on top of kUnit, which SetUp has already read. An int and a double each
    // convert to the other, so both constructors could take any of these arguments; the one whose
    // parameter matches exactly has to win.
    ASSERT_EQ(ParseUnit("struct C { C(int); C(double); int v; };"), ParseEnd);
    struct Case {
        const char* text;
        const char* parameter;
    } cases[] = {
        {"new C(1)", "int"},
        {"new C(1.5)", "double"},
        {"C(2)", "int"},
        {"C(2.5)", "double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Parse(c.text), ParseParsed) << error.code << " " << error.firstText;
        EXPECT_EQ(FirstParameterType(CalledConstructor(result)), c.parameter);
    }
}

namespace {

// The constructor call a tree holds, or null.
const ExprNode* ConstructorCall(const ExprNode& n) {
    // CalledConstructor may have found its call deeper in the tree, so the callee is compared with
    // it to make sure that n itself is that call. If n is an ordinary call with a constructor call
    // among its arguments, the two differ and the search goes on in the children.
    if (CalledConstructor(n) && n.valueClass == ValueCall && !n.children.empty() &&
        n.children[0].value.symbol == CalledConstructor(n))
        return &n;
    for (const ExprNode& c : n.children)
        if (const ExprNode* call = ConstructorCall(c)) return call;
    return nullptr;
}

}  // namespace

// A class with virtual bases, its own or inherited, gets the bool 1 before the
// arguments of its constructor: it constructs those bases.
TEST_F(NewDeleteTest, ConstructorsOfClassesWithVirtualBasesGetTheFlag) {
    // D names no virtual base itself but inherits V through B, so it needs the flag too. Plain has
    // none, and its call keeps three children: callee, object and argument.
    ASSERT_EQ(ParseUnit("struct V { int v; }; struct B : virtual V { B(int); };"
                        "struct D : B { D(int); }; struct Plain { Plain(int); };"),
              ParseEnd);
    struct Case {
        const char* text;
        size_t children;  // callee, object, [flag], argument
    } cases[] = {{"new B(1)", 4}, {"new D(1)", 4}, {"new Plain(1)", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Parse(c.text), ParseParsed) << error.code;
        const ExprNode* call = ConstructorCall(result);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->children.size(), c.children);
        // The flag stands at index 2, after the object and before the written argument, so the
        // argument moves to index 3.
        if (c.children == 4) {
            EXPECT_EQ(call->children[2].valueClass, ValueConstant);
            EXPECT_EQ(expr::TypeText(call->children[2].type), "bool");
        }
    }
}
