// Defined variables parsed from small units: the statements their initialisers
// leave, the storage section and offset they get, the bytes written into the
// data temporary files, and the refusals as the host sees them.
#include <cstdio>
#include <string>
#include <vector>

#include "class_fixture.h"
#include "core/statement_records.h"
#include "host/number_value.h"
#include "parser/declarations/storage.h"

namespace {

// Parses small definitions and follows each initialiser to where it ends up: constant values of
// static storage become bytes in one of two temporary files, and the rest stays as statements in a
// list. Namespace-level text goes through ParseGlobalUnit and the global construction list,
// block-level text through ParseLocal and the lists of the fixture. The storage counters, the file
// handles and the compile state are globals, so they must be set up afresh before a unit is
// parsed. Tests that run a table therefore call SetUp and TearDown around each case.
class VariableInitialisationTest : public ClassParserTest {
protected:
    void SetUp() override {
        ClassParserTest::SetUp();
        NumberValueCallback = HostNumberValue;
        ResetCompileState();
        // Offsets are handed out from running counters; without the reset the first variable of a
        // case would not start at offset 0.
        ResetStorageCounters();
        DataTempFile = std::tmpfile();
        ConstDataTempFile = std::tmpfile();
    }
    void TearDown() override {
        // The null tests are needed because TearDown can run twice in a row, once at the end of a
        // table case and once by the test framework, and because a test may have closed the file
        // itself.
        if (DataTempFile) std::fclose(DataTempFile);
        if (ConstDataTempFile) std::fclose(ConstDataTempFile);
        DataTempFile = ConstDataTempFile = nullptr;
        CurrentCompile.GlobalConstructorList.clear();
        CurrentCompile.GlobalDestructorList.clear();
        NumberValueCallback = nullptr;
        ClassParserTest::TearDown();
    }

    // A namespace-level unit whose statements go to the global construction list.
    ParseOutcome ParseGlobalUnit(const std::string& text) {
        FeedUnit(text);
        // Reaching the end of the input gives ParseEnd, also after errors that were reported on
        // the way, so callers check the reports as well.
        return ParseDeclarations(&GlobalSpace, &CurrentCompile.GlobalConstructorList);
    }

    // One declaration in a block of a function: its statements and scope events.
    ParseOutcome ParseLocal(const std::string& text) {
        FeedUnit(text);
        // Each call opens a new block and moves block_ to it, but local_ and events_ keep growing;
        // a test that parses twice clears them in between.
        block_ = &AppendChildRecord(GlobalSpace, SymBlock, "");
        ErrorRecord error;
        ParseOutcome r = ParseDeclaration(block_, error, &local_, &events_, nullptr, nullptr, 0);
        // ParseWrong leaves the error with the caller, so it is delivered here as the unit loop
        // would do; otherwise the test would see no report.
        if (r == ParseWrong) ReportDiagnostic(error);
        return r;
    }

    // `n` bytes of a data file from `offset` (bytes beyond its end are missing).
    static std::vector<uint8_t> Bytes(std::FILE* file, long offset, size_t n) {
        std::vector<uint8_t> out(n);
        // The stream was last used for writing, and C requires a flush or a repositioning before
        // it may be read.
        std::fflush(file);
        std::fseek(file, offset, SEEK_SET);
        // Shrinks the result to the bytes really read. Asking for 64 bytes of a 4-byte file yields
        // 4, so a comparison with the expected bytes also checks where the file ends.
        out.resize(std::fread(out.data(), 1, n, file));
        return out;
    }
    static long FileSize(std::FILE* file) {
        std::fflush(file);
        std::fseek(file, 0, SEEK_END);
        return std::ftell(file);
    }
    // The little-endian bytes of 32-bit words.
    static std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> out;
        // The lowest byte goes first whatever the host's own byte order is: 0xBBA3 gives A3 BB 00
        // 00.
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return out;
    }

    // The result is dereferenced at once, so the name must have been declared by the unit just
    // parsed.
    SymbolRecord& Var(const char* name) { return *Child(GlobalSpace, name); }

    SymbolRecord* block_ = nullptr;
    std::vector<ExprNode> local_;
    ScopeEventList events_;
};

// The index constant of an element entry *(A + i) = value.
int32_t ElementIndex(const ExprNode& assignment) {
    // Walks from the assignment to its left operand, the indirection, then to the sum below it and
    // to the sum's second operand. The at() calls throw on a tree of another shape instead of
    // reading past the children.
    return assignment.children.at(0).children.at(0).children.at(1).value.i32;
}

