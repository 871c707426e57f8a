// Programs compiled through CompileCppFile and run on the emulator: a
// statement without code, how a run that goes wrong ends, the debug part and
// line records, and a precompiled header.
#include "compile_fixture.h"
#include "program_files.h"

#include <algorithm>
#include <cstring>

#include "host/debug_part_layout.h"
#include "host/emulator_runner.h"
#include "host/host_runtime.h"
#include "host/target_image.h"
#include "host/target_loader.h"

namespace compiletest {
namespace {

// The C runtime's declarations the test programs include.
const std::string kRuntime = ProgramsFileText("runtime.h");

using EndToEndTest = CompileTest;

// Reads a target file and the header of its debug part.
::testing::AssertionResult ReadImageAndDebugHeader(const std::vector<uint8_t>& file,
                                                   TargetImage& image, DebugPartHeader& header) {
    std::string error;
    if (!ReadTargetImage(file, image, error)) return ::testing::AssertionFailure() << error;
    if (!ReadDebugPartHeader(image.debugPart, header))
        return ::testing::AssertionFailure() << "the debug part's header does not read";
    return ::testing::AssertionSuccess();
}

// A statement the code generator cannot make code for (a cast from a virtual
// base down to its derived class) fails the compile with 191 and leaves no
// target, rather than dropping the statement and running the rest.
TEST_F(EndToEndTest, AStatementWithoutCodeFailsTheCompile) {
    CompileArguments a = ArgumentsFor(WriteFile(
        "unit.cpp", std::string(kRuntime) +
                        "struct VBase { int v; };\n"
                        "struct Virt : virtual VBase { int w; };\n"
                        "int main() { Virt v; VBase* pb = &v; Virt* pv = (Virt*)pb;\n"
                        "printf(\"after\\n\"); return pv->w; }\n"));
    WriteFile("unit.krx", "an earlier target");
    EXPECT_NE(Compile(a), 0);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported[0].code, 191);
    EXPECT_FALSE(Exists(a.target));
}

TEST_F(EndToEndTest, ARunawayProgramEndsWithAClearMessage) {
    ProgramRunOptions options;
    options.instructionBudget = 100000;
    ProgramRunResult r = CompileAndRun("int spin(int n) { while (n >= 0) n = n | 1; return n; }\n"
                                       "int main() { return spin(1); }\n",
                                       options);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("budget of 100000 instructions"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("spin"), std::string::npos) << r.error;
}

// Without an instruction count a run goes at the emulator's full speed while
// keepGoing is asked many times; with a count it goes in slices that stop and
// resume the machine many times, also at host functions: the result is exact
// either way, and the output streams out as written.
TEST_F(EndToEndTest, ARunInManySlicesComputesWhatOneRunDoes) {
    const std::string loop =
        "unsigned mix(int n) { unsigned h = 1;\n"
        "  for (int i = 0; i < n; i++) { h = h * 31 + (unsigned)i; if (h & 1) h ^= 0x5555; }\n"
        "  return h; }\n";
    // A free run is fast: it runs ten times as long, to be asked as often.
    const struct {
        uint64_t budget;
        const char* rounds;
        const char* printed;
    } runs[] = {{0, "10000000", "1242812790\n"}, {10000000000ull, "1000000", "4266890614\n"}};
    for (const auto& run : runs) {
        const std::string program = kRuntime + "extern \"C\" int abs(int);\n" + loop +
                                    "int main() { printf(\"%u\\n\", mix(" + run.rounds + "));\n"
                                    "  for (int i = 0; i < 100000; i++) if (abs(i) < 0) return 1;\n"
                                    "  return mix(" + run.rounds + ") & 0x7F; }\n";
        ProgramRunOptions options;
        options.instructionBudget = run.budget;
        std::string streamed;
        int passes = 0;
        options.streamOutput = [&](const std::string& text) { streamed += text; };
        options.keepGoing = [&]() { return ++passes > 0; };
        ProgramRunResult r = CompileAndRun(program, options);
        ASSERT_TRUE(r.completed) << run.budget << ": " << r.error;
        EXPECT_EQ(r.exitStatus, 118) << run.budget;
        EXPECT_EQ(streamed, run.printed) << run.budget;
        EXPECT_TRUE(r.output.empty()) << run.budget;
        EXPECT_GT(passes, 2) << run.budget;
    }
}

// The output a program prints while the watchdog passes it on arrives whole
// and in order.
TEST_F(EndToEndTest, OutputPassedOnDuringTheRunArrivesWholeAndInOrder) {
    ProgramRunOptions options;
    std::string streamed;
    int passes = 0;
    options.streamOutput = [&](const std::string& text) { streamed += text; };
    options.keepGoing = [&]() { return ++passes > 0; };
    ProgramRunResult r = CompileAndRun(kRuntime +
                                           "int main() { for (int i = 0; i < 100000; i++) printf(\"%d\\n\", i);\n"
                                           "  return 0; }\n",
                                       options);
    ASSERT_TRUE(r.completed) << r.error;
    std::string expected;
    for (int i = 0; i < 100000; i++) expected += std::to_string(i) + "\n";
    EXPECT_EQ(streamed, expected);
    EXPECT_GT(passes, 0);
}

TEST_F(EndToEndTest, TheTimeLimitAndAnInterruptStopAnEndlessLoop) {
    const std::string program = kRuntime + "int spin(int n) { while (n >= 0) n = n | 1; return n; }\n"
                                           "int main() { printf(\"start\\n\"); return spin(1); }\n";
    ProgramRunOptions options;
    options.timeLimitSeconds = 1;
    std::string streamed;
    options.streamOutput = [&](const std::string& text) { streamed += text; };
    ProgramRunResult r = CompileAndRun(program, options);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("time limit of 1 s"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("spin"), std::string::npos) << r.error;
    EXPECT_EQ(streamed, "start\n");
    options.timeLimitSeconds = 0;
    int passes = 0;
    options.keepGoing = [&]() { return ++passes < 3; };
    r = CompileAndRun(program, options);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("interrupted in int _cdecl spin(int)"), std::string::npos) << r.error;
}

