// Directives: include files, conditional groups, #error, #pragma, the
// precompiled-header hand-off and the diagnostics of malformed directives.
#include <cstring>

#include "host/include_resolver.h"
#include "preprocessor_fixture.h"

namespace {

using Texts_ = std::vector<std::string>;

// Root of the fixture tree. VOREL_FIXTURE_DIR has to be a string literal supplied by the build;
// the expected paths below are built from this same string, so they match only if file names are
// listed with exactly this prefix.
const std::string Fixtures = std::string(VOREL_FIXTURE_DIR) + "/directives";

// Each test opens a source through Open or OpenFixture, drains it with ReadAll, and then checks
// the tokens, the Captured diagnostics and the state left in Preprocessor. The include resolver
// and the precompiled-header settings are globals, so the fixture installs the first and clears
// both after each test.
class DirectiveTest : public PreprocessorTest {
protected:
    void SetUp() override {
        PreprocessorTest::SetUp();
        // Set after the base class has run its own setup, so nothing done there can replace it.
        // Tests that need another host answer overwrite the pointer in their body.
        IncludeResolver = HostResolveInclude;
        HostIncludeDirectories = {Fixtures + "/sys"};
    }
    void TearDown() override {
        // These globals outlive the test object. Some tests point PchPath or PchHeaderName at the
        // characters of a local string, which is gone once the test body returns, so the pointers
        // must be null before another test reads a source.
        IncludeResolver = nullptr;
        HostIncludeDirectories.clear();
        PchHeaderName = nullptr;
        PchPath = nullptr;
        CurrentCompile.PchIncludeAllowed = 0;
        CurrentCompile.PchLoaded = 0;
        PreprocessorTest::TearDown();
    }
    void OpenFixture(const std::string& name) {
        // The ASSERT leaves only this helper when it fails; the calling test still goes on to its
        // own checks.
        ASSERT_TRUE(OpenMainSourceFile((Fixtures + "/" + name).c_str()));
    }
    // The one diagnostic reported, or code 0.
    static CapturedDiagnostic Only() {
        // A count other than one is recorded as a failure but does not stop the test, so the next
        // line must cope with an empty list. Nothing is removed from the list, so a test may call
        // this repeatedly for the same diagnostic.
        EXPECT_EQ(Captured().size(), 1u);
        return Captured().empty() ? CapturedDiagnostic{0, "", 0, 0} : Captured()[0];
    }
};

TEST_F(DirectiveTest, IncludesAndGroupsOfAFixtureTree) {
    // main.cpp pulls in a header beside it, one from the sys directory and one from sub twice, so
    // the token list shows where each header's text lands among the tokens of main.cpp itself.
    OpenFixture("main.cpp");
    std::vector<Token> tokens = ReadAll();
    EXPECT_TRUE(Captured().empty());
    EXPECT_EQ(Texts(tokens), (Texts_{"local_token", "int", "a", "=", "1", ";", "lib_token", "int",
                                     "b", "=", "2", ";", "twice", "twice", "end"}));
    // Files are listed in opening order; the file included twice keeps one index.
    ASSERT_EQ(Preprocessor.fileNames.size(), 4u);
    EXPECT_EQ(Preprocessor.fileNames[1], Fixtures + "/local.h");
    EXPECT_EQ(Preprocessor.fileNames[2], Fixtures + "/sys/lib.h");
    EXPECT_EQ(Preprocessor.fileNames[3], Fixtures + "/sub/twice.h");
    // A token's file number is one more than its position in fileNames: local.h is entry 1 and its
    // token carries 2, while main.cpp is entry 0 and its tokens carry 1.
    EXPECT_EQ(tokens[0].file, 2);
    EXPECT_EQ(tokens[0].line, 2);
    EXPECT_EQ(tokens[1].file, 1);
    EXPECT_EQ(tokens[1].line, 3);
    EXPECT_EQ(tokens[6].file, 3);
    EXPECT_EQ(tokens[12].file, 4);
    EXPECT_EQ(tokens[13].file, 4);
    EXPECT_EQ(tokens[14].line, 19);
    // Reading to a normal end pops each file, the main one included. An error leaves the stack as
    // it was, as the self-inclusion test shows.
    EXPECT_TRUE(Preprocessor.includeStack.empty());
}

TEST_F(DirectiveTest, NamesDifferingOnlyInLetterCaseShareOneFileIndex) {
    // Two distinct files whose paths differ only in letter case: each is read,
    // but both are listed once, under the first spelling.
    OpenFixture("letter_case.cpp");
    std::vector<Token> tokens = ReadAll();
    EXPECT_TRUE(Captured().empty());
    ASSERT_EQ(Texts(tokens), (Texts_{"upper", "lower", "end"}));
    // Three files are read but only two names are listed: the main file and one entry for both
    // headers.
    ASSERT_EQ(Preprocessor.fileNames.size(), 2u);
    EXPECT_EQ(Preprocessor.fileNames[1], Fixtures + "/letter_case/Twin.h");
    EXPECT_EQ(tokens[0].file, 2);
    EXPECT_EQ(tokens[1].file, 2);
    EXPECT_EQ(tokens[2].file, 1);
}

// Both files are longer than the source buffer and the include line lies
// across the point where the including file's buffer refills: the including
// file goes on right after that line, with its own lines and columns.
TEST_F(DirectiveTest, TheIncludingFileGoesOnAfterItsIncludeLine) {
    const size_t capacity = SourceBuffer::Capacity;
    std::string inner = WriteSource(std::string(capacity + 5, ' ') + "inner\n" +
                                    std::string(capacity, '\n') + "last_inner");
    // Only the part after the last slash is quoted, so the directory has to come from the include
    // lookup.
    std::string line = "#include \"" + inner.substr(inner.rfind('/') + 1) + "\"\n";
    // The comment line takes 2 + (capacity - 3 - L/2) + 1 = capacity - L/2 bytes for an include
    // line of L bytes. With L = 20 the include line starts 10 bytes before the refill point and
    // ends 10 bytes after it.
    Open("//" + std::string(capacity - 3 - line.size() / 2, 'x') + "\n" + line + "after /*" +
         std::string(capacity, 'y') + "*/ end");
    std::vector<Token> tokens = ReadAll();
    EXPECT_TRUE(Captured().empty());
    ASSERT_EQ(Texts(tokens), (Texts_{"inner", "last_inner", "after", "end"}));
    EXPECT_EQ(tokens[0].file, 2);
    EXPECT_EQ(tokens[0].column, static_cast<int32_t>(capacity + 5));
    EXPECT_EQ(tokens[1].line, static_cast<int32_t>(capacity + 2));
    EXPECT_EQ(tokens[2].file, 1);
    EXPECT_EQ(tokens[2].line, 3);
    EXPECT_EQ(tokens[2].column, 0);
    EXPECT_EQ(tokens[3].line, 3);
    EXPECT_EQ(tokens[3].column, static_cast<int32_t>(capacity + 11));
}

TEST_F(DirectiveTest, AQuotedNameIsNotSearchedBesideForAnAngleInclude) {
    Open("#include <local.h>\n");  // local.h lies beside main.cpp only
    ReadAll();
    EXPECT_EQ(Only().code, 243);
    EXPECT_EQ(Preprocessor.error.firstText, "local.h");
}

TEST_F(DirectiveTest, SelfInclusionStopsAt128OpenFiles) {
    OpenFixture("self.h");
    std::vector<Token> tokens = ReadAll();
    EXPECT_EQ(Only().code, 245);
    EXPECT_EQ(tokens.size(), 128u);  // "self" once per open file
    // The 129th opening is refused and the error ends the input at once, without unwinding, so the
    // 128 open files are still on the stack. They share one entry in fileNames because they are
    // all the same path.
    EXPECT_EQ(Preprocessor.includeStack.size(), 128u);
    EXPECT_EQ(Preprocessor.fileNames.size(), 1u);
}

TEST_F(DirectiveTest, GroupsDoNotSpanFiles) {
    OpenFixture("includes_open_group.cpp");
    ReadAll();
    // The diagnostic names the header that left its group open, not the file that included it: a
    // group has to be closed in the file that opened it, even if the including file goes on.
    CapturedDiagnostic d = Only();
    EXPECT_EQ(d.code, 255);
    EXPECT_EQ(d.file, Fixtures + "/open_group.h");
    EXPECT_EQ(d.line, 3);

    // The first half ended in an error, so the preprocessor, the captured list and the reporting
    // state are all reset; otherwise Only would count the old diagnostic as well.
    ResetPreprocessor();
    Captured().clear();
    ResetDiagnostics();
    OpenFixture("includes_stray_endif.cpp");
    std::vector<Token> tokens = ReadAll();
    d = Only();
    EXPECT_EQ(d.code, 257);
    EXPECT_EQ(d.file, Fixtures + "/stray_endif.h");
    EXPECT_EQ(d.line, 2);
    EXPECT_EQ(Texts(tokens), (Texts_{"inside"}));
}

TEST_F(DirectiveTest, SkippedGroupsHoldAnyTokensAndNestedGroups) {
    // Inside the false group neither the stray characters nor the unknown header, #error, or bare
    // #elif is reported. The outer chain then tests its #elif conditions until "!0" holds; after
    // that "broken (" is not evaluated and the #else is skipped. The later groups show that a
    // built-in name such as __LINE__ counts as defined and that a lone "#" is accepted inside a
    // group that is read.
    Open("#if 0\n"
         "  ) ] garbage 'x' #define $ ` ?\n"
         "#include <nowhere.h>\n"
         "#ifdef nested\n#error never\n#else\n#elif\n#endif\n"
         "#\n"
         "#pragma anything\n"
         "#elif 0\nno\n"
         "#elif !0\nyes\n"
         "#elif broken (\n"
         "#else\nno\n#endif\n"
         "#ifdef __LINE__\npre\n#endif\n"
         "#ifndef UNDEFINED\nnot_defined\n#endif\n"
         "#define D\n#ifdef D\n# \nd\n#else\nno\n#endif\n"
         "last\n");
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"yes", "pre", "not_defined", "d", "last"}));
    EXPECT_TRUE(Captured().empty());
}