TEST_F(VariableInitialisationTest, ScalarsGetTheirSectionOffsetAndBytes) {
    struct Case {
        const char* text;
        const char* name;
        uint32_t section;
        int32_t offset;
        std::vector<uint8_t> writable, readOnly;
    } cases[] = {
        {"int x;", "x", 3, 0, {}, {}},
        {"int x = 5;", "x", 2, 0, {5, 0, 0, 0}, {}},
        {"const int x = 5;", "x", 4, 0, {}, {5, 0, 0, 0}},
        {"int a = 1; int b = 0x01020304;", "b", 2, 4, {1, 0, 0, 0, 4, 3, 2, 1}, {}},
        {"double d = 2.5;", "d", 2, 0, {0, 0, 0, 0, 0, 0, 4, 0x40}, {}},
        {"char c = 65; short s = -2;", "s", 2, 2, {65, 0, 0xFE, 0xFF}, {}},
        {"int z; const int k = 3; int w = 9;", "w", 2, 0, {9, 0, 0, 0}, {3, 0, 0, 0}},
        {"int p(6);", "p", 2, 0, {6, 0, 0, 0}, {}},
        {"const int ca[2] = {1, 2};", "ca", 4, 0, {}, {1, 0, 0, 0, 2, 0, 0, 0}},
        {"struct M { mutable int m; int n; }; const M cm = {1, 2};", "cm", 2, 0,
         {1, 0, 0, 0, 2, 0, 0, 0}, {}},
        {"struct S { int v; }; const S cs;", "cs", 3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(ParseGlobalUnit(c.text), ParseEnd) << c.text;
        EXPECT_EQ(Codes(), std::vector<int32_t>{}) << c.text;
        // The words seen here are 2 for initialised writable data, 4 for initialised constants and
        // 3 for variables without bytes in a file. A mutable member sends even a const object to
        // 2, as it may still be written.
        EXPECT_EQ(Var(c.name).sectionWord.word, c.section) << c.text;
        // Each section counts its own offsets with alignment. After a char at 0 the short goes to
        // 2, leaving one padding byte; w gets offset 0 although z and k come before it, since they
        // lie in other sections.
        EXPECT_EQ(Var(c.name).address, c.offset) << c.text;
        EXPECT_EQ(Bytes(DataTempFile, 0, 64), c.writable) << c.text;
        EXPECT_EQ(Bytes(ConstDataTempFile, 0, 64), c.readOnly) << c.text;
        // Constant values are fully settled in the files, so no statement may remain to be run at
        // start-up.
        EXPECT_TRUE(CurrentCompile.GlobalConstructorList.empty()) << c.text;
        TearDown();
    }
}

TEST_F(VariableInitialisationTest, EveryArrayElementGetsItsOwnValue) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"int a[3] = {1, 2, 3};", Words({1, 2, 3})},
        {"int a[4] = {1, 2};", Words({1, 2})},
        {"int a[] = {7, 8, 9};", Words({7, 8, 9})},
        {"int m[2][2] = {1, 2, 3, 4};", Words({1, 2, 3, 4})},
        {"int m[2][2] = {{1, 2}, {3, 4}};", Words({1, 2, 3, 4})},
        {"int m[2][3] = {{1}, {4, 5}};", Words({1, 0, 0, 4, 5})},
        {"struct P { int x, y; }; P a[2] = {{1, 2}, {3, 4}};", Words({1, 2, 3, 4})},
        {"struct P { int x, y; }; P a[2] = {1, 2, 3, 4};", Words({1, 2, 3, 4})},
        {"struct Q { int a; struct { int b, c; } s; }; Q q = {1, 2, 3};", Words({1, 2, 3})},
        {"struct R { int v[2]; int w; }; R r = {{5, 6}, 7};", Words({5, 6, 7})},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(ParseGlobalUnit(c.text), ParseEnd) << c.text;
        EXPECT_EQ(Codes(), std::vector<int32_t>{}) << c.text;
        // Zeros at the end are not written, while gaps before a later value are: {{1}, {4, 5}} in
        // a 2 by 3 array gives 1, 0, 0, 4, 5 and leaves out the sixth element.
        EXPECT_EQ(Bytes(DataTempFile, 0, 64), c.bytes) << c.text;
        EXPECT_TRUE(CurrentCompile.GlobalConstructorList.empty()) << c.text;
        TearDown();
    }
}