TEST_F(EndToEndTest, AMemoryFaultNamesTheAddressAndTheFunction) {
    ProgramRunResult r = CompileAndRun("int peek(int* p) { return *p; }\n"
                                       "int main() { return peek((int*)0x12345678); }\n");
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.error.find("0x12345678"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("peek"), std::string::npos) << r.error;
}

// A division by zero (and INT_MIN / -1, the other divide error) is named as
// such, with the function, and with the source line when the target has
// line records.
TEST_F(EndToEndTest, ADivideErrorIsNamedWithItsFunctionAndLine) {
    const std::string program = "int zero = 0; int minus = -1;\n"
                                "int divide(int a, int b) {\n"
                                "    return a / b;\n"
                                "}\n"
                                "int main() { return divide(7, zero) + divide(-2147483647 - 1, minus); }\n";
    ProgramRunResult r = CompileAndRun(program);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.error.find("integer division fault in int _cdecl divide(int,int) (instruction at 0x"), 0u)
        << r.error;
    std::vector<uint8_t> target = CompileText(program, 1);
    TargetImage image;
    std::string error;
    ASSERT_TRUE(ReadTargetImage(target, image, error)) << error;
    ProgramMachine machine;
    ASSERT_TRUE(LoadProgram(machine, image, error)) << error;
    r = RunLoadedProgram(machine, ProgramRunOptions());
    EXPECT_NE(r.error.find("unit.cpp line 3)"), std::string::npos) << r.error;
    r = CompileAndRun("int minus = -1;\nint main() { int m = -2147483647 - 1; return m / minus; }\n");
    EXPECT_EQ(r.error.find("integer division fault in _main"), 0u) << r.error;
}

// The loaded program's memory, for the debugger exports.
EmulatorRunner* DebuggedRunner = nullptr;
extern "C" int32_t VOREL_CDECL ReadDebugged(uint32_t address, void* buffer, uint32_t size) {
    return DebuggedRunner && DebuggedRunner->Read(address, buffer, size);
}

