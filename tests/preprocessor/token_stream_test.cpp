// Push-back, replay, the furthest-error rule and the recovery skips.
#include "preprocessor_fixture.h"

namespace {

using Texts_ = std::vector<std::string>;

TEST_F(PreprocessorTest, GivenBackTokensComeOutAgainExactly) {
    Open("a b\r\n  c d");
    std::vector<Token> consumed;
    ASSERT_NE(NextParserToken(consumed), nullptr);
    size_t mark = consumed.size();
    for (int i = 0; i < 2; ++i) ASSERT_NE(NextParserToken(consumed), nullptr);
    std::vector<Token> firstRead(consumed.begin() + 1, consumed.end());
    EXPECT_EQ(GiveBackTokensSince(consumed, mark), 2);
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(GiveBackTokensSince(consumed, 1), 0);

    std::vector<Token> again = ReadAll();
    ASSERT_EQ(again.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again[i].text, firstRead[i].text);
        EXPECT_EQ(again[i].line, firstRead[i].line);
        EXPECT_EQ(again[i].column, firstRead[i].column);
    }
    EXPECT_EQ(again[1].line, 2);
    EXPECT_EQ(again[1].column, 2);
    EXPECT_EQ(again[2].text, "d");
}

std::vector<Token> MakeTokens(const Texts_& texts, int32_t line) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < texts.size(); ++i) {
        tokens.push_back(MakeToken(texts[i], 1, line, static_cast<int32_t>(i)));
    }
    return tokens;
}

TEST_F(PreprocessorTest, NestedReplaysRestoreTheStreamExactly) {
    Open("a b c");
    std::vector<Token> consumed;
    ASSERT_NE(NextParserToken(consumed), nullptr);  // a
    ASSERT_NE(NextParserToken(consumed), nullptr);  // b
    GiveBackTokensSince(consumed, 1);               // b waits on the source's push-back

    std::vector<Token> outer = MakeTokens({"x", "y", "z"}, 50);
    SavedTokenReplay outerSaved = BeginTokenReplay(outer);
    EXPECT_EQ(NextText(), "x");
    std::vector<Token> inReplay;
    ASSERT_NE(NextParserToken(inReplay), nullptr);  // y
    EXPECT_EQ(inReplay[0].line, 50);
    GiveBackTokensSince(inReplay, 0);               // y goes to the replay's push-back
    EXPECT_EQ(Preprocessor.replayPushBack.size(), 1u);

    std::vector<Token> inner = MakeTokens({"p"}, 60);
    SavedTokenReplay innerSaved = BeginTokenReplay(inner);
    EXPECT_EQ(NextText(), "p");
    EXPECT_EQ(NextText(), "<end>");  // end of the vector, though a file is open
    EndTokenReplay(innerSaved);

    EXPECT_EQ(NextText(), "y");
    EXPECT_EQ(NextText(), "z");
    EXPECT_EQ(NextText(), "<end>");
    EndTokenReplay(outerSaved);

    EXPECT_EQ(Texts(ReadAll()), (Texts_{"b", "c"}));
    EXPECT_FALSE(ReportingStopped);
    EXPECT_TRUE(Captured().empty());
}

TEST_F(PreprocessorTest, ReplayFromAnIndexWithPendingTokens) {
    std::vector<Token> saved = MakeTokens({"a", "b", "c"}, 1);
    std::vector<Token> pending = MakeTokens({"q"}, 2);
    SetTokenReplay(&saved, 2, &pending);
    EXPECT_EQ(NextText(), "q");
    EXPECT_EQ(NextText(), "c");
    EXPECT_EQ(NextText(), "<end>");
    SetTokenReplay(nullptr, 0, &pending);
    EXPECT_TRUE(Preprocessor.replayPushBack.empty());
}

// An alternative that reads `count` tokens and then finds it is not its construct.
ParseOutcome FailAfter(std::vector<Token>& consumed, int count, uint32_t code, ErrorRecord& error) {
    size_t mark = consumed.size();
    for (int i = 0; i < count; ++i) {
        const Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        SetErrorAt(error, code, t->file, static_cast<uint32_t>(t->line),
                   static_cast<uint32_t>(t->column));
    }
    return GiveBackTokensSince(consumed, mark);
}

