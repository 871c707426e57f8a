// Calls parsed from source: the function chosen among overloads, the call
// node's shape per kind of call, and the refusals with code, text and place.
#include "core/operator_codes.h"
#include "expressions/overload_fixture.h"
#include "parser/expressions/calls.h"

namespace {

// Feeds call expressions to the parser and checks the tree or the error record that comes back. A
// test first parses a unit of declarations and then parses calls against it, one at a time. An
// accepted call leaves its tree in `result`, laid out as callee, object, then arguments; a refused
// one is described by `error`. ParseUnit has to come before ParseCall, because the names in a call
// are resolved from GlobalSpace.
class CallTest : public OverloadTest {
protected:
    // Both records are reset so that nothing from the previous call in a loop survives. An
    // accepted call returns 0; the tests expect a positive value for a refused one.
    ParseOutcome ParseCall(const std::string& text) {
        FeedUnit(text);
        result = ExprNode();
        error = ErrorRecord();
        return ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
    }
    // The parameter types of the called function, "(none)" when not a call.
    std::string Chosen() const {
        // A reference result is wrapped in an operator node, so r() would give "(none)" here
        // although it is a call.
        if (result.valueClass != ValueCall && result.valueClass != ValueVirtualCall)
            return "(none)";
        const SymbolRecord* f = result.children[0].value.symbol;
        if (!f) return "(unnamed)";
        std::string out = "(";
        const std::vector<ParamDesc>* ps = ParametersOf(const_cast<SymbolRecord&>(*f));
        // A null list and an empty one both give "()". A parameter named "." stands for the
        // ellipsis.
        for (size_t i = 0; ps && i < ps->size(); ++i)
            out += (i ? ", " : "") + ((*ps)[i].name == "." ? std::string("...")
                                                              : expr::TypeText((*ps)[i].type));
        return out + ")";
    }
    ExprNode result;
};

// Several declarations exist for the refusals below: amb has mirrored overloads, N has no
// operator(), and K has only a non-const one while ck is const. D adds nothing to B, so its
// operator() can only be the inherited one.
const char* const Unit =
    "int f(int); int f(double); int f(char*, ...); void g(int, long = 5); int h();"
    "int (*pf)(int, double); int& r(); double dd(int); int amb(int, double); int amb(double, int);"
    "struct B { int m(int); int m(int) const; static int s(int); int operator()(int) const; };"
    "struct D : B {}; struct N { int x; };"
    "struct K { int operator()(int); };"
    "int (B::*pm)(int); B b; const B cb; D d; B* bp; N n; const K ck; int i; char ch; char* text;";

TEST_F(CallTest, NamedFunctionsAreChosenAmongTheirOverloads) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    ASSERT_TRUE(Delivery.empty()) << Delivery[0].code << " at " << Delivery[0].columns[0];
    // f(ch) picks int because promoting a char ranks above converting it to double. In f(text, 1,
    // 2.5) the count of 3 includes the two arguments taken by the ellipsis.
    const struct {
        const char* call;
        const char* chosen;
        uint32_t count;
    } cases[] = {
        {"f(1)", "(int)", 1},
        {"f(ch)", "(int)", 1},
        {"f(1.5)", "(double)", 1},
        {"f(text, 1, 2.5)", "(char *, ...)", 3},
        {"g(1)", "(int, long)", 2},  // the default fills the missing argument
        {"g(1, 2)", "(int, long)", 2},
        {"h()", "()", 0},
        {"f(h())", "(int)", 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ParseCall(c.call), 0) << c.call << " " << error.code;
        EXPECT_EQ(Chosen(), c.chosen) << c.call;
        EXPECT_EQ(result.count.word, c.count) << c.call;
        // Callee and object slot precede the arguments: g(1) has a count of 2 once the default is
        // filled in, hence 4 children.
        EXPECT_EQ(result.children.size(), c.count + 2) << c.call;
        EXPECT_EQ(result.children[1].kind, NodeEmpty) << c.call;  // no object
        EXPECT_EQ(expr::TypeText(result.type), std::string(c.call[0] == 'g' ? "void" : "int"));
        EXPECT_EQ(result.lvalue, 0);
    }
}

TEST_F(CallTest, CallNodeShapePerKindOfCall) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    // through a function pointer: the callee is an indirection over it, the
    // arguments are converted to its parameters
    ASSERT_EQ(ParseCall("pf(1, 2)"), 0) << error.code;
    EXPECT_EQ(result.valueClass, ValueCall);
    EXPECT_EQ(result.children[0].valueClass, ValueOperator);
    EXPECT_EQ(result.children[0].value.u32, static_cast<uint32_t>(OpMul));
    EXPECT_EQ(result.count.word, 2u);
    // Child 3 is the second argument, the int 2 converted to double.
    EXPECT_EQ(expr::TypeText(result.children[3].type), "double");

    // a reference result is an lvalue through an explicit indirection
    ASSERT_EQ(ParseCall("r()"), 0) << error.code;
    EXPECT_EQ(result.valueClass, ValueOperator);
    EXPECT_EQ(result.lvalue, 1);
    EXPECT_EQ(expr::TypeText(result.type), "int");

    // a class object with operator(): the object is child 1
    ASSERT_EQ(ParseCall("b(3)"), 0) << error.code;
    EXPECT_EQ(Chosen(), "(int)");
    EXPECT_EQ(result.children[1].value.symbol->name, "b");
    EXPECT_EQ(result.count.word, 1u);
    // found in the base: the object is converted to it
    ASSERT_EQ(ParseCall("d(3)"), 0) << error.code;
    EXPECT_EQ(expr::TypeText(result.children[1].type), "B");

    // an argument naming a function passes its address
    EXPECT_GT(ParseCall("f(dd)"), 0);
    EXPECT_EQ(error.code, 127u);
}

