// #if and #elif lines evaluated by the expression parser, read through the
// preprocessor from fixture files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "host/number_value.h"
#include "core/compile_state.h"
#include "preprocessor/macros.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"

namespace {

struct Reported {
    int32_t code;
    int32_t line;
    int32_t column;
};
std::vector<Reported> Diagnostics;

// Copies only the first line and column of a report, the position the tests compare. It has no
// parameter for the fixture, so the list it fills is a global that SetUp has to empty before each
// test.
int32_t VOREL_CDECL Capture(int32_t code, const char*, const char* const*, const int32_t* lines,
                            const int32_t* columns) {
    Diagnostics.push_back({code, lines[0], columns[0]});
    return 0;
}

class ConditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Diagnostics.clear();
        ResetDiagnostics();
        MacroTable.clear();
        DiagnosticCallback = Capture;
        NumberValueCallback = HostNumberValue;
    }
    void TearDown() override {
        // The callbacks are global too: left set, they could still be called during a later test
        // that installs none of its own.
        ResetPreprocessor();
        MacroTable.clear();
        DiagnosticCallback = nullptr;
        NumberValueCallback = nullptr;
    }
    // The tokens of a fixture file as the parsers receive them.
    static std::vector<std::string> Read(const char* name) {
        std::vector<std::string> texts;
        std::string path = std::string(VOREL_FIXTURE_DIR) + "/expressions/" + name;
        // A gtest ASSERT returns from the function with no value, which does not compile where a
        // vector is returned, so EXPECT marks the test failed and reading goes on.
        EXPECT_TRUE(OpenMainSourceFile(path.c_str()));
        std::vector<Token> tokens;
        while (Token* t = NextParserToken(tokens)) texts.push_back(t->text);
        return texts;
    }
};

TEST_F(ConditionTest, ConditionsSelectTheirGroups) {
    EXPECT_EQ(Read("conditions.cpp"),
              (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "t6", "t7"}));
    ASSERT_EQ(Diagnostics.size(), 1u);  // sizeof(int): no types exist on an #if line
    EXPECT_EQ(Diagnostics[0].line, 38);
}

TEST_F(ConditionTest, UnfinishedAndLeftOverConditionsAreReported) {
    Read("unfinished.cpp");
    // Stops before the element reads below when the list is empty; reports after the first are
    // allowed.
    ASSERT_GE(Diagnostics.size(), 1u);
    EXPECT_EQ(Diagnostics[0].code, 259);  // at the "+"
    EXPECT_EQ(Diagnostics[0].line, 1);
    EXPECT_EQ(Diagnostics[0].column, 6);
}

}  // namespace
