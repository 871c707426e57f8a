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

// Tokens "x0" to "x<count-1>", one per line, and their texts.
std::string NumberedSource(int count, Texts_& texts) {
    std::string source;
    for (int i = 0; i < count; ++i) {
        texts.push_back("x" + std::to_string(i));
        source += texts.back() + "\n";
    }
    return source;
}

TEST_F(PreprocessorTest, LongGiveBacksComeOutAgainInOrder) {
    // Give-backs of every size around the number of delivered tokens kept held,
    // made after reading far past it.
    const struct {
        size_t read;
        size_t givenBack;
    } cases[] = {{1, 1},        {4096, 4096}, {4097, 4097}, {8192, 4097}, {8193, 4097},
                 {8193, 4098},  {8193, 8193}, {12000, 7000}, {20000, 20000}, {20000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.read) + " read, " + std::to_string(c.givenBack) + " back");
        Texts_ all;
        Open(NumberedSource(20000, all));
        std::vector<Token> consumed;
        for (size_t i = 0; i < c.read; ++i) ASSERT_NE(NextParserToken(consumed), nullptr);
        size_t mark = c.read - c.givenBack;
        EXPECT_EQ(GiveBackTokensSince(consumed, mark), static_cast<ParseOutcome>(c.givenBack));
        std::vector<Token> rest = ReadAll();
        ASSERT_EQ(rest.size(), all.size() - mark);
        EXPECT_EQ(Texts(rest), Texts_(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()));
        EXPECT_EQ(rest.front().line, static_cast<int32_t>(mark) + 1);
    }
}

TEST_F(PreprocessorTest, GivingBackEverythingReadsFromTheFirstTokenAgain) {
    Open("p q\nr");
    std::vector<Token> consumed = ReadAll();  // the file is closed at its end
    ASSERT_EQ(consumed.size(), 3u);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(GiveBackTokensSince(consumed, 0), 3);
        EXPECT_TRUE(consumed.empty());
        consumed = ReadAll();
        EXPECT_EQ(Texts(consumed), (Texts_{"p", "q", "r"}));
        EXPECT_EQ(consumed[2].line, 2);
    }
    EXPECT_EQ(NextText(), "<end>");
}

TEST_F(PreprocessorTest, NestedProbesGiveBackToTheirOwnMarks) {
    Open("a b c d e f");
    std::vector<Token> consumed;
    ASSERT_NE(NextParserToken(consumed), nullptr);  // a
    size_t outer = consumed.size();
    for (int probe = 0; probe < 3; ++probe) {
        ASSERT_NE(NextParserToken(consumed), nullptr);  // b
        size_t inner = consumed.size();
        for (int i = 0; i < 3; ++i) ASSERT_NE(NextParserToken(consumed), nullptr);  // c d e
        EXPECT_EQ(GiveBackTokensSince(consumed, inner), 3);
        ASSERT_NE(NextParserToken(consumed), nullptr);
        EXPECT_EQ(consumed.back().text, "c");
        EXPECT_EQ(GiveBackTokensSince(consumed, outer), 2);
    }
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"b", "c", "d", "e", "f"}));
}

TEST_F(PreprocessorTest, ChangedTokensGivenBackComeOutAsChanged) {
    // A token changed after it was read is given back as it is now; a token
    // given back after it comes out before it, even when that one is the
    // token delivered last.
    Open("a >> c");
    std::vector<Token> consumed;
    ASSERT_NE(NextParserToken(consumed), nullptr);  // a
    Token* shift = NextParserToken(consumed);
    ASSERT_NE(shift, nullptr);
    Token delivered = *shift;
    SetTokenText(*shift, ">");
    EXPECT_EQ(GiveBackTokensSince(consumed, 1), 1);
    UnreadTokens(1, &delivered);
    std::vector<Token> again = ReadAll();
    EXPECT_EQ(Texts(again), (Texts_{">>", ">", "c"}));
    EXPECT_EQ(again[1].kind, PunctGreater);
    EXPECT_EQ(again[1].column, 2);
}

std::vector<Token> MakeTokens(const Texts_& texts, int32_t line) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < texts.size(); ++i) {
        tokens.push_back(MakeToken(texts[i], 1, line, static_cast<int32_t>(i)));
    }
    return tokens;
}

// Peeks, checks the token and that the position moved to it, then reads it.
void ExpectPeekThenRead(const std::string& text) {
    const Token* peeked = PeekParserToken();
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked->text, text);
    const int32_t line = peeked->line, column = peeked->column;
    EXPECT_EQ(CurrentTokenPosition.line, line);
    EXPECT_EQ(CurrentTokenPosition.column, column);
    EXPECT_EQ(PeekParserToken(), peeked);  // still the next token
    Token read;
    ASSERT_TRUE(ReadTokenInto(read));
    EXPECT_EQ(read.text, text);
    EXPECT_EQ(read.line, line);
    EXPECT_EQ(read.column, column);
}

TEST_F(PreprocessorTest, PeekingLeavesEveryKindOfNextTokenUnread) {
    Open("#define M x y\nM w v");
    ExpectPeekThenRead("x");  // the first token of an expansion, the rest given back
    ExpectPeekThenRead("y");
    std::vector<Token> consumed;
    ASSERT_NE(NextParserToken(consumed), nullptr);  // w
    GiveBackTokensSince(consumed, 0);               // given back by the held index
    Token other = MakeToken("u", 1, 2, 9);
    UnreadTokens(1, &other);                        // a token never delivered, before it
    ExpectPeekThenRead("u");
    ExpectPeekThenRead("w");
    ExpectPeekThenRead("v");                        // lexed by the peek
    EXPECT_EQ(PeekParserToken(), nullptr);
    EXPECT_EQ(NextText(), "<end>");
}

TEST_F(PreprocessorTest, PeekingWhileReplaying) {
    Open("s");
    std::vector<Token> saved = MakeTokens({"a", "b"}, 7);
    saved[1].kind = TokenUnset;  // classified when it is delivered
    SavedTokenReplay outer = BeginTokenReplay(saved);
    ExpectPeekThenRead("a");
    const Token* b = PeekParserToken();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, TokenIdentifier);
    ExpectPeekThenRead("b");
    EXPECT_EQ(PeekParserToken(), nullptr);  // the end of the vector, not the file
    EndTokenReplay(outer);
    ExpectPeekThenRead("s");
}

TEST_F(PreprocessorTest, PeekingAtAPreprocessingErrorReportsItOnce) {
    Open("a \"open\nb");
    ExpectPeekThenRead("a");
    EXPECT_EQ(PeekParserToken(), nullptr);
    EXPECT_EQ(PeekParserToken(), nullptr);
    EXPECT_EQ(NextText(), "<end>");
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].code, 234);
    EXPECT_TRUE(DiagnosticReports.ReportingStopped);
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
    EXPECT_FALSE(DiagnosticReports.ReportingStopped);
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
    EXPECT_EQ(DiagnosticReports.ErrorCount, 1);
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
    EXPECT_EQ(DiagnosticReports.ErrorCount, 1);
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
