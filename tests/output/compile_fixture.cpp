/*
 * Gives each test a fresh directory under /tmp and runs CompileCppFile on sources written there. A
 * text passes through WriteFile, ArgumentsFor and Compile, and the target's bytes are read back or
 * the target is run. Diagnostics return through a plain C callback without a context argument, so
 * the running test is found through the namespace variables Receiver and Answer. SetUp must set
 * both before a compile and TearDown detaches the list, which allows one active fixture at a time.
 */
#include "compile_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "host/asm_error_text.h"
#include "host/asm_line_parser.h"
#include "host/include_resolver.h"
#include "host/instruction_encoder.h"
#include "host/number_value.h"

namespace compiletest {

namespace {

// Not owned; while it is null, diagnostics are dropped but still answered.
std::vector<HostDiagnostic>* Receiver = nullptr;
// The host's answer to each diagnostic (nonzero: stop).
int32_t Answer = 0;

extern "C" int32_t VOREL_CDECL KeepDiagnostic(int32_t code, const char* texts, const char* const*,
                                              const int32_t* lines, const int32_t*) {
    // Only the first line number is kept. Absent texts become an empty string and absent lines
    // become -1, so a diagnostic without a position is still recorded.
    if (Receiver) Receiver->push_back({code, texts ? texts : "", lines ? lines[0] : -1});
    return Answer;
}

void RemoveTree(const std::string& directory) {
    // The quotes keep the path one word for the shell; it comes from the mkdtemp pattern, which
    // contains no quote itself.
    std::string command = "rm -rf '" + directory + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << directory;
}

}  // namespace

void CompileTest::SetUp() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vorel-compile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    Receiver = &reported;
    // An earlier test in the same process may have asked for a stop.
    Answer = 0;
}

void CompileTest::TearDown() {
    // The list dies with the fixture, so the pointer must not outlive the test.
    Receiver = nullptr;
    RemoveTree(directory);
}

std::string CompileTest::WriteFile(const std::string& name, const std::string& text) const {
    std::string path = Path(name);
    // Replaces an existing file of that name. The stream is closed on return, so the text is
    // complete on disk before a compile opens it.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

std::vector<uint8_t> CompileTest::ReadFile(const std::string& path) {
    // A stream that could not be opened equals the end iterator at once, which gives the empty
    // vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool CompileTest::Exists(const std::string& path) {
    struct stat st;
    // True for directories as well as files, on which the tests with directories as output paths
    // rely.
    return stat(path.c_str(), &st) == 0;
}

CompileArguments CompileTest::ArgumentsFor(const std::string& source) const {
    CompileArguments a;
    a.source = source;
    a.target = Path("unit.krx");
    a.data = Path("data.tmp");
    a.code = Path("code.tmp");
    a.readOnly = Path("rodata.tmp");
    return a;
}

void CompileTest::StopAtFirstDiagnostic() { Answer = 1; }

int32_t CompileTest::Compile(const CompileArguments& a) {
    return CompileCppFile(a.source.c_str(), a.target.c_str(), HostEncodeInstruction,
                          HostParseAsmLine, HostAsmErrorText, KeepDiagnostic, HostResolveInclude,
                          HostNumberValue, a.data.c_str(), a.code.c_str(), a.readOnly.c_str(),
                          a.debugInfo, a.pchHeaderName, a.pchPath);
}

std::vector<uint8_t> CompileTest::CompileText(const std::string& text, uint32_t debugInfo) {
    return CompileSourceFile(WriteFile("unit.cpp", text), debugInfo);
}

std::vector<uint8_t> CompileTest::CompileSourceFile(const std::string& source, uint32_t debugInfo) {
    CompileArguments a = ArgumentsFor(source);
    a.debugInfo = debugInfo;
    reported.clear();
    int32_t result = Compile(a);
    EXPECT_EQ(result, 0);
    // Shows what the compiler said, as the result alone gives only a number.
    for (const HostDiagnostic& d : reported)
        ADD_FAILURE() << "diagnostic " << d.code << " at line " << d.line << ": " << d.text;
    return ReadFile(a.target);
}

ProgramRunResult CompileTest::CompileAndRun(const std::string& text,
                                            const ProgramRunOptions& options) {
    return CompileFileAndRun(WriteFile("unit.cpp", text), options);
}

ProgramRunResult CompileTest::CompileFileAndRun(const std::string& source,
                                                const ProgramRunOptions& options) {
    // No bytes means that there is no target to run; the failure has already been recorded, and
    // the caller gets a default result.
    if (CompileSourceFile(source).empty()) return ProgramRunResult();
    return RunTargetFile(Path("unit.krx"), options);
}

std::vector<std::string> Codes(const std::vector<HostDiagnostic>& reported) {
    std::vector<std::string> out;
    for (const HostDiagnostic& d : reported) out.push_back(std::to_string(d.code) + ": " + d.text);
    return out;
}

}  // namespace compiletest
