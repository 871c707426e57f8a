// Class-template instances made from template records built as the template
// declaration stores them: parameters as children, saved body tokens and saved
// default-argument tokens.
#include <gtest/gtest.h>

#include "class_fixture.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/templates.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_parser.h"

namespace {

// Builds class-template records by hand in GlobalSpace, hands InstantiateTemplate an argument list
// and checks the record it returns or the error it fills in. An instance starts as a named record
// with state 0; EnsureClassInstantiated later reads the saved body and lays out the members, so
// layout checks have to follow that call. The argument vector is both input and output, since
// missing arguments are appended from the saved defaults.
class TemplateInstanceTest : public ClassParserTest {
protected:
    // template<class T, int N = default> class <name> <body>
    SymbolRecord& ClassTemplate(const char* name, const std::string& body,
                                const std::string& defaultN = "") {
        // Callers keep the returned reference while instances are added to GlobalSpace, so adding
        // children must not move existing records.
        SymbolRecord& t = AppendChildRecord(GlobalSpace, SymClassTemplate, name);
        EnterChildName(GlobalSpace, t);
        t.state = 1;
        t.definitionFile = 1;
        t.definitionLine = 7;
        AppendChildRecord(t, SymTemplateTypeParam, "T");
        SymbolRecord& n = AppendChildRecord(t, SymTemplateValueParam, "N");
        n.type = MakeFundamentalType(KindInt);
        // The saved default keeps the closing > that ends it, so "4" is stored as 4 >. With no
        // default the token list stays empty, and leaving N out is refused as too few arguments.
        if (!defaultN.empty()) n.secondSavedTokens = LexText(defaultN + " >");
        RebuildChildNameMap(t, false);
        t.savedTokens = LexText(body);
        return t;
    }
    static ExprNode TypeArgument(uint32_t kind) {
        ExprNode node;
        node.kind = NodeTypeArgument;
        node.type = MakeFundamentalType(kind);
        return node;
    }
    // The expression `text` parsed at global scope.
    ExprNode Value(const std::string& text) {
        Feed(text);
        ExprNode node;
        EXPECT_EQ(ParseExpression(&GlobalSpace, error, node, 0, 0, 0, consumed, 0, nullptr), 0);
        StopFeeding();
        return node;
    }
};

TEST_F(TemplateInstanceTest, ClassInstancesAreNamedReusedAndLaidOutWhenNeededComplete) {
    SymbolRecord& vec = ClassTemplate("Vec", "class Vec { T first ; T rest [ N ] ; }", "4");
    std::vector<ExprNode> arguments{TypeArgument(KindChar), Value("3")};
    SymbolRecord* three = InstantiateTemplate(&vec, error, arguments, &GlobalSpace);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(PrintedName(*three), "Vec<char,0x00000003>");
    EXPECT_EQ(three->kind, SymClass);
    EXPECT_EQ(three->state, 0u);  // members wait until the class is needed complete
    EXPECT_EQ(three->sectionWord.record, &vec);
    EXPECT_TRUE(three->nameMap.count("T"));
    EXPECT_EQ(Child(GlobalSpace, three->name.c_str()), three);

    // The default fills in N; writing it out names the same instance.
    std::vector<ExprNode> defaulted{TypeArgument(KindInt)};
    SymbolRecord* four = InstantiateTemplate(&vec, error, defaulted, &GlobalSpace);
    ASSERT_NE(four, nullptr);
    // The default was appended to the caller's vector: one argument went in, two came out.
    EXPECT_EQ(defaulted.size(), 2u);
    std::vector<ExprNode> written{TypeArgument(KindInt), Value("4")};
    EXPECT_EQ(InstantiateTemplate(&vec, error, written, &GlobalSpace), four);
    std::vector<ExprNode> again{TypeArgument(KindChar), Value("3")};
    EXPECT_EQ(InstantiateTemplate(&vec, error, again, &GlobalSpace), three);
    EXPECT_EQ(vec.recordList.size(), 2u);

    // False goes with success here: nothing is delivered and both layouts are in place afterwards.
    EXPECT_FALSE(EnsureClassInstantiated(three));
    EXPECT_FALSE(EnsureClassInstantiated(four));
    EXPECT_TRUE(Delivery.empty());
    // For a class, address holds its size; for a member, its offset. Vec<char,3> has first at 0
    // and rest at 1, so 1 + 3 = 4 bytes; Vec<int,4> has rest at 4 and 4 + 4 * 4 = 20 bytes.
    EXPECT_EQ(three->address, 4);
    EXPECT_EQ(Child(*three, "rest")->address, 1);
    EXPECT_EQ(four->address, 20);
    EXPECT_EQ(Child(*four, "rest")->address, 4);
    EXPECT_EQ(SizeOfType(Child(*four, "rest")->type, false), 16u);
}

TEST_F(TemplateInstanceTest, RefusedArgumentListsLeaveNoRecord) {
    struct Case {
        const char* arguments;  // t: a type, v: the value 2, x: a variable, +: one more
        uint32_t code;
        // Counts from 1: the argument at fault, the first one missing (t gives 2) or the first one
        // too many (tvt gives 3).
        uint32_t number;
    } cases[] = {
        {"vv", kTemplateArgumentMismatch, 1},
        {"tt", kTemplateArgumentMismatch, 2},
        {"tx", kTemplateArgumentNotConstant, 2},
        {"t", kTooFewTemplateArguments, 2},
        {"tvt", kTooManyTemplateArguments, 3},
    };
    SymbolRecord& x = AppendChildRecord(GlobalSpace, SymVariable, "x");
    // x has the type N asks for but no constant value, so it is refused as not constant and not as
    // a mismatch.
    x.type = MakeFundamentalType(KindInt);
    EnterChildName(GlobalSpace, x);
    SymbolRecord& pair = ClassTemplate("Pair", "class Pair { T a ; }");
    size_t children = GlobalSpace.children.size();
    for (const Case& c : cases) {
        std::vector<ExprNode> arguments;
        for (const char* a = c.arguments; *a; ++a)
            arguments.push_back(*a == 't' ? TypeArgument(KindInt) : Value(*a == 'v' ? "2" : "x"));
        // Reset after the arguments are parsed, because Value passes the same error record to the
        // parser. File 3 is a marker: finding -1 below shows that InstantiateTemplate set the
        // field.
        error = ErrorRecord();
        error.file = 3;
        EXPECT_EQ(InstantiateTemplate(&pair, error, arguments, &GlobalSpace), nullptr) << c.arguments;
        EXPECT_EQ(error.code, c.code) << c.arguments;
        EXPECT_EQ(error.number, c.number) << c.arguments;
        EXPECT_EQ(error.file, -1) << c.arguments;
        EXPECT_EQ(error.firstText, "Pair") << c.arguments;
        EXPECT_EQ(error.relatedSymbol, &pair) << c.arguments;
        EXPECT_EQ(GlobalSpace.children.size(), children) << c.arguments;
    }
    EXPECT_TRUE(pair.recordList.empty());
}

TEST_F(TemplateInstanceTest, DefaultSeesEarlierParametersAndMustUseAllItsTokens) {
    // N's default names T, so T must be bound before the default is evaluated: sizeof(double) * 2
    // = 16, printed as 0x00000010.
    SymbolRecord& t = ClassTemplate("Buf", "class Buf { char b [ N ] ; }", "sizeof ( T ) * 2");
    std::vector<ExprNode> arguments{TypeArgument(KindDouble)};
    SymbolRecord* buf = InstantiateTemplate(&t, error, arguments, &GlobalSpace);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(PrintedName(*buf), "Buf<double,0x00000010>");
    EXPECT_FALSE(EnsureClassInstantiated(buf));
    EXPECT_EQ(buf->address, 16);

    // A type parameter's default: template<class T, class U = T*>.
    SymbolRecord& ptr = AppendChildRecord(GlobalSpace, SymClassTemplate, "Ptr");
    EnterChildName(GlobalSpace, ptr);
    ptr.state = 1;
    AppendChildRecord(ptr, SymTemplateTypeParam, "T");
    AppendChildRecord(ptr, SymTemplateTypeParam, "U").secondSavedTokens = LexText("T * >");
    RebuildChildNameMap(ptr, false);
    ptr.savedTokens = LexText("class Ptr { U p ; T t ; }");
    std::vector<ExprNode> onlyT{TypeArgument(KindShort)};
    SymbolRecord* shortPtr = InstantiateTemplate(&ptr, error, onlyT, &GlobalSpace);
    ASSERT_NE(shortPtr, nullptr);
    ASSERT_EQ(onlyT.size(), 2u);
    EXPECT_EQ(PrintedName(*shortPtr), "Ptr<short,short *>");
    EXPECT_EQ(onlyT[1].kind, NodeTypeArgument);
    EXPECT_FALSE(EnsureClassInstantiated(shortPtr));
    // A 4-byte pointer at 0 and a short at 4 end at 6, rounded up to 8 for the pointer's
    // alignment.
    EXPECT_EQ(shortPtr->address, 8);
    EXPECT_EQ(Child(*shortPtr, "t")->address, 4);
    EXPECT_EQ(SizeOfType(Child(*shortPtr, "t")->type, false), 2u);

    // Stored as 1 2 >. The expression ends after 1, so the check for > meets 2, and the leftover
    // token makes the instantiation fail.
    SymbolRecord& bad = ClassTemplate("Bad", "class Bad { }", "1 2");
    std::vector<ExprNode> one{TypeArgument(KindInt)};
    EXPECT_EQ(InstantiateTemplate(&bad, error, one, &GlobalSpace), nullptr);
    EXPECT_EQ(error.code, uint32_t(kExpectedOtherToken));
    EXPECT_EQ(error.firstText, "2");
    EXPECT_EQ(error.secondText, ">");
}

TEST_F(TemplateInstanceTest, BodyIsCheckedOnlyWhenTheInstanceIsNeededComplete) {
    SymbolRecord& t = ClassTemplate("Lazy", "class Lazy { T a ; undeclared b ; }");
    std::vector<ExprNode> arguments{TypeArgument(KindInt), Value("1")};
    SymbolRecord* lazy = InstantiateTemplate(&t, error, arguments, &GlobalSpace);
    ASSERT_NE(lazy, nullptr);
    EXPECT_TRUE(Delivery.empty());
    // The unknown type in the body is reported now. Member a, declared before it, stays in the
    // class, and the parameter stack must be unwound on this path too.
    EnsureClassInstantiated(lazy);
    EXPECT_EQ(Delivery.size(), 1u);
    EXPECT_NE(Child(*lazy, "a"), nullptr);
    EXPECT_TRUE(TemplateParameterStack.empty());
}

TEST_F(TemplateInstanceTest, TooDeepNestingReportsOnceAndStopsReporting) {
    SymbolRecord& t = ClassTemplate("Deep", "class Deep { }");
    std::vector<ExprNode> arguments{TypeArgument(KindInt), Value("1")};
    Preprocessor.fileNames = {"unit.cpp"};
    char here = 0;
    // Puts the base two limits above this frame's stack position, so the guard sees too much stack
    // in use without real recursion. The arguments are parsed earlier, so the guard cannot stop
    // that parse.
    NestingGuardBase = reinterpret_cast<uintptr_t>(&here) + 2 * NestingStackLimit;
    size_t children = GlobalSpace.children.size();
    EXPECT_EQ(InstantiateTemplate(&t, error, arguments, &GlobalSpace), nullptr);
    EXPECT_EQ(InstantiateTemplate(&t, error, arguments, &GlobalSpace), nullptr);
    EXPECT_EQ(Codes(), std::vector<int32_t>{kNestingTooDeep});
    ASSERT_FALSE(Delivery.empty());
    EXPECT_EQ(Delivery[0].lineNumbers[0], 7);
    EXPECT_EQ(DiagnosticReports.ReportingStopped, 1u);
    EXPECT_EQ(GlobalSpace.children.size(), children);

    // The compile is ending: nothing more is instantiated or parsed.
    NestingGuardBase = 0;
    // ReportingStopped is still set from the overflow, so the call fails again although the base
    // has changed, and no second report is delivered.
    EXPECT_EQ(InstantiateTemplate(&t, error, arguments, &GlobalSpace), nullptr);
    EXPECT_EQ(error.code, uint32_t(kNestingTooDeep));
    EXPECT_EQ(Delivery.size(), 1u);
    EXPECT_TRUE(t.recordList.empty());
}

}  // namespace