TEST_F(VariableInitialisationTest, OpenBoundTakesTheCountOfTheList) {
    ParseGlobalUnit("int a[] = {1, 2, 3}; int b = 4;");
    EXPECT_EQ(Var("a").type.modifiers[0].argument.number, 3);
    // The bound must be filled in before the next variable gets its place: three ints of 4 bytes
    // put b at 12.
    EXPECT_EQ(Var("b").address, 12);
}

TEST_F(VariableInitialisationTest, ShortListInFunctionLeavesAssignmentsAndZeroFill) {
    ASSERT_EQ(ParseLocal("int a[4] = {1, 2};"), ParseParsed);
    // Two assignments for the listed values and one fill for the remainder, in that order.
    ASSERT_EQ(local_.size(), 3u);
    EXPECT_EQ(local_[0].kind, StmtExpression);
    EXPECT_EQ(ElementIndex(local_[0]), 0);
    EXPECT_EQ(local_[0].children[1].value.i32, 1);
    EXPECT_EQ(ElementIndex(local_[1]), 1);
    EXPECT_EQ(local_[1].children[1].value.i32, 2);
    EXPECT_EQ(local_[2].kind, StmtZeroFill);
    // The array has 16 bytes and the two values cover 8, so 8 are left to clear.
    EXPECT_EQ(local_[2].value.u32, 8u);
    EXPECT_EQ(local_[2].count.word, 0u);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].initialised, 1);
    // A variable of a block has no static section, so the word stays 0.
    EXPECT_EQ(block_->children.front().sectionWord.word, 0u);
}

TEST_F(VariableInitialisationTest, LocalStringAndParenthesisedValueStayAsStatements) {
    ASSERT_EQ(ParseLocal("char s[] = \"ab\";"), ParseParsed);
    ASSERT_EQ(local_.size(), 1u);
    EXPECT_EQ(local_[0].kind, StmtStringCopy);
    // The stored literal has two bytes without the terminator, yet the open bound becomes 3
    // because the terminator counts as an element.
    EXPECT_EQ(local_[0].literalBytes, (std::vector<uint8_t>{'a', 'b'}));
    ASSERT_EQ(local_[0].children.size(), 1u);
    EXPECT_EQ(local_[0].children[0].value.symbol, &block_->children.front());
    EXPECT_EQ(block_->children.front().type.modifiers[0].argument.number, 3);

    // ParseLocal appends, so the string's statement and event have to go before the sizes are
    // checked again.
    local_.clear();
    events_.clear();
    ASSERT_EQ(ParseLocal("int n(4);"), ParseParsed);
    ASSERT_EQ(local_.size(), 1u);
    EXPECT_EQ(local_[0].value.u32, 2u);  // the "=" operator
    EXPECT_EQ(local_[0].children[1].value.i32, 4);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].initialised, 1);
}

TEST_F(VariableInitialisationTest, ShortAggregateListZeroFillsFromTheNextMember) {
    ASSERT_EQ(ParseLocal("struct P { int x, y; } p = {1};"), ParseParsed);
    ASSERT_EQ(local_.size(), 2u);
    EXPECT_EQ(local_[0].children[0].valueClass, ValueMemberSelection);
    EXPECT_EQ(local_[1].kind, StmtZeroFill);
    // The structure is 8 bytes long and x takes 4, so the fill covers y alone.
    EXPECT_EQ(local_[1].value.u32, 4u);
    // The zero fill starts at (char*)&p + 4.
    EXPECT_EQ(local_[1].children[0].children[1].value.i32, 4);
}

TEST_F(VariableInitialisationTest, StaticLocalInitialisesOnceBehindItsGuardBit) {
    // Starts from 2 so that the number stored in the guard can be told from a default of 0; taking
    // it moves the counter on to 3.
    CurrentCompile.StaticGuardCount = 2;
    ASSERT_EQ(ParseLocal("static int n = 3;"), ParseParsed);
    ASSERT_EQ(local_.size(), 1u);
    EXPECT_EQ(local_[0].kind, StmtStaticGuard);
    EXPECT_EQ(local_[0].value.u32, 2u);
    ASSERT_EQ(local_[0].children.size(), 1u);
    EXPECT_EQ(local_[0].children[0].value.u32, 2u);  // the "=" operator
    EXPECT_EQ(CurrentCompile.StaticGuardCount, 3u);
    // A constant initialiser does not put a static local into section 2: its assignment runs
    // behind the guard, so it lies in section 3 and the data file stays empty.
    EXPECT_EQ(block_->children.front().sectionWord.word, 3u);
    EXPECT_EQ(FileSize(DataTempFile), 0);
}