TEST_F(DirectiveTest, ElseGroupIsReadAfterAFalseIf) {
    Open("#if 0\na\n#else\nb\n#endif\n#if 1\nc\n#else\nd\n#endif\ne");
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"b", "c", "e"}));
    EXPECT_TRUE(Captured().empty());
}

TEST_F(DirectiveTest, AGroupOpenedInsideASkippedGroupIsSkippedWhole) {
    // The nested group's #endif closes only the nested group, so the #else
    // after it belongs to the outer #if 0.
    const char* const openers[] = {"#ifndef X", "#ifdef X", "#if 1"};
    for (const char* opener : openers) {
        SCOPED_TRACE(opener);
        Captured().clear();
        ResetDiagnostics();
        Open(std::string("#if 0\n") + opener + "\n#endif\n#else\nint y;\n#endif\n");
        EXPECT_EQ(Texts(ReadAll()), (Texts_{"int", "y", ";"}));
        EXPECT_TRUE(Captured().empty());
    }
}

TEST_F(DirectiveTest, ConditionsWithDefinedAndMacros) {
    // The letters b, c and e are absent from the result: X is defined, NOPE is not, and Z expands
    // to 0. X has an empty body and so appears only within defined(). A name that is not a macro
    // does not count as zero in a condition; the "#if Z" row of the malformed table gets code 11
    // for it.
    Open("#define X\n#define Y 1\n#define Z 0\n"
         "#if defined(X)\na\n#endif\n"
         "#if !defined ( X )\nb\n#endif\n"
         "#if defined(NOPE)\nc\n#endif\n"
         "#if Y\nd\n#endif\n"
         "#if Z\ne\n#endif\n"
         "#if 0x10\nf\n#endif\n"
         "#if 'a'\ng\n#endif\n"
         "#if !!7u\nh\n#endif\n"
         "#if true\ni\n#endif\n"
         "#if defined(__FILE__)\nj\n#endif\n");
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"a", "d", "f", "g", "h", "i", "j"}));
    EXPECT_TRUE(Captured().empty());
}

