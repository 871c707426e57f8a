// Whole compiles through the exported CompileCppFile with the stand-in host's
// callbacks, in a directory of the test's own, and runs of the result.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api/vorel.h"
#include "host/program_runner.h"

namespace compiletest {

// What the host was told in one compile.
struct HostDiagnostic {
    int32_t code;
    std::string text;  // the first message line, GBK
    int32_t line;
};

// The paths of one compile's arguments.
struct CompileArguments {
    std::string source, target, data, code, readOnly;
    uint32_t debugInfo = 0;
    const char* pchHeaderName = nullptr;
    const char* pchPath = nullptr;
};

class CompileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the test's directory.
    std::string Path(const std::string& name) const { return directory + "/" + name; }
    // Writes `text` (GBK) to the file `name` of the test's directory; its path.
    std::string WriteFile(const std::string& name, const std::string& text) const;
    // The bytes of a file; empty when it does not exist.
    static std::vector<uint8_t> ReadFile(const std::string& path);
    static bool Exists(const std::string& path);

    // The arguments of a compile of `source` into "unit.krx" with temporaries beside it.
    CompileArguments ArgumentsFor(const std::string& source) const;
    // From now on the host answers every diagnostic with stop.
    void StopAtFirstDiagnostic();
    // CompileCppFile's result; the diagnostics land in `reported`.
    int32_t Compile(const CompileArguments& arguments);
    // Writes `text` as "unit.cpp" and compiles it; fails the test on a diagnostic.
    // The target file's bytes.
    std::vector<uint8_t> CompileText(const std::string& text, uint32_t debugInfo = 0);
    // Compiles the file at `source` like CompileText.
    std::vector<uint8_t> CompileSourceFile(const std::string& source, uint32_t debugInfo = 0);
    // Compiles `text` and runs it.
    ProgramRunResult CompileAndRun(const std::string& text,
                                   const ProgramRunOptions& options = ProgramRunOptions());
    // Compiles the source file at `source` into "unit.krx" and runs it.
    ProgramRunResult CompileFileAndRun(const std::string& source,
                                       const ProgramRunOptions& options = ProgramRunOptions());

    std::string directory;
    std::vector<HostDiagnostic> reported;
};

// The diagnostics as "code: first line" texts.
std::vector<std::string> Codes(const std::vector<HostDiagnostic>& reported);

}  // namespace compiletest