TEST_F(VariableInitialisationTest, RunTimeValueStaysInTheConstructionList) {
    ParseGlobalUnit("int f(); int x = 1; int y = x;");
    EXPECT_EQ(Var("y").sectionWord.word, 3u);
    // x is not const, so its value may not be taken at compile time even though it was initialised
    // with 1. The one statement belongs to y; that of x has already turned into bytes.
    ASSERT_EQ(CurrentCompile.GlobalConstructorList.size(), 1u);
    EXPECT_EQ(CurrentCompile.GlobalConstructorList[0].children[0].value.symbol, &Var("y"));
}

TEST_F(VariableInitialisationTest, StringsFillCharArrays) {
    ParseGlobalUnit("char s[] = \"ab\" \"cd\"; char t[2][4] = {\"abc\", \"de\"}; char u[6] = \"x\";");
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_EQ(Var("s").type.modifiers[0].argument.number, 5);
    // s takes five bytes, the four joined characters and the terminator. t then takes two rows of
    // four, which puts u at 13.
    EXPECT_EQ(Var("t").address, 5);
    EXPECT_EQ(Var("u").address, 13);
    // The second row of t is padded to four bytes, while u ends after its terminator: its last
    // four bytes are zeros at the end of the file and are not written.
    std::vector<uint8_t> expected = {'a', 'b', 'c', 'd', 0, 'a', 'b', 'c', 0, 'd', 'e', 0, 0,
                                     'x', 0};
    EXPECT_EQ(Bytes(DataTempFile, 0, 64), expected);
}

TEST_F(VariableInitialisationTest, BitFieldKeepsTheOtherBitsOfItsWord) {
    ParseGlobalUnit("struct B { int a : 3; int b : 5; int c; }; B v = {5, 9, 1};");
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    // Both fields share the first word: 5 in the low three bits and 9 shifted by 3 make 77.
    // Storing the second field must not clear the first, and c goes into the next word.
    EXPECT_EQ(Bytes(DataTempFile, 0, 64), Words({5 | 9 << 3, 1}));
}

TEST_F(VariableInitialisationTest, BitFieldWordBeyondTheEndOfTheFileReadsAsZero) {
    // Two bytes already lie in the file; the bit field's word reaches past them.
    std::fwrite("\xAA\xBB", 1, 2, DataTempFile);
    ParseGlobalUnit("struct B { int a : 4; }; B v = {3};");
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    // The missing upper bytes count as zero, so the word starts as 0x0000BBAA. Only its low four
    // bits are replaced by 3, and the whole word is written back.
    EXPECT_EQ(Bytes(DataTempFile, 0, 64), Words({0xBBA3}));
}

TEST_F(VariableInitialisationTest, FailingReadIsError192WithoutLocation) {
    std::fclose(DataTempFile);
    std::string path = ::testing::TempDir() + "vorel_write_only_data";
    // Opened for writing only, so reading the bit field's word back fails while the file itself is
    // valid.
    DataTempFile = std::fopen(path.c_str(), "wb");
    ASSERT_NE(DataTempFile, nullptr);
    EXPECT_EQ(ParseGlobalUnit("struct B { int a : 4; }; B v = {3};"), ParseEnd);
    ASSERT_EQ(Codes(), std::vector<int32_t>{192});
    // The failure belongs to the file and not to a place in the source, hence the line of -1.
    EXPECT_EQ(Delivery[0].lineNumbers[0], -1);
    std::fclose(DataTempFile);
    // Keeps TearDown from closing the same stream a second time.
    DataTempFile = nullptr;
    std::remove(path.c_str());
}