TEST_F(DirectiveTest, ErrorKeepsTheRawRestOfTheLine) {
    Open("a\n#error  stop \xCE\xD2 here\nb");
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"a"}));
    CapturedDiagnostic d = Only();
    EXPECT_EQ(d.code, 238);
    EXPECT_EQ(d.line, 2);
    // Columns count from 0 and lines from 1, so column 1 is the directive name just after the "#".
    EXPECT_EQ(d.column, 1);
    // The text starts right behind the directive name, so both leading spaces stay, and the two
    // high bytes are kept unchanged. The line break is not part of it.
    EXPECT_EQ(Preprocessor.error.firstText, "  stop \xCE\xD2 here");
}

TEST_F(DirectiveTest, PragmaIsDroppedButItsMacrosAreExpanded) {
    Open("#define F(x) x\n#pragma once F(1) \\\n  more\nok\n#pragma F\nnever");
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"ok"}));
    EXPECT_EQ(Only().code, 252);
}

// One malformed input, the diagnostic it gets and where.
struct MalformedCase {
    const char* source;
    int32_t code;
    int32_t line;
    int32_t column;
};

TEST_F(DirectiveTest, MalformedDirectivesGetTheirDiagnostics) {
    const MalformedCase cases[] = {
        {"#endif\n", 257, 1, 1},
        {"#if 0\n#else\n#else\n#endif\n", 257, 3, 1},
        {"#if 1\n#else\n#else\n#endif\n", 257, 3, 1},  // found while skipping
        {"#if 1\n#elif 0\n#else\n#elif 1\n#endif\n", 257, 4, 1},
        {"#if 0\n#elif 1\n#else\n#else\n#endif\n", 257, 4, 1},
        {"#elif 1\n", 257, 1, 1},
        {"#if 1\n", 255, 2, 0},
        {"#if 0\n#if 1\n#endif\n", 255, 4, 0},
        {"#foo\n", 239, 1, 1},
        {"# 12\n", 239, 1, 2},
        {"#include\nx", 240, 1, 1},
        {"#include x\n", 241, 1, 10},
        {"#include \"\"\n", 242, 1, 11},
        {"#include \"abc\n", 234, 1, 13},
        {"#include \"\x01\"\n", 233, 1, 10},
        {"#include \"nowhere.h\"\n", 243, 1, 20},
        {"#include <lib.h> x\n", 246, 1, 17},
        {"#define\nA", 247, 2, 0},
        {"#define", 247, 1, 1},
        {"#define 1x\n", 3, 1, 8},
        {"#define F()\n", 3, 1, 10},
        {"#define F(a, a)\n", 249, 1, 13},
        {"#define F(a b)\n", 5, 1, 12},
        {"#define F(a\nx", 248, 1, 11},
        {"#define F(a\n", 248, 2, 0},  // the file ended after the line
        {"#define A 1\n#define A 1\n", 4, 2, 8},
        {"#define __LINE__ 1\n", 253, 1, 8},
        {"#undef\n", 247, 1, 1},
        {"#undef A B\n", 254, 1, 9},
        {"#undef __FILE__\n", 253, 1, 7},
        {"#ifdef\n", 247, 1, 1},
        {"#ifndef A B\n", 254, 1, 10},
        {"#ifdef 7\n", 3, 1, 7},
        {"#if\nx", 258, 1, 3},
        {"#if 0\n#elif\n#endif\n", 258, 2, 5},
        {"#if 0\n#else x\n#endif\n", 256, 2, 6},
        {"#if 1\n#endif x\n", 256, 2, 7},
        {"#if Z\n", 11, 1, 4},
        {"#if defined X\n", 5, 1, 12},
        {"#if defined(1)\n", 3, 1, 12},
        {"#if defined(X\nx", 248, 1, 13},
        {"#if defined(X]\n", 5, 1, 13},
        {"#if defined\n", 247, 1, 4},
        {"#if !\n", 259, 1, 4},
        {"#if 1 2\n", 1, 1, 6},
        {"#if \"s\"\n", 1, 1, 4},
        {"#error\n", 238, 1, 1},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.source);
        // Each row ends in an error that stops further reporting, so both the list and the
        // reporting state are reset before the next source is opened.
        Captured().clear();
        ResetDiagnostics();
        Open(c.source);
        ReadAll();
        // Must be fatal, because the following lines index the first entry.
        ASSERT_EQ(Captured().size(), 1u);
        EXPECT_EQ(Captured()[0].code, c.code);
        EXPECT_EQ(Captured()[0].line, c.line);
        EXPECT_EQ(Captured()[0].column, c.column);
    }
}

