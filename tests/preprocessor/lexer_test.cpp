// The lexer through the token source: texts, positions, flags and bad input.
#include <cstring>

#include "preprocessor/lexer.h"
#include "preprocessor_fixture.h"

namespace {

// Lines count from 1 and columns from 0 in bytes. The flag is set for a token that follows a
// backslash line break directly.
struct ExpectedToken {
    const char* text;
    int32_t line;
    int32_t column;
    bool continued;
};

// The tokens, all of the main file, match the table in text, position and flag.
template <size_t N>
void ExpectMainFileTokens(const std::vector<Token>& tokens, const ExpectedToken (&expected)[N]) {
    std::string texts;
    // Joined only to be printed when the counts differ, since a bare count would not show which
    // token is extra or lost.
    for (const Token& t : tokens) texts += t.text + " ";
    ASSERT_EQ(tokens.size(), N) << texts;
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].text, expected[i].text);
        EXPECT_EQ(tokens[i].file, 1);
        EXPECT_EQ(tokens[i].line, expected[i].line);
        EXPECT_EQ(tokens[i].column, expected[i].column);
        EXPECT_EQ(tokens[i].continued != 0, expected[i].continued);
    }
}

TEST_F(PreprocessorTest, GbkSourceWithMixedLineEndings) {
    ASSERT_TRUE(OpenMainSourceFile(VOREL_FIXTURE_DIR "/preprocessor/gbk_mixed_endings.cpp"));
    const ExpectedToken expected[] = {
        {"int", 1, 0, false}, {"变量", 1, 4, false}, {"=", 1, 9, false}, {"1", 1, 11, false},
        {";", 1, 12, false},
        {"char", 2, 0, false}, {"*", 2, 4, false}, {"s", 2, 6, false}, {"=", 2, 8, false},
        {"\"中文\"", 2, 10, false}, {";", 2, 16, false},
        {"x", 4, 0, false}, {"z", 4, 7, false},
        {"a", 5, 0, false}, {"$", 5, 1, false}, {"b", 5, 2, false}, {"0x1", 5, 4, false},
        {".5", 5, 7, false}, {"1e+5e", 5, 10, false}, {"-", 5, 15, false}, {"3", 5, 16, false},
        {"->*", 5, 18, false}, {"<<=", 5, 22, false}, {"...", 5, 26, false}, {".5", 5, 30, false},
        {"1数", 5, 33, false},
        {"'\\''", 6, 1, false}, {"y", 6, 6, false},
        {"w", 7, 0, true}, {"p", 7, 2, false}, {"#", 7, 4, false}, {"##", 7, 6, false},
        {"q", 7, 9, false},
        {"8", 8, 0, false}, {"名", 9, 8, false},
    };
    ExpectMainFileTokens(ReadAll(), expected);
    EXPECT_TRUE(Captured().empty());
    // Reaching the end of input does not move the current position; it stays on the last token
    // delivered.
    EXPECT_EQ(CurrentTokenPosition.line, 9);
    EXPECT_EQ(CurrentTokenPosition.column, 8);
}

struct TokenCase {
    const char* source;
    std::vector<std::string> texts;
};

TEST_F(PreprocessorTest, TokenBoundaries) {
    // The longest operator wins at each point, so "|||" gives "||" and then "|". Two dots without
    // a third are handed out singly, which means the bytes read ahead must be given back. A number
    // holds one decimal point: "1.2.3" becomes "1.2" and ".3".
    const TokenCase cases[] = {
        {"a&&b&=c&d", {"a", "&&", "b", "&=", "c", "&", "d"}},
        {"i++ +=+ ||| |=", {"i", "++", "+=", "+", "||", "|", "|="}},
        {"-- -= -> ->* -", {"--", "-=", "->", "->*", "-"}},
        {"<<= << <= < >>= >> >= >", {"<<=", "<<", "<=", "<", ">>=", ">>", ">=", ">"}},
        {"!= ! %= * *= / /= == = ^= ^ :: :", {"!=", "!", "%=", "*", "*=", "/", "/=", "==", "=", "^=", "^", "::", ":"}},
        {"a.*b ..c ..", {"a", ".*", "b", ".", ".", "c", ".", "."}},
        {"..\r\nx", {".", ".", "x"}},
        {"1.5e-3 10UL 1.5f 123abc 0X1F 0", {"1.5e-3", "10UL", "1.5f", "123abc", "0X1F", "0"}},
        {"1.2.3 0.5", {"1.2", ".3", "0.5"}},
        {"1E+5 2e-3", {"1E+5", "2e-3"}},
        // A GBK character whose trail byte is 'e' is no exponent letter.
        {"1\xB0\x65+2 1\xB0\x45-2", {"1\xB0\x65", "+", "2", "1\xB0\x45", "-", "2"}},
        {"@`?~()[]{},;", {"@", "`", "?", "~", "(", ")", "[", "]", "{", "}", ",", ";"}},
        {"\"a\\\"b\" 'x'", {"\"a\\\"b\"", "'x'"}},
        {"a/b/=c/", {"a", "/", "b", "/=", "c", "/"}},
        {"a //x\nb /* c */ d //", {"a", "b", "d"}},
        {"x \\\n\n\ny", {"x", "y"}},
        {"#\n  #  \na", {"a"}},
        {"__cplusplus", {"199711L"}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.source);
        Open(c.source);
        EXPECT_EQ(Texts(ReadAll()), c.texts);
        EXPECT_TRUE(Captured().empty());
    }
}

