// The stand-in host's diagnostic sink: UTF-8 lines in compiler form and its
// stop-or-go-on setting, fed by the library's reporter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "host/diagnostic_sink.h"
#include "core/compile_state.h"
#include "preprocessor/preprocessor_state.h"

namespace {

// Routes reports through HostPrintDiagnostic() into a temporary file, so a test reads back the
// exact bytes printed. SetUp() and TearDown() both reset the shared state, as the sink and the
// reporter are globals.
class SinkTest : public ::testing::Test {
protected:
    std::FILE* capture = nullptr;

    void SetUp() override {
        ResetDiagnostics();
        ResetDiagnosticSink();
        capture = std::tmpfile();
        ASSERT_NE(capture, nullptr);
        DiagnosticSink.out = capture;
        DiagnosticCallback = HostPrintDiagnostic;
        Preprocessor.fileNames = {"src/a.cpp", "src/b.h"};
    }
    void TearDown() override {
        ResetDiagnostics();
        ResetDiagnosticSink();
        DiagnosticCallback = nullptr;
        Preprocessor.fileNames.clear();
        std::fclose(capture);
    }
    std::string Printed() {
        std::string text;
        // Reading starts at the beginning and leaves the position at the end, so each call returns
        // the whole output so far.
        std::rewind(capture);
        for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
        return text;
    }
    static ErrorRecord Error(uint32_t code, const char* name) {
        ErrorRecord e;
        // File 1 is the first of fileNames, and column 4 prints as 5.
        SetErrorAt(e, code, 1, 3, 4);
        e.firstText = name;
        return e;
    }
};

// Reports code 10 with its second line at the class's definition.
bool ReportWithDefinition() {
    // c lives in this stack frame and e points to it, so the report has to be made before
    // returning.
    SymbolRecord c;
    c.name = "类甲";
    c.definitionFile = 2;
    c.definitionLine = 9;
    ErrorRecord e;
    SetErrorAt(e, 10, 1, 3, 4);
    e.firstText = "名字";
    e.relatedSymbol = &c;
    return ReportDiagnostic(e);
}

TEST_F(SinkTest, GbkMessagePrintsAsUtf8Lines) {
    EXPECT_FALSE(ReportWithDefinition());
    EXPECT_EQ(Printed(), std::string(u8"src/a.cpp:3:5: error 010: '名字'不是一个类。\n"
                                     u8"src/b.h:9: note: 请参看'类甲'的定义。\n"));
}

// The form MSVC prints, behind a setting: every line an error.
TEST_F(SinkTest, MsvcStyleOnRequest) {
    DiagnosticSink.msvcStyle = true;
    EXPECT_FALSE(ReportWithDefinition());
    EXPECT_EQ(Printed(), std::string(u8"src/a.cpp(3,5): error 010: '名字'不是一个类。\n"
                                     u8"src/b.h(9): error 010: 请参看'类甲'的定义。\n"));
}

TEST_F(SinkTest, LineWithoutLocationAndBadBytes) {
    // Two zeros end the block. 0xFF and the lone 0x81 each print as a question mark, and a null
    // file with line -1 leaves out the location.
    const char block[] = "ab\xff\x81\0\0";
    const char* files[] = {nullptr};
    int32_t lines[] = {-1}, columns[] = {-1};
    EXPECT_EQ(HostPrintDiagnostic(229, block, files, lines, columns), 0);
    EXPECT_EQ(Printed(), "error 229: ab??\n");
}

TEST_F(SinkTest, StopsAfterTheSetNumberOfErrors) {
    DiagnosticSink.stopAfter = 2;
    EXPECT_FALSE(ReportDiagnostic(Error(1, "a")));
    EXPECT_TRUE(ReportDiagnostic(Error(1, "b")));
    // Once the limit is reached, later errors answer stop too, and are still counted.
    EXPECT_TRUE(ReportDiagnostic(Error(1, "c")));
    EXPECT_EQ(DiagnosticReports.ErrorCount, 3);

    ResetDiagnosticSink();  // the default goes on, however many arrive
    DiagnosticSink.out = capture;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(ReportDiagnostic(Error(1, "d")));
    // Counts from the reset: the three earlier errors are not in it.
    EXPECT_EQ(DiagnosticSinkCount, 5);
}

}  // namespace