TEST_F(DirectiveTest, RedefinitionPointsToTheFirstDefinition) {
    Open("\n#define A 1\n#define A 1\n");
    ReadAll();
    EXPECT_EQ(Only().code, 4);
    EXPECT_EQ(Preprocessor.error.earlierFile, 1u);
    EXPECT_EQ(Preprocessor.error.earlierLine, 2u);
    EXPECT_EQ(Preprocessor.error.firstText, "A");
}

TEST_F(DirectiveTest, AnEmptyDirectiveIsAccepted) {
    // Covers a bare "#", one followed by blanks, and one that is the last line. M still expands
    // afterwards, so an empty directive leaves the macro table alone.
    Open("#define M m\n#\n#   \nM\n#\n");
    EXPECT_EQ(Texts(ReadAll()), (Texts_{"m"}));
    EXPECT_TRUE(Captured().empty());
}

// A host that fills the whole buffer without a terminating NUL.
int32_t VOREL_CDECL UnterminatedResolver(const char*, const char*, char* buffer, int32_t) {
    // Writes a fixed 512 bytes and ignores the size argument, so the buffer passed by the library
    // has to be at least that long.
    std::memset(buffer, 'a', 512);
    return 1;
}

TEST_F(DirectiveTest, TheResolvedPathIsTerminatedByTheLibrary) {
    IncludeResolver = UnterminatedResolver;
    Open("#include \"x.h\"\n");
    ReadAll();
    // The host claims success, but the path it gives cannot be opened; that is code 244, whereas a
    // host that answers no gives 243. The recorded text is the name as written in the source, not
    // the resolved path.
    EXPECT_EQ(Only().code, 244);
    EXPECT_EQ(Only().file, "");  // 244 carries no location
    EXPECT_EQ(Preprocessor.error.firstText, "x.h");
}

