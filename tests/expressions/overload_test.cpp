// Overload resolution over overload sets declared in source: exact matches,
// qualification, standard and user conversions, the ellipsis, defaults, and
// the implicit object of member functions.
#include "expressions/overload_fixture.h"

namespace {

struct ChoiceCase {
    const char* unit;
    std::vector<std::string> arguments;
    int chosen;  // place among the overloads of f, or -1 none viable, -2 ambiguous
};

// D derives from B while U is unrelated, which separates a derived-to-base match from no match,
// and S(int) offers a user conversion. Each row's text is joined straight onto this string, so it
// has to end with a finished declaration.
const char* const Objects =
    "struct H { enum E { e0 }; }; int i; char c; long l; double d; float fl; int arr[4];"
    "struct B {}; struct D : B {}; struct U {}; B bobj; D dobj; B* bp; D* dp;"
    "struct S { S(int); };";

// Many sets appear twice with the declarations swapped, which shows that the better match wins and
// not the first one. For f(double), f(int) with the char c, the promotion to int beats the
// conversion to double, giving 1. For f(double), f(bool) with the int i, both are conversions of
// equal rank, giving -2. A lone function tests viability: f(D*) with bp gives -1, since a base
// pointer does not convert to a derived one.
const ChoiceCase ChoiceCases[] = {
    // exact against standard against other conversions
    {"void f(int); void f(double);", {"c"}, 0},
    {"void f(double); void f(int);", {"c"}, 1},
    {"void f(int); void f(long);", {"i"}, 0},
    {"void f(long); void f(int);", {"i"}, 1},
    {"void f(const int&); void f(int);", {"i"}, 1},
    {"void f(double); void f(bool);", {"i"}, -2},
    {"void f(long); void f(double);", {"d"}, 1},
    {"void f(int); void f(H::E);", {"H::e0"}, 1},
    {"void f(int); void f(double);", {"H::e0"}, -2},
    {"void f(H::E);", {"i"}, -1},
    // the ellipsis ranks below every match without it, in either order
    {"void f(int); void f(...);", {"i"}, 0},
    {"void f(...); void f(int);", {"i"}, 1},
    {"void f(double); void f(...);", {"i"}, 0},
    {"void f(...); void f(double);", {"i"}, 1},
    {"void f(int, ...); void f(...);", {"i", "i"}, 0},
    {"void f(...); void f(int, ...);", {"i", "i"}, 1},
    // an ellipsis that takes no argument leaves the tie
    {"void f(int); void f(int, ...);", {"i"}, -2},
    {"void f(...);", {}, 0},
    // defaults filling missing arguments
    {"void f(int, int = 0);", {"1"}, 0},
    {"void f(int, int = 0); void f(int, int);", {"1"}, 0},
    {"void f(); void f(int = 0);", {}, -2},
    {"void f(int = 0); void f();", {}, -2},
    {"void f(int, int);", {"1"}, -1},
    {"void f(int);", {"1", "2"}, -1},
    // pointers to base and derived
    {"void f(D*); void f(B*);", {"dp"}, 0},
    {"void f(B*); void f(D*);", {"dp"}, 1},
    {"void f(D*); void f(B*);", {"bp"}, 1},
    {"void f(D*);", {"bp"}, -1},
    {"void f(B*); void f(int);", {"dp"}, 0},
    {"void f(const B*); void f(B*);", {"bp"}, 1},
    {"void f(const B*); void f(void*);", {"bp"}, 0},
    {"void f(int*); void f(long);", {"arr"}, 0},
    {"void f(int*); void f(int);", {"0"}, 1},
    // references
    {"void f(B&); void f(int);", {"dobj"}, 0},
    {"void f(D&); void f(B&);", {"dobj"}, 0},
    {"void f(B&); void f(D&);", {"dobj"}, 1},
    {"void f(U&);", {"dobj"}, -1},
    {"void f(int&); void f(const int&);", {"i"}, 0},
    // user conversions rank below standard ones
    {"void f(S); void f(char*);", {"1"}, 0},
    {"void f(S); void f(long);", {"1"}, 1},
    {"void f(const S&); void f(long);", {"i"}, 1},
    {"void f(S); void f(double);", {"1"}, -2},
};

TEST_F(OverloadTest, ChoosesTheBestCandidate) {
    for (const ChoiceCase& c : ChoiceCases) {
        // Every row declares i, f and the rest anew, so the records of the previous row must go
        // first; otherwise its overloads of f could join this row's set and shift the places.
        ResetCoreTables();
        ASSERT_EQ(ParseUnit(std::string(Objects) + c.unit), ParseEnd) << c.unit;
        std::string shown = c.unit;
        for (const std::string& a : c.arguments) shown += " f(" + a + ")";
        EXPECT_EQ(Choose("f", c.arguments), c.chosen) << shown;
        // Resolution answers -1 or -2 by its result alone, so a diagnostic is a failure here even
        // when the choice was right.
        for (const Delivered& d : Delivery)
            ADD_FAILURE() << shown << " " << d.code << " line " << d.lineNumbers[0] << ":" << d.columns[0];
        Delivery.clear();
    }
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(OverloadTest, ChoiceConvertsTheArgumentsAndAppendsDefaults) {
    ASSERT_EQ(ParseUnit("char c; float fl; int k; void f(int, ...); void g(int, long = 7);"),
              ParseEnd);
    std::vector<ExprNode> arguments = Arguments({"1", "c", "fl"});
    // The vector goes in by reference, so a successful choice rewrites the nodes in place. The 1
    // fills the int parameter; c and fl fall under the ellipsis and get the default promotions,
    // char to int and float to double.
    ASSERT_EQ(Choose("f", arguments), 0);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(expr::TypeText(arguments[1].type), "int");
    EXPECT_EQ(expr::TypeText(arguments[2].type), "double");

    arguments = Arguments({"k"});
    // g has two parameters and gets one argument, so the default is appended as a second node, a
    // constant already converted from the int literal 7 to long.
    ASSERT_EQ(Choose("g", arguments), 0);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(expr::TypeText(arguments[1].type), "long");
    EXPECT_EQ(arguments[1].valueClass, ValueConstant);
    EXPECT_EQ(arguments[1].value.i32, 7);
}

TEST_F(OverloadTest, RefusedResolutionLeavesTheArgumentsAlone) {
    ASSERT_EQ(ParseUnit("char c; void f(int, double); void f(double, int);"), ParseEnd);
    // For the first argument the first function is better, since char promotes to int there; for
    // the second argument the second function is better. Neither wins overall, hence -2.
    std::vector<ExprNode> arguments = Arguments({"c", "c"});
    ASSERT_EQ(Choose("f", arguments), -2);
    ASSERT_EQ(arguments.size(), 2u);
    // Were conversions stored while candidates are still being compared, this node could already
    // be int or double.
    EXPECT_EQ(expr::TypeText(arguments[0].type), "char");
}

struct MemberCase {
    const char* members;
    int32_t object;
    int chosen;
};

// A static g can be called with or without an object; a non-static one needs an object, and a
// const object rules out a g that is not const. In the last row the 1 fits g(int) better, but
// without an object that function drops out and the static g(long) at place 1 is left.
const MemberCase MemberCases[] = {
    {"void g(); void g() const;", PlainObject, 0},
    {"void g() const; void g();", PlainObject, 1},
    {"void g(); void g() const;", ConstObject, 1},
    {"void g() const;", PlainObject, 0},
    {"void g();", ConstObject, -1},
    {"void g();", NoObject, -1},
    {"void g() const;", NoObject, -1},
    {"static void g();", NoObject, 0},
    {"static void g();", ConstObject, 0},
    {"void g(int); static void g(long);", PlainObject, 0},
    {"void g(int); static void g(long);", NoObject, 1},
};

TEST_F(OverloadTest, TheObjectIsTheImplicitFirstParameter) {
    for (const MemberCase& c : MemberCases) {
        ResetCoreTables();
        ASSERT_EQ(ParseUnit(std::string("struct C { ") + c.members + " };"), ParseEnd);
        SymbolRecord* cls = Child(GlobalSpace, "C");
        ASSERT_NE(cls, nullptr);
        std::vector<std::string> arguments;
        // Rows that declare g(int) are called with 1, the others with no arguments.
        if (std::string(c.members).find("(int)") != std::string::npos) arguments = {"1"};
        EXPECT_EQ(Choose("g", arguments, c.object, cls), c.chosen)
            << c.members << " object " << c.object;
    }
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(OverloadTest, DefaultArgumentIsCompiledOnceOnFirstUse) {
    ASSERT_EQ(ParseUnit("struct C { C(int x = 3); };"), ParseEnd);
    SymbolRecord* cls = Child(GlobalSpace, "C");
    std::vector<ExprNode> arguments;
    // Starts at a value that is neither 0 nor 1, so the check below proves that the call wrote it.
    uint8_t found = 9;
    SymbolRecord* constructor = ResolveNameForCall(cls, arguments, found);
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0].value.i32, 3);
    EXPECT_EQ(expr::TypeText(arguments[0].type), "int");
    ParamDesc& p = (*ParametersOf(*constructor))[0];
    EXPECT_TRUE(p.defaultTokens.empty());
    // The list still holds the 3 from the first call. ResolveNameForCall drops what it is handed,
    // as the next test shows, so the 3 seen afterwards was filled in again, this time without any
    // tokens to parse.
    ASSERT_EQ(ResolveNameForCall(cls, arguments, found), constructor);
    EXPECT_EQ(arguments[0].value.i32, 3);
}

TEST_F(OverloadTest, ConstructorWithoutArgumentsSkipsThoseThatNeedThem) {
    ASSERT_EQ(ParseUnit("struct C { C(int); C(); }; struct N { int m; };"), ParseEnd);
    // The argument 1 would fit C(int), yet ResolveNameForCall picks the constructor that can run
    // without arguments and empties the list. LookupAndResolveCall, further down, does weigh it
    // and takes C(int).
    std::vector<ExprNode> arguments = Arguments({"1"});
    uint8_t found = 0;
    SymbolRecord* constructor = ResolveNameForCall(Child(GlobalSpace, "C"), arguments, found);
    ASSERT_NE(constructor, nullptr);
    EXPECT_TRUE(ParametersOf(*constructor)->empty());
    EXPECT_TRUE(arguments.empty());

    EXPECT_EQ(ResolveNameForCall(Child(GlobalSpace, "N"), arguments, found), nullptr);
    EXPECT_EQ(found, 0);
    SymbolRecord* chosen = nullptr;
    EXPECT_EQ(LookupAndResolveCall(Child(GlobalSpace, "N"), arguments, &chosen, &GlobalSpace), -1);
    arguments = Arguments({"1"});
    EXPECT_EQ(LookupAndResolveCall(Child(GlobalSpace, "C"), arguments, &chosen, &GlobalSpace), 0);
    EXPECT_EQ(ParametersOf(*chosen)->size(), 1u);
}

TEST_F(OverloadTest, DefaultOfTheWrongTypeIsReportedOnceWithTheParameterNumber) {
    // The unit parses although an S does not convert to int: the default is only examined when a
    // call needs it.
    ASSERT_EQ(ParseUnit("struct S {}; S s; void f(int a, int b = s);"), ParseEnd);
    std::vector<ExprNode> arguments = Arguments({"1"});
    // where the call is being read
    const SourcePosition call{1, 5, 7};
    CurrentTokenPosition = call;
    EXPECT_EQ(Choose("f", arguments), -1);
    ASSERT_EQ(Codes(), std::vector<int32_t>{153});
    // The text counts parameters from 1, so b, at index 1, is number 2.
    EXPECT_EQ(Delivery[0].lines, std::vector<std::string>{"第2个参数的默认实参类型与形参不匹配。"});
    EXPECT_EQ(Delivery[0].lineNumbers[0], call.line);
    EXPECT_EQ(Delivery[0].columns[0], call.column);
    // The compiled default stays and is taken as it is.
    arguments = Arguments({"1"});
    EXPECT_EQ(Choose("f", arguments), 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{153});
}

TEST_F(OverloadTest, DefaultThatFailsToParseIsReportedOnceThenFallsBack) {
    ASSERT_EQ(ParseUnit("void f(int a = else);"), ParseEnd);
    size_t before = Delivery.size();
    std::vector<ExprNode> arguments;
    EXPECT_EQ(Choose("f", arguments), -1);
    EXPECT_EQ(Delivery.size(), before + 1);
    // Emptied so that the second call needs the default once more. The parameter still counts as
    // having one after the failed parse, which keeps f viable.
    arguments.clear();
    EXPECT_EQ(Choose("f", arguments), 0);
    EXPECT_EQ(Delivery.size(), before + 1);
}

}  // namespace

namespace {

TEST_F(OverloadTest, AssignmentMemberIsChosenForOneArgument) {
    ASSERT_EQ(ParseUnit("struct C { int operator=(int); int operator=(double); }; struct N { int m; };"
                        " double d;"),
              ParseEnd);
    ExprNode argument = Argument("d");
    SymbolRecord* chosen = nullptr;
    ASSERT_EQ(LookupOperatorAndResolve(Child(GlobalSpace, "C"), argument, &chosen, &GlobalSpace), 0);
    EXPECT_EQ(expr::TypeText((*ParametersOf(*chosen))[0].type), "double");
    // chosen still points to C's operator from the call above; for a class that declares no
    // operator= it must come back null along with the -1.
    EXPECT_EQ(LookupOperatorAndResolve(Child(GlobalSpace, "N"), argument, &chosen, &GlobalSpace), -1);
    EXPECT_EQ(chosen, nullptr);
}

}  // namespace
