// Macro definition and expansion: bodies, arguments, aliases, positions and
// the diagnostics of bad uses.
#include "preprocessor_fixture.h"

namespace {

using Texts_ = std::vector<std::string>;

class MacroTest : public PreprocessorTest {
protected:
    // The token texts of `source` after directives and expansion.
    std::vector<std::string> Expand(const std::string& source) {
        Open(source);
        return Texts(ReadAll());
    }
    static std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const CapturedDiagnostic& d : Captured()) codes.push_back(d.code);
        return codes;
    }
};

struct ExpansionCase {
    const char* source;
    Texts_ tokens;
};

TEST_F(MacroTest, ExpansionsOfDefinitions) {
    const ExpansionCase cases[] = {
        // Bodies are expanded when defined, the result never again.
        {"#define A 1 + 2\n#define B A * 3\nB", {"1", "+", "2", "*", "3"}},
        {"#define C D\n#define D 5\nC", {"D"}},
        {"#define E E + 1\nE", {"E", "+", "1"}},
        {"#define P Q\n#define Q P\nP Q", {"Q", "Q"}},
        {"#define F(x, y) x - y\nF((1, 2), [3, 4])",
         {"(", "1", ",", "2", ")", "-", "[", "3", ",", "4", "]"}},
        // "]" pops the "(" above its "[", so the first ")" ends the list.
        {"#define F(x) <x>\nF(a[(b]) c)", {"<", "a", "[", "(", "b", "]", ">", "c", ")"}},
        {"#define F(x) <x>\nF(])", {"<", "]", ">"}},
        {"#define F(x, y) x|y\nF(,)", {"|"}},
        {"#define F (x) x\nF", {"(", "x", ")", "x"}},
        {"#define F(x) x x\n#define G(y) [y]\nF(G(1))", {"[", "1", "]", "[", "1", "]"}},
        {"#define F(x) x\nF\n\n  (7) end", {"7", "end"}},
        {"#define EMPTY\na EMPTY b", {"a", "b"}},
        {"#define F(x, y) y x\n#define K F(1, \\\n 2)\nK", {"2", "1"}},
        {"#define F(x) (x)\n#define K F( \\\n 2)\nK", {"(", "2", ")"}},
        // A parameter list continued onto the next line: the body follows its ")".
        {"#define F(a, \\\n  b) a+b\n[F(1,2)]", {"[", "1", "+", "2", "]"}},
        // A use that expands to nothing but whose arguments continue the
        // directive line: the line goes on after its ")".
        {"#define F(x)\n#define G F(1 \\\n) tail\n[G]", {"[", "tail", "]"}},
        {"#define F(x)\n#if F(1 \\\n) 1\nyes\n#endif", {"yes"}},
        // An alias: the bare name of a function-like macro.
        {"#define F(x) x * x\n#define G F\nG(7)", {"7", "*", "7"}},
        {"#define F(x) x * x\n#define G F // note\n#define H G\nH(2)", {"2", "*", "2"}},
        // An alias whose macro has been removed is the plain name again.
        {"#define F(x) x\n#define G F\n#undef F\nG(7)", {"F", "(", "7", ")"}},
        {"#define F(x) x\n#ifdef F\n#undef F\n#endif\n#ifndef F\nF(1)\n#endif", {"F", "(", "1", ")"}},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.source);
        Captured().clear();
        ResetDiagnostics();
        EXPECT_EQ(Expand(c.source), c.tokens);
        EXPECT_TRUE(Captured().empty());
    }
}

TEST_F(MacroTest, ExpansionTokensStandJustPastTheUse) {
    Open("#define F(x) x + __LINE__\n\n  F(a\n    )b");
    std::vector<Token> tokens = ReadAll();
    ASSERT_EQ(Texts(tokens), (Texts_{"a", "+", "1", "b"}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tokens[i].file, 1);
        EXPECT_EQ(tokens[i].line, 4);
        EXPECT_EQ(tokens[i].column, 5);
        EXPECT_EQ(tokens[i].continued, 0);
    }
    EXPECT_EQ(tokens[3].column, 5);
}

TEST_F(MacroTest, DirectivesInsideAnArgumentListAreProcessed) {
    EXPECT_EQ(Expand("#define F(x, y) y x\nF(1,\n#ifdef F\n2\n#else\n3\n#endif\n)"),
              (Texts_{"2", "1"}));
    EXPECT_TRUE(Captured().empty());
}