// A host whose bool answer is "false" in its low byte, with other bits set.
int32_t VOREL_CDECL FalseInLowByteResolver(const char*, const char*, char* buffer, int32_t) {
    // A path is filled in although the answer is no. If the whole integer were tested, 0x100 would
    // count as yes and the error would come from opening this path instead of being 243.
    std::strcpy(buffer, "/nonexistent/x.h");
    return 0x100;
}

TEST_F(DirectiveTest, TheResolverAnswerIsReadByItsLowByte) {
    IncludeResolver = FalseInLowByteResolver;
    Open("#include \"x.h\"\n");
    ReadAll();
    EXPECT_EQ(Only().code, 243);
    EXPECT_EQ(Only().column, 14);
    EXPECT_EQ(Preprocessor.error.firstText, "x.h");
}

// The resolver is a plain function without a context argument, so a test hands it the path through
// this variable, set before the source is read. The copy does not look at the buffer size, so the
// path must fit.
std::string ResolvedForTest;
int32_t VOREL_CDECL FixedResolver(const char*, const char*, char* buffer, int32_t) {
    std::strcpy(buffer, ResolvedForTest.c_str());
    return 1;
}

// The header that ends the precompiled part: matched by its whole resolved
// path, letter case aside, and never opened itself.
TEST_F(DirectiveTest, PrecompiledHeaderHandOff) {
    IncludeResolver = FixedResolver;
    // The two spellings differ only in letter case and must still match. No such file exists, so
    // trying to open the header itself would fail with a different code than those expected here.
    ResolvedForTest = "/nonexistent/Pre.H";
    PchHeaderName = "/NONEXISTENT/pre.h";
    std::string pch = WriteSource("not a precompiled header");
    // PchPath keeps only the pointer, so pch must stay alive and unchanged for as long as sources
    // are read.
    PchPath = pch.c_str();

    CurrentCompile.PchIncludeAllowed = 1;
    Open("\n  #include \"pre.h\"\n");
    ReadAll();
    // A file without the magic fails the load as no precompiled header, at
    // the directive name.
    CapturedDiagnostic d = Only();
    EXPECT_EQ(d.code, 266);
    EXPECT_EQ(d.line, 2);
    EXPECT_EQ(d.column, 3);
    EXPECT_EQ(Preprocessor.error.firstText, pch);

    const MalformedCase cases[] = {{nullptr, 263, 2, 3}, {nullptr, 264, 2, 3}};
    for (int i = 0; i < 2; ++i) {
        Captured().clear();
        ResetDiagnostics();
        // The first round forbids the hand-off while the path still names a readable file, so 263
        // comes from the flag alone. The second allows it again but names a file that does not
        // exist, which gives 264.
        CurrentCompile.PchIncludeAllowed = i == 0 ? 0 : 1;
        PchPath = i == 0 ? pch.c_str() : "/nonexistent/file.pch";
        Open("\n  #include \"pre.h\"\n");
        ReadAll();
        EXPECT_EQ(Only().code, cases[i].code);
        EXPECT_EQ(Only().line, cases[i].line);
        EXPECT_EQ(Only().column, cases[i].column);
    }
}

TEST_F(DirectiveTest, APrecompiledHeaderNameMatchesOnlyTheWholePath) {
    IncludeResolver = FixedResolver;
    std::string header = WriteSource("from_header\n");
    ResolvedForTest = header;
    std::string prefix = header.substr(0, header.size() - 2);  // "...cpp" less its end
    // Makes a wrong match visible: taking the header for the precompiled one would try to load
    // this missing file and report an error, while ordinary inclusion delivers from_header.
    PchPath = "/nonexistent/file.pch";
    CurrentCompile.PchIncludeAllowed = 1;
    // A comparison limited to the length of the configured name would accept both entries, the
    // shortened path and the empty name.
    const char* names[] = {prefix.c_str(), ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        PchHeaderName = name;
        Open("#include \"h\"\n");
        EXPECT_EQ(Texts(ReadAll()), (Texts_{"from_header"}));
        EXPECT_TRUE(Captured().empty());
    }
}

}  // namespace