TEST_F(VariableInitialisationTest, LargeZeroArrayThenIntWritesAtTheFarOffset) {
    ParseGlobalUnit("char big[16777216] = {0}; int x = 7;");
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_EQ(Var("x").address, 16777216);
    // Eight bytes are requested and four come back, so nothing lies behind x.
    EXPECT_EQ(Bytes(DataTempFile, 16777216, 8), Words({7}));
    EXPECT_EQ(Bytes(DataTempFile, 0, 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(FileSize(DataTempFile), 16777220);
}

TEST_F(VariableInitialisationTest, HundredThousandElements) {
    std::string text = "int a[100000] = {";
    for (int i = 0; i < 100000; ++i) text += std::to_string(i) + ",";
    text += "};";
    ParseGlobalUnit(text);
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    // The last element lies at 4 * 99999; one from the middle is checked as well, so that a shift
    // within the list would show.
    EXPECT_EQ(Bytes(DataTempFile, 4 * 99999, 4), Words({99999}));
    EXPECT_EQ(Bytes(DataTempFile, 4 * 12345, 4), Words({12345}));
}

TEST_F(VariableInitialisationTest, DeepNestingIsADiagnostic) {
    // The guard has to be armed before parsing, or the ten thousand levels would not be stopped by
    // it.
    ArmNestingGuard();
    std::string text = "int a[1] = " + std::string(10000, '{') + "1" + std::string(10000, '}') +
                       ";";
    ParseGlobalUnit(text);
    ASSERT_FALSE(Delivery.empty());
    EXPECT_EQ(Delivery[0].code, 1);
    // Column 12 is the second "{", the first one an int element cannot take; the report does not
    // point to some brace deep inside.
    EXPECT_EQ(Delivery[0].columns[0], 12);
}

TEST_F(VariableInitialisationTest, RefusalsCarryCodeTextAndPlace) {
    struct Case {
        const char* text;
        int32_t code;
        int32_t line, column;
        const char* firstText;
    } cases[] = {
        {"int a[] = 5;", 182, 1, 4, "a"},
        {"int& r;", 180, 1, 5, ""},
        {"const int y;", 184, 1, 10, ""},
        {"int a[];", 33, 1, 4, "a"},
        {"char t[3] = \"abc\";", 183, 1, 5, "t"},
        {"char s[2][3] = {\"abc\"};", 183, 1, 16, "\"abc\""},
        {"int a[2] = {1, 2, 3};", 5, 1, 18, "3"},
        {"int a[2] = {{1}, 2};", 1, 1, 12, "{"},
        {"struct C { C(); int v; }; C c = {1};", 1, 1, 32, "{"},
        {"int x = {1};", 1, 1, 8, "{"},
    };
    for (const Case& c : cases) {
        SetUp();
        ParseGlobalUnit(c.text);
        ASSERT_FALSE(Delivery.empty()) << c.text;
        EXPECT_EQ(Delivery[0].code, c.code) << c.text;
        EXPECT_EQ(Delivery[0].lineNumbers[0], c.line) << c.text;
        EXPECT_EQ(Delivery[0].columns[0], c.column) << c.text;
        // An empty firstText is found in every string, so for those rows only the code and the
        // place are really compared.
        EXPECT_NE(Delivery[0].lines[0].find(c.firstText), std::string::npos)
            << c.text << " " << Delivery[0].lines[0];
        TearDown();
    }
}

TEST_F(VariableInitialisationTest, ExtraElementIsError5WithClosingBraceAsSecondText) {
    ErrorRecord error;
    FeedUnit("int a[2] = {1, 2, 3};");
    std::vector<ExprNode> list;
    // Called directly with a list of its own. The surplus element has already been reported when
    // it returns, which is why the outcome is ParseParsed and not an error for the caller.
    EXPECT_EQ(ParseDeclaration(&GlobalSpace, error, &list, nullptr, nullptr, nullptr, 0),
              ParseParsed);
    ASSERT_EQ(Codes(), std::vector<int32_t>{5});
    EXPECT_NE(Delivery[0].lines[0].find("}"), std::string::npos);
}

TEST_F(VariableInitialisationTest, ReferenceIsBoundAtItsDefinition) {
    ParseGlobalUnit("int x; int& r = x;");
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_EQ(Var("r").sectionWord.word, 3u);
    // x has no initialiser and leaves nothing, so the single statement is the binding of r, which
    // is done at run time and puts r in section 3.
    ASSERT_EQ(CurrentCompile.GlobalConstructorList.size(), 1u);
    EXPECT_EQ(CurrentCompile.GlobalConstructorList[0].children[0].value.symbol, &Var("r"));
}

}  // namespace
