// Statements nested far beyond what the stack allows end with one diagnostic
// 268, not a stack overflow.
#include "statements/statement_fixture.h"

namespace {

std::string Repeated(const char* text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// Repetitions per form, not tokens: the last source opens an if, a block and a while in each one.
constexpr int Depth = 100000;

class NestingTest : public StatementTest {};

TEST_F(NestingTest, DeepFormsEndWithOneNestingDiagnostic) {
    const std::string sources[] = {
        "{" + Repeated("{", Depth) + Repeated("}", Depth) + "}",
        "{" + Repeated("if (a) ", Depth) + "; }",
        "{" + Repeated("while (a) ", Depth) + "; }",
        "{" + Repeated("do ", Depth) + ";" + Repeated(" while (a);", Depth) + " }",
        "{" + Repeated("for (;;) ", Depth) + "; }",
        "{" + Repeated("switch (a) {", Depth) + Repeated("}", Depth) + " }",
        "{" + Repeated("if (a) { while (a) ", Depth) + ";" + Repeated("}", Depth) + " }",
    };
    for (const std::string& source : sources) {
        // The sources run to hundreds of thousands of characters, so the trace shows only the
        // start, enough to tell the forms apart.
        SCOPED_TRACE(source.substr(0, 24));
        // Measures nesting from this point of the stack; TearDown restores the saved base.
        ArmNestingGuard();
        // Ordinary refused statements recover and give ParseParsed; this one ends the body.
        EXPECT_EQ(ParseBody(source), ParseEnd);
        EXPECT_EQ(Codes(), std::vector<int32_t>{kNestingTooDeep});
    }
}

}  // namespace