TEST_F(CallTest, RefusalsCarryTheirCodeTextAndPlace) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    // The columns count from 0 and point at the "(", so amb(ch, ch) gives 3; in f(1 2) the 4 is
    // the unexpected "2". The amb call is ambiguous because each overload needs one promotion and
    // one conversion for two chars.
    const struct {
        const char* call;
        uint32_t code;
        const char* text;  // the message line as the host sees it
        uint32_t column;
    } cases[] = {
        {"i(1)", 93, "'('前面必须是函数、函数指针或函数类。", 1},
        {"f(b)", 127, "'f':没有相应的重载函数与指定的实参相匹配。", 1},
        {"f(i, i)", 127, "'f':没有相应的重载函数与指定的实参相匹配。", 1},
        {"amb(ch, ch)", 128, "'amb':有多个重载函数与指定的实参相匹配。", 3},
        {"f(1 2)", 5, "'2'不应该出现在此处。此处应该是一个')'", 4},
        {"pf(b)", 136, "'(':函数指针的实参与形参不匹配。", 2},
        {"n(1)", 132, "'N'类没有重载()运算符。", 1},
        {"ck(1)", 135, "'()':不能调用const对象的非const成员函数。", 2},
        {"b(text)", 133, "'()':没有相应的重载运算符与指定的实参相匹配。", 1},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that the size check below sees this case's message alone.
        Delivery.clear();
        EXPECT_GT(ParseCall(c.call), 0) << c.call;
        EXPECT_EQ(error.code, c.code) << c.call;
        EXPECT_EQ(error.column, c.column) << c.call;
        ReportDiagnostic(error);
        ASSERT_EQ(Delivery.size(), 1u);
        EXPECT_EQ(Delivery[0].lines[0], c.text) << c.call;
    }
}

}  // namespace

namespace {

TEST_F(CallTest, PointerToMemberCallsPassTheSelectedObject) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    // The parentheses are needed because a call binds tighter than .* and ->*. The third form
    // starts from a D, so its object has to be converted to B.
    for (const char* call : {"(b.*pm)(1)", "(bp->*pm)(1)", "(d.*pm)(1)"}) {
        ASSERT_EQ(ParseCall(call), 0) << call << " " << error.code;
        EXPECT_EQ(result.valueClass, ValueCall) << call;
        ASSERT_EQ(result.children.size(), 3u) << call;
        // the object, converted to the pointer's class, becomes `this`
        EXPECT_NE(result.children[1].kind, NodeEmpty) << call;
        EXPECT_EQ(expr::TypeText(result.children[1].type), "B") << call;
        EXPECT_EQ(result.count.word, 1u);
        EXPECT_EQ(expr::TypeText(result.type), "int");
    }
}

TEST_F(CallTest, QualifiedStaticMemberIsCalledWithoutObject) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    ASSERT_EQ(ParseCall("B::s(1)"), 0) << error.code;
    EXPECT_EQ(Chosen(), "(int)");
    // A static member has no `this`; the object slot stays in the node but is empty.
    EXPECT_EQ(result.children[1].kind, NodeEmpty);
}

}  // namespace

namespace {

TEST_F(CallTest, VirtualCallsThroughAnIndirectionAreDispatched) {
    ASSERT_EQ(ParseUnit("struct V { virtual int operator()(int); }; V v; V* vp;"), ParseEnd);
    // The object behind a pointer may belong to a derived class, so the operator() has to be
    // looked up at run time.
    ASSERT_EQ(ParseCall("(*vp)(1)"), 0) << error.code;
    EXPECT_EQ(result.valueClass, ValueVirtualCall);
    // v is named directly, so its class is known exactly and the same virtual operator() is called
    // without dispatch.
    ASSERT_EQ(ParseCall("v(1)"), 0) << error.code;
    EXPECT_EQ(result.valueClass, ValueCall);
}

}  // namespace

namespace {

TEST_F(CallTest, ClassResultsAreLvaluesAndMustBeDefined) {
    // Declaring Q is enough to declare a function returning it; the refusal comes only when that
    // function is called.
    ASSERT_EQ(ParseUnit("struct R { int x; }; struct Q; R mk(); Q only();"), ParseEnd);
    ASSERT_EQ(ParseCall("mk()"), 0) << error.code;
    EXPECT_EQ(result.valueClass, ValueCall);
    EXPECT_EQ(expr::TypeText(result.type), "R");
    // A class result is an lvalue on the call node itself, without the indirection that a
    // reference result gets.
    EXPECT_EQ(result.lvalue, 1);
    EXPECT_EQ(result.count.word, 0u);

    EXPECT_GT(ParseCall("only()"), 0);
    EXPECT_EQ(error.code, 165u);
    EXPECT_EQ(error.column, 4u);  // the "("
    EXPECT_EQ(error.secondText, "Q");
}

}  // namespace