TEST_F(PreprocessorTest, BackslashBeforeBlankLinesSetsNoContinuedFlag) {
    Open("x \\\n\n\ny \\\nz");
    std::vector<Token> tokens = ReadAll();
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].continued, 0);
    EXPECT_EQ(tokens[1].line, 4);
    EXPECT_EQ(tokens[2].continued, 1);
}

TEST_F(PreprocessorTest, FileAndTimeNames) {
    CompileStartTime = std::tm{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024. The
    // single-digit day, hour and minute check the zero padding.
    CompileStartTime.tm_year = 124;
    CompileStartTime.tm_mon = 2;
    CompileStartTime.tm_mday = 7;
    CompileStartTime.tm_hour = 9;
    CompileStartTime.tm_min = 5;
    CompileStartTime.tm_sec = 30;
    std::string path = WriteSource("__FILE__ __DATE__\n __TIME__ __LINE__");
    ASSERT_TRUE(OpenMainSourceFile(path.c_str()));
    std::string file = "\"";
    // __FILE__ yields each byte of the path as a hexadecimal escape, for example \x2F for a slash.
    // The byte must be unsigned: a signed 0xB0 would be widened to a negative int and printed with
    // leading F digits.
    for (unsigned char b : path) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%X", b);
        file += buf;
    }
    file += "\"";
    EXPECT_EQ(Texts(ReadAll()),
              (std::vector<std::string>{file, "\"2024-03-07\"", "\"09:05:30\"", "2"}));
}

TEST_F(PreprocessorTest, MacroNamesAreReportedOnlyWhileExpanding) {
    Open("M M __LINE__");
    MacroTable["M"];  // after Open: opening the main file resets the table
    Token t;
    // While expanding, a macro name is not delivered as a token; the lexer returns a separate
    // result and leaves the table entry in pendingMacro for the caller to act on.
    ASSERT_EQ(LexToken(Preprocessor, t), LexedMacroName);
    ASSERT_NE(Preprocessor.pendingMacro, nullptr);
    EXPECT_EQ(Preprocessor.pendingMacro->first, "M");
    // With expansion off, both a table macro and a built-in name such as __LINE__ come back as
    // ordinary tokens with their own spelling.
    Preprocessor.expandMacros = 0;
    EXPECT_EQ(LexToken(Preprocessor, t), LexedToken);
    EXPECT_EQ(t.text, "M");
    EXPECT_EQ(LexToken(Preprocessor, t), LexedToken);
    EXPECT_EQ(t.text, "__LINE__");
    Preprocessor.expandMacros = 1;
    EXPECT_EQ(LexToken(Preprocessor, t), LexedEndOfFile);
}

TEST_F(PreprocessorTest, CheckLineEndResults) {
    Open("a /* c */ \n b\n\n\n c d");
    Token t;
    ASSERT_EQ(LexToken(Preprocessor, t), LexedToken);
    // 0 means that the next token is on the very next line, 1 that it is on the same line, and 2
    // that it is further down.
    EXPECT_EQ(CheckLineEnd(Preprocessor), 0);  // only a comment before the newline
    ASSERT_EQ(LexToken(Preprocessor, t), LexedToken);
    EXPECT_EQ(CheckLineEnd(Preprocessor), 2);  // c stands three lines down
    ASSERT_EQ(LexToken(Preprocessor, t), LexedToken);
    EXPECT_EQ(CheckLineEnd(Preprocessor), 1);  // d follows on the same line
    EXPECT_TRUE(IsIdentStartByte("$"));
    // A byte with the high bit set can start a double-byte character, so it is accepted at the
    // start of a name.
    EXPECT_TRUE(IsIdentStartByte("\xB1"));
    EXPECT_FALSE(IsIdentStartByte("1"));
}