// With -g the debug part is loaded back through the exports from the running
// program's memory: the functions it names lie where the code has them.
TEST_F(EndToEndTest, TheDebugPartDescribesTheCode) {
    std::vector<uint8_t> file = CompileText(std::string(kRuntime) +
                                            "int twice(int x) { return 2 * x; }\n"
                                            "int main() { return twice(4); }\n",
                                            1);
    TargetImage image;
    std::string error;
    ASSERT_TRUE(ReadTargetImage(file, image, error)) << error;
    ASSERT_FALSE(image.debugPart.empty());
    EmulatorRunner runner;
    HostRuntime runtime;
    PlacedTarget placed;
    ASSERT_TRUE(LoadTargetImage(runner, image, runtime.Bindings(), placed, error)) << error;
    ASSERT_NE(placed.debugPartAddress, 0u);
    DebugPartHeader header;
    ASSERT_TRUE(ReadDebugPartHeader(image.debugPart, header));
    ASSERT_EQ(header.fileNames.size(), 1u);
    EXPECT_NE(header.fileNames[0].find("unit.cpp"), std::string::npos);
    EXPECT_GT(header.lineRecordCount, 1u);
    uint32_t mainEntry = 0;
    for (const TargetGlobalSymbol& g : image.globals)
        if (IsMainFunctionName(g.name)) mainEntry = g.address;
    EXPECT_EQ(header.mainPosition, mainEntry);
    DebuggedRunner = &runner;
    LoadCPPDebugInfo(placed.debugPartAddress + header.blockOffset, ReadDebugged, placed.sectionBase[1],
                     placed.sectionBase[2], placed.sectionBase[3], placed.sectionBase[4]);
    DebuggedRunner = nullptr;
    int found = 0;
    for (const TargetGlobalSymbol& g : image.globals) {
        if (g.section != 1) continue;
        uint32_t start = 0;
        char* name = nullptr;
        int32_t convention = 0;
        uint32_t size = GetFunctionInfoFromAddr(placed.sectionBase[1] + g.address + 1, &start,
                                                &name, &convention);
        std::string readable = TransExterSymbolNameToReadable(g.name.c_str());
        if (readable.find("twice") == std::string::npos && !IsMainFunctionName(g.name)) continue;
        ++found;
        EXPECT_GT(size, 1u) << readable;
        EXPECT_EQ(start, placed.sectionBase[1] + g.address) << readable;
        ASSERT_NE(name, nullptr) << readable;
        EXPECT_NE(readable.find(name), std::string::npos) << readable << " / " << name;
        EXPECT_EQ(convention, 2) << readable;
        DeleteMemory(name);
    }
    EXPECT_EQ(found, 2);
    ClearDebugInfo();
}

// The body of a member function defined in its class is compiled later from
// its saved tokens; its line records name the same lines as the identical body
// of a member defined outside the class.
TEST_F(EndToEndTest, LineRecordsOfAnInClassBodyNameItsOwnLines) {
    std::vector<uint8_t> file = CompileText("struct P {\n"        // 1
                                            "  int a;\n"          // 2
                                            "  int h(int x) {\n"  // 3
                                            "    a = x;\n"        // 4
                                            "    return a + 1;\n" // 5
                                            "  }\n"               // 6
                                            "  int g(int x);\n"   // 7
                                            "};\n"                // 8
                                            "int P::g(int x) {\n" // 9
                                            "  a = x;\n"          // 10
                                            "  return a + 1;\n"   // 11
                                            "}\n"                 // 12
                                            "int main() { P p; return p.h(1) + p.g(2); }\n",
                                            1);
    TargetImage image;
    DebugPartHeader header;
    ASSERT_TRUE(ReadImageAndDebugHeader(file, image, header));
    std::vector<uint32_t> lines;
    for (const DebugLineRecord& l : header.lines) lines.push_back(l.line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<uint32_t>{3, 4, 5, 6, 9, 10, 11, 12, 13}));
    uint32_t inClass = 0, outside = 0;
    ASSERT_TRUE(FindLineStart(header, 1, 3, inClass));
    ASSERT_TRUE(FindLineStart(header, 1, 9, outside));
    for (uint32_t step = 1; step <= 3; ++step) {
        uint32_t a = 0, b = 0;
        ASSERT_TRUE(FindLineStart(header, 1, 3 + step, a)) << step;
        ASSERT_TRUE(FindLineStart(header, 1, 9 + step, b)) << step;
        EXPECT_EQ(a - inClass, b - outside) << "line " << 3 + step;
    }
}