TEST_F(MacroTest, UndefWhileTheArgumentsAreReadKeepsTheDefinition) {
    EXPECT_EQ(Expand("#define F(x) [x]\nF(1\n#undef F\n) F(2)"),
              (Texts_{"[", "1", "]", "F", "(", "2", ")"}));
    EXPECT_TRUE(Captured().empty());
    EXPECT_EQ(MacroTable.count("F"), 0u);
}

TEST_F(MacroTest, ParametersBecomeNumberedBodyTokens) {
    Open("#define F(a, b) b a c\n");
    ReadAll();
    ASSERT_EQ(MacroTable.count("F"), 1u);
    const MacroDef& def = MacroTable["F"];
    EXPECT_EQ(def.parameters, (Texts_{"a", "b"}));
    EXPECT_EQ(def.body, (Texts_{"`參數_1", "`參數_0", "c"}));
    EXPECT_EQ(def.line, 1);
}

TEST_F(MacroTest, ABareFunctionLikeNameAsTheWholeBodyIsAnAliasWithoutError) {
    Open("#define F(x) x\n#define G F\nafter");
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"after"}));
    EXPECT_TRUE(Captured().empty());
    EXPECT_EQ(MacroTable["G"].body, (Texts_{"`宏別名_F"}));
    EXPECT_EQ(Preprocessor.error.code, 0u);
}

// A function-like name without "(" inside a longer body is an error: the rest
// of the directive line never reaches the program text.
TEST_F(MacroTest, AFunctionLikeNameInsideALongerBodyIsAnError) {
    const char* sources[] = {"#define F(x) x\n#define G F + 1\nG", "#define F(x) x\n#define H(y) F y\nH(1)",
                             "#define F(x) x\n#define G 1 F\nG", "#define F(x) x\n#define G F(1\nG"};
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        Captured().clear();
        ResetDiagnostics();
        EXPECT_EQ(Expand(source), Texts_{});
        EXPECT_EQ(Codes(), (std::vector<int32_t>{252}));
        EXPECT_EQ(Preprocessor.error.firstText, "F");
    }
}

struct BadUseCase {
    const char* source;
    int32_t code;
    int32_t line;
    int32_t column;
    Texts_ before;  // tokens delivered before the error
};

TEST_F(MacroTest, BadUsesGetTheirDiagnostics) {
    const BadUseCase cases[] = {
        {"#define F(x, y) x\na F(1)", 251, 2, 5, {"a"}},
        {"#define F(x, y) x\nF(1, 2, 3)", 250, 2, 6, {}},
        {"#define F(x) x\nF((1), 2)", 250, 2, 5, {}},
        {"#define F(x, y) x\nF(1, \n\n", 248, 4, 0, {}},
        {"#define F(x) x\nF(((", 248, 2, 4, {}},
        {"#define F(x) x\nF;", 252, 2, 1, {}},
        {"#define F(x) x\nF", 252, 2, 1, {}},
        {"#define F(x) x\nF F(1)", 252, 2, 2, {}},
        {"#define F(x) x\n#if F\n#endif", 252, 2, 5, {}},
        {"#define F(x, y) x\n#if F(1,\n2)\n#endif", 252, 3, 0, {}},
        {"#define F(x) x\nF(\n#error in argument\n)", 238, 3, 1, {}},
        {"#define F(x) x\n#define G(y, z) y\nF(G(1))", 251, 3, 5, {}},  // the nested use
    };
    for (const BadUseCase& c : cases) {
        SCOPED_TRACE(c.source);
        Captured().clear();
        ResetDiagnostics();
        EXPECT_EQ(Expand(c.source), c.before);
        ASSERT_EQ(Captured().size(), 1u);
        EXPECT_EQ(Captured()[0].code, c.code);
        EXPECT_EQ(Captured()[0].line, c.line);
        EXPECT_EQ(Captured()[0].column, c.column);
    }
}

// Deeply nested macro uses in arguments end with the nesting diagnostic
// instead of exhausting the stack; a moderate depth expands.
TEST_F(MacroTest, NestingOfArgumentsIsBounded) {
    auto nested = [](int depth) {
        std::string s = "#define F(x) x\n";
        for (int i = 0; i < depth; ++i) s += "F(";
        s += "1";
        for (int i = 0; i < depth; ++i) s += ")";
        return s + " end";
    };
    EXPECT_EQ(Expand(nested(100)), (Texts_{"1", "end"}));
    EXPECT_TRUE(Captured().empty());

    ResetDiagnostics();
    EXPECT_EQ(Expand(nested(5000)), Texts_{});
    EXPECT_EQ(Codes(), (std::vector<int32_t>{268}));
}

}  // namespace