struct BadInputCase {
    const char* name;
    // A std::string and not a pointer, because some sources contain NUL bytes.
    std::string source;
    std::vector<std::string> texts;  // tokens delivered before the input ends
    int32_t code;                    // 0: the input ends without a diagnostic
    int32_t line;
    int32_t column;
    uint32_t number = 0;             // the byte of an illegal character
};

TEST_F(PreprocessorTest, BadInputEndsWithOneDiagnostic) {
    // Sources with a NUL give their length explicitly, as the constructor taking only a pointer
    // would stop at it: "int a;", the NUL and "b" make 8 bytes. The literal "x\x81" "0" is split
    // so that the 0 is not read as a further hexadecimal digit. An open string is reported at its
    // opening quote, an illegal byte at the byte itself. A block comment left open just ends the
    // input without a diagnostic.
    const BadInputCase cases[] = {
        {"nul byte", std::string("int a;\0b", 8), {"int", "a", ";"}, 233, 1, 6, 0},
        {"nul in comment", std::string("a /*\0*/ b", 9), {"a"}, 233, 1, 4},
        {"lone lead byte at end", "x \x81", {"x"}, 233, 1, 2, 0x81},
        {"lead byte with bad trail", "x\x81" "0", {"x"}, 233, 1, 1, 0x81},
        {"DEL", "a \x7F", {"a"}, 233, 1, 2, 0x7F},
        {"open block comment", "a /* open\n", {"a"}, 0, 0, 0},
        {"line comment at end", "a // end", {"a"}, 0, 0, 0},
        {"empty file", "", {}, 0, 0, 0},
        {"open string", "x = \"abc\ny;", {"x", "="}, 234, 1, 4},
        {"open char at end", "x '", {"x"}, 234, 1, 2},
        {"quote backslash newline", "\"ab\\\n\"", {}, 234, 1, 0},
        {"tab in literal", "s \"a\tb\"", {"s"}, 233, 1, 4, 9},
        {"double byte after backslash", "'\\中'", {}, 235, 1, 2},
        {"text after backslash", "a \\ x", {"a"}, 237, 1, 4},
        {"unknown directive", "a\n# bogus X", {"a"}, 239, 2, 2},
    };
    for (const BadInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture setup again for each row, because an error stops reporting and would
        // otherwise affect the rows after it.
        SetUp();
        Open(c.source);
        EXPECT_EQ(Texts(ReadAll()), c.texts);
        EXPECT_EQ(NextText(), "<end>");  // the input stays ended
        if (c.code == 0) {
            EXPECT_TRUE(Captured().empty());
            continue;
        }
        ASSERT_EQ(Captured().size(), 1u);
        EXPECT_EQ(Captured()[0].code, c.code);
        EXPECT_EQ(Captured()[0].line, c.line);
        EXPECT_EQ(Captured()[0].column, c.column);
        EXPECT_EQ(DiagnosticReports.ErrorCount, 1);
        EXPECT_TRUE(DiagnosticReports.ReportingStopped);
        // Only the illegal-character diagnostic has an expected number; for the other codes the
        // field is left unchecked.
        if (c.code == 233) {
            EXPECT_EQ(Preprocessor.error.number, c.number);
        }
    }
}

TEST_F(PreprocessorTest, VeryLongLines) {
    std::string name(100000, 'a');
    std::string comment = "// " + std::string(100000, 'c') + "\n";
    Open(name + " ;\n" + comment + "b");
    std::vector<Token> tokens = ReadAll();
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].text, name);
    // The name fills columns 0 to 99999 and a space follows, so the semicolon stands at 100001.
    EXPECT_EQ(tokens[1].column, 100001);
    EXPECT_EQ(tokens[2].line, 3);
    EXPECT_TRUE(Captured().empty());
}