// The function records of the debug block, every one of them (member, nested
// class, static and template functions, which have no global symbol), named
// within their namespaces and classes; the variables of every shape of type
// words before them are stepped over. A part cut anywhere inside the tree is
// refused.
TEST_F(EndToEndTest, TheDebugFunctionsAreReadWithTheirScopes) {
    std::vector<uint8_t> file = CompileText(
        "namespace geo {\n"
        "struct Box {\n"
        "  int w; unsigned bits : 3; int* p[2]; int& (*f)(int);\n"
        "  static int count;\n"
        "  int Area() const { return w * w; }\n"
        "  struct Inner { int Get() { return 5; } };\n"
        "};\n"
        "int Box::count = 0;\n"
        "enum Kind { A, B = 4 };\n"
        "static int helper(int v) { const char* s = \"x\"; int local[3]; local[0] = v; return local[0] + *s; }\n"
        "}\n"
        "template <class T> T larger(T a, T b) { return a > b ? a : b; }\n"
        "int main() { geo::Box b; b.w = 2; geo::Box::Inner i;\n"
        "  return b.Area() + geo::helper(1) + i.Get() + larger(1, 2); }\n",
        1);
    TargetImage image;
    DebugPartHeader header;
    ASSERT_TRUE(ReadImageAndDebugHeader(file, image, header));
    std::vector<DebugFunctionRecord> functions;
    ASSERT_TRUE(ReadDebugFunctions(image.debugPart, header, functions));
    std::vector<std::string> names;
    for (const DebugFunctionRecord& f : functions) {
        names.push_back(f.name);
        EXPECT_GT(f.size, 0u) << f.name;
        EXPECT_LE(uint64_t{f.start} + f.size, image.code.size()) << f.name;
        if (f.name == "main") {
            EXPECT_EQ(f.start, header.mainPosition);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"geo::Box::Area", "geo::Box::Inner::Get",
                                               "geo::helper", "larger<int>", "main"}));
    for (size_t cut = header.blockOffset; cut < image.debugPart.size(); ++cut) {
        std::vector<uint8_t> part(image.debugPart.begin(), image.debugPart.begin() + cut);
        functions.clear();
        EXPECT_FALSE(ReadDebugFunctions(part, header, functions)) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace compiletest

namespace compiletest {
namespace {

// A header compiled once into a precompiled header and loaded in place of
// its #include: the program runs as it does with the header's text.
TEST_F(EndToEndTest, AProgramUsingAPrecompiledHeaderRunsAsWithItsText) {
    WriteFile("common.h", std::string(kRuntime) +
                              "struct Counter { int n; Counter() { n = 40; } int Next() { return ++n; } };\n"
                              "inline int twice(int x) { return 2 * x; }\n");
    CompileArguments create = ArgumentsFor(Path("common.h"));
    std::string pch = Path("common.pch");
    create.target = pch;
    create.pchPath = pch.c_str();
    ASSERT_EQ(Compile(create), 0) << ::testing::PrintToString(Codes(reported));
    const char* program =
        "#include \"common.h\"\n"
        "Counter counter;\n"
        "int main() { printf(\"%d\\n\", twice(counter.Next())); return 1; }\n";
    ProgramRunResult included = CompileAndRun(program);
    // The header as the #include resolves it: beside the including file. Its
    // text is made unusable, so only a load can give the program its names.
    std::string header = Path("common.h");
    WriteFile("common.h", "#error the header's text was read\n");
    CompileArguments use = ArgumentsFor(WriteFile("unit.cpp", program));
    use.pchHeaderName = header.c_str();
    use.pchPath = pch.c_str();
    ASSERT_EQ(Compile(use), 0) << ::testing::PrintToString(Codes(reported));
    ProgramRunResult loaded = RunTargetFile(use.target, ProgramRunOptions());
    EXPECT_TRUE(loaded.completed) << loaded.error;
    EXPECT_EQ(loaded.output, "82\n");
    EXPECT_EQ(loaded.exitStatus, 1);
    EXPECT_EQ(included.output, loaded.output);
}

}  // namespace
}  // namespace compiletest