TEST_F(PreprocessorTest, FurthestErrorNeedsStrictlyMoreTokens) {
    Open("int a b c ;");
    std::vector<Token> consumed;
    const struct {
        int count;
        uint32_t code;
    } alternatives[] = {{2, 10}, {3, 20}, {1, 30}, {3, 40}};
    ParseOutcome furthest = 0;
    ErrorRecord kept;
    for (const auto& alt : alternatives) {
        ErrorRecord error;
        ParseOutcome r = FailAfter(consumed, alt.count, alt.code, error);
        EXPECT_EQ(r, alt.count);
        EXPECT_TRUE(consumed.empty());
        KeepFurthestError(r, error, furthest, kept);
    }
    EXPECT_EQ(furthest, 3);
    EXPECT_EQ(kept.code, 20u);
    EXPECT_EQ(kept.column, 6u);  // at the third token, b
    EXPECT_EQ(NextText(), "int");
}

struct SkipCase {
    const char* source;
    ParseOutcome result;
    const char* next;  // the token read after the skip
};

TEST_F(PreprocessorTest, SkipToRecoveryPoint) {
    const SkipCase cases[] = {
        {"a ( ; ) ; z", ParseParsed, "z"},
        {"x { y ; } z", ParseParsed, "z"},
        {"x } z", ParseParsed, "}"},
        {"a [ ; ] { ( } b ; c", ParseParsed, "b"},
        {"a b", ParseEnd, "<end>"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.source);
        Open(c.source);
        EXPECT_EQ(SkipToRecoveryPoint(), c.result);
        EXPECT_EQ(NextText(), c.next);
    }
}

TEST_F(PreprocessorTest, SkipToParameterListEnd) {
    const SkipCase cases[] = {
        {"int a ) ;", ParseParsed, ";"},
        {"int a ;", ParseWrong, ";"},
        {"f ( x ) ) y", ParseParsed, "y"},
        {"a } b", ParseWrong, "}"},
        {"{ a ) } b", ParseWrong, "b"},
        {"int a", ParseEnd, "<end>"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.source);
        Open(c.source);
        EXPECT_EQ(SkipToParameterListEnd(), c.result);
        EXPECT_EQ(NextText(), c.next);
    }
}

TEST_F(PreprocessorTest, PreprocessingErrorEndsTheInputOnce) {
    Open("a \"open\nb c");
    std::vector<Token> consumed;
    ASSERT_NE(NextParserToken(consumed), nullptr);
    EXPECT_EQ(NextParserToken(consumed), nullptr);
    EXPECT_EQ(NextParserToken(consumed), nullptr);  // b is never delivered
    EXPECT_EQ(SkipToRecoveryPoint(), ParseEnd);
    EXPECT_EQ(consumed.size(), 1u);
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].code, 234);
    EXPECT_EQ(Captured()[0].line, 1);
    EXPECT_EQ(Captured()[0].column, 2);
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_EQ(CurrentTokenPosition.column, 0);  // still at a
}

// A parser's lookahead holds its reports until it knows its result is kept; a
// preprocessing error ends the input whatever the lookahead decides, so it
// reaches the host at once and is never held (or lost once reporting stops).
TEST_F(PreprocessorTest, PreprocessingErrorInsideALookaheadIsDeliveredAtOnce) {
    Open("( 1 + \"open\n");
    DiagnosticHold hold;
    std::vector<Token> consumed;
    while (NextParserToken(consumed)) {
    }
    EXPECT_EQ(consumed.size(), 3u);
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].code, 234);
    EXPECT_EQ(Captured()[0].column, 6);
    EXPECT_TRUE(hold.held.empty());
    EXPECT_EQ(ErrorCount, 1);
}

}  // namespace

namespace {

TEST_F(PreprocessorTest, FileEndingInsideAnOpenGroupIsMissingEndif) {
    Open("a\nbc");
    Preprocessor.conditionalStacks.back().push_back(1);  // as an #if group left open
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"a", "bc"}));
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].code, 255);
    EXPECT_EQ(Captured()[0].line, 2);
    EXPECT_EQ(Captured()[0].column, 2);
    EXPECT_EQ(Preprocessor.includeStack.size(), 1u);  // the file stays open
}

}  // namespace