// Every construct whose look-ahead is given back, placed so that each of its
// bytes in turn is the first byte of a new filling of the source buffer: the
// tokens must be those of the same text read at the start of a file, one line
// further down.
TEST_F(PreprocessorTest, LookAheadAcrossBufferRefills) {
    const char* const snippets[] = {
        "a\r\nb\rc\n\nd",
        "变量 1\xB0\x65+2 x数",
        "1e+5 ..x ... .5 x/y /**/z //c\nw",
        "\"文字\" '\\''",
        "#define F(a, \\\r\n b) a+b\nF(1,2) \\\n q",
        "#if 1 /* x */\nyes\n#endif\n#ifdef F\nno\n#endif",
    };
    for (const char* snippet : snippets) {
        SCOPED_TRACE(snippet);
        Open(snippet);
        // The reference reading, taken with the snippet at the very start of a file, where it fits
        // into the first filling of the buffer.
        std::vector<Token> expected = ReadAll();
        ASSERT_TRUE(Captured().empty());
        size_t length = std::strlen(snippet);
        // The refill point falls capacity - start bytes into the snippet, moving from just behind
        // its last byte back to its first. The start - 3 below is unsigned, so a snippet must stay
        // at least 3 bytes shorter than the buffer.
        for (size_t start = SourceBuffer::Capacity - length; start <= SourceBuffer::Capacity; ++start) {
            SCOPED_TRACE(start);
            // Two slashes, start - 3 fillers and the newline make exactly start bytes. Opening a
            // main file also resets the macro table, so the snippet that defines F can be read
            // repeatedly without a redefinition error, and F is unknown to the snippet that tests
            // it with #ifdef.
            Open("//" + std::string(start - 3, 'x') + "\n" + snippet);
            std::vector<Token> tokens = ReadAll();
            EXPECT_TRUE(Captured().empty());
            ASSERT_EQ(Texts(tokens), Texts(expected));
            for (size_t i = 0; i < tokens.size(); ++i) {
                // The filler comment takes one line in front, so lines move by one while columns
                // stay.
                EXPECT_EQ(tokens[i].line, expected[i].line + 1);
                EXPECT_EQ(tokens[i].column, expected[i].column);
                EXPECT_EQ(tokens[i].continued, expected[i].continued);
            }
        }
    }
}

// A directive whose line ends inside a comment longer than the source buffer:
// the token after the comment does not belong to it, and reading goes back to
// before the comment, far outside the bytes held. The directive itself starts
// past the first filling of the buffer.
TEST_F(PreprocessorTest, ADirectiveLineEndingInALongCommentIsReadAgainFromItsEnd) {
    const size_t capacity = SourceBuffer::Capacity;
    Open("//" + std::string(capacity + 100, 'x') + "\n#define A 1 /*" +
         std::string(3 * capacity, 'y') + "\n*/ b A\n  c");
    const ExpectedToken expected[] = {{"b", 3, 3, false}, {"1", 3, 6, false}, {"c", 4, 2, false}};
    ExpectMainFileTokens(ReadAll(), expected);
    EXPECT_TRUE(Captured().empty());
}

TEST_F(PreprocessorTest, OpenFailureLeavesThePreprocessorEmpty) {
    Open("a");
    // The failed opening follows a successful one whose source was not read, so the checks below
    // show that nothing of the earlier file remains, neither its name nor its token a.
    EXPECT_FALSE(OpenMainSourceFile("/nonexistent/dir/file.cpp"));
    EXPECT_TRUE(Preprocessor.fileNames.empty());
    EXPECT_TRUE(Preprocessor.includeStack.empty());
    Token t;
    EXPECT_EQ(GetNextToken(Preprocessor, t), TokenEndOfInput);
}

}  // namespace

namespace {

TEST_F(PreprocessorTest, UnreadableFileIsReportedWithoutLocation) {
    // A directory opens for reading but every read fails.
    std::string dir = ::testing::TempDir();
    // Relies on a platform such as Linux, where a directory can be opened as a file. The opening
    // succeeds, so the diagnostic can only come from the first read, inside ReadAll.
    ASSERT_TRUE(OpenMainSourceFile(dir.c_str()));
    EXPECT_TRUE(ReadAll().empty());
    ASSERT_EQ(Captured().size(), 1u);
    EXPECT_EQ(Captured()[0].code, 236);
    EXPECT_EQ(Captured()[0].file, "");
    EXPECT_EQ(Preprocessor.error.firstText, dir);
}

}  // namespace
