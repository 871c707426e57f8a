// Malformed expressions: the diagnostic, where it stands and the outcome.
#include <gtest/gtest.h>

#include <cstring>

#include "expressions/parser_fixture.h"

namespace {

struct ErrorCase {
    const char* source;
    ParseOutcome outcome;  // 1: any positive count
    uint32_t code;
    uint32_t column;
    const char* second;    // expected second text, or null
};

TEST_F(ExpressionTest, MalformedExpressionsGetTheirCodesAtTheirTokens) {
    const ErrorCase cases[] = {
        {"/a", 1, 85, 0, nullptr},
        {"== a", 1, 85, 0, nullptr},
        {", a", 1, 85, 0, nullptr},
        {"a sizeof b", 1, 101, 2, nullptr},
        {"a ~ b", 1, 101, 2, nullptr},
        {"a (int) b", 1, 152, 2, nullptr},
        {"(a + b ;", 1, 5, 7, ")"},
        {"a ? b ; c", 1, 5, 6, ":"},
        {"sizeof(void)", 1, 88, 0, nullptr},
        {"1 = b", 1, 97, 2, nullptr},          // an assignment to a value
        {"dynamic_cast<int>(a)", ParseWrong, 227, 0, "<"},
        {"static_cast int", ParseWrong, 5, 12, "<"},
        {"static_cast<int>a", ParseWrong, 5, 16, "("},
        {"static_cast<int[3]>(a)", ParseWrong, 90, 18, nullptr},
        {"1uu", 1, 125, 0, nullptr},
        {"4294967296", 1, 125, 0, nullptr},    // the host refuses 33 bits
        {"08", 1, 125, 0, nullptr},
        {"a + `x", 1, 1, 4, nullptr},
        {"a + ;", 1, 1, 4, nullptr},
        {"nobody", 1, 11, 0, nullptr},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        ParseOutcome r = Parse(c.source);
        if (c.outcome == 1) {
            EXPECT_GT(r, 0);
        } else {
            EXPECT_EQ(r, c.outcome);
        }
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, c.column);
        if (c.second) {
            EXPECT_EQ(error.secondText, c.second);
        }
        if (r > 0) {
            EXPECT_EQ(consumed.size(), 0u);  // everything given back
        }
    }
}

TEST_F(ExpressionTest, APositiveCountIsTheTokensReadThroughTheOffendingOne) {
    EXPECT_EQ(Parse("a + b ~ c"), 4);  // a + b ~
    EXPECT_EQ(NextText(), "a");        // given back in order
}

TEST_F(ExpressionTest, RunningOutInsideAConstructIsTheEnd) {
    EXPECT_EQ(Parse("a +"), ParseEnd);
    EXPECT_EQ(Parse("(a"), ParseEnd);
    EXPECT_EQ(Parse(""), ParseEnd);
}

// Every "(" of these groups fails to start an operand, and each operand that
// ends before one meets it again; a failed lookahead is not parsed twice. A
// few dozen groups fail at the first group's inner "(" as one group does;
// thousands end in the one nesting diagnostic.
TEST_F(ExpressionTest, GroupsWhoseParenthesesFailAreParsedOnce) {
    const char* groups[] = {"(!a(", "(-a(", "(&a(", "sizeof(!a(", "((int)a("};
    for (const char* group : groups) {
        for (int count : {1, 30, 10000}) {
            SCOPED_TRACE(std::string(group) + " x" + std::to_string(count));
            std::string source;
            for (int i = 0; i < count; ++i) source += group;
            source += ";";
            ResetDiagnostics();
            char base = 0;
            NestingGuardBase = reinterpret_cast<uintptr_t>(&base);
            ParseOutcome r = Parse(source);
            NestingGuardBase = 0;
            if (count == 10000) {
                EXPECT_EQ(r, ParseEnd);
                EXPECT_EQ(DiagnosticReports.ErrorCount, 1);
                EXPECT_EQ(DiagnosticReports.ReportingStopped, 1);
            } else {
                EXPECT_GT(r, 0);
                EXPECT_EQ(error.code, 5u);
                EXPECT_EQ(error.column, std::strlen(group) - 1);  // the group's inner "("
                EXPECT_EQ(error.secondText, ")");
                EXPECT_EQ(consumed.size(), 0u);
                EXPECT_EQ(DiagnosticReports.ErrorCount, 0);
            }
            ResetDiagnostics();
        }
    }
}

TEST_F(ExpressionTest, WithoutAScopeNamesAndCastsAreNotOperands) {
    EXPECT_GT(Parse("(int)1", nullptr), 0);
    EXPECT_EQ(error.code, 3u);  // "int" is no identifier, and no type exists here
    EXPECT_EQ(error.column, 1u);
    ASSERT_EQ(Parse("(1 + 2) * 3", nullptr), ParseParsed);
    EXPECT_EQ(Tree(result), "9");
}

}  // namespace
