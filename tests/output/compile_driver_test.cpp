// The compile driver through CompileCppFile: which files it opens, keeps and
// removes, the paths it refuses, stops, and compiles that leave nothing behind.
#include <unistd.h>

#include <cstring>

#include "compile_fixture.h"
#include "host/instruction_encoder.h"

namespace compiletest {
namespace {

// The global object with both a constructor and a destructor makes the unit need construction and
// destruction entries besides the code of main.
const char* const kProgram =
    "extern \"C\" int printf(const char*, ...);\n"
    "struct Counter { int n; Counter() { n = 1; } ~Counter() { n = 0; } };\n"
    "Counter counter;\n"
    "int main() { return counter.n; }\n";

using DriverTest = CompileTest;

TEST_F(DriverTest, SuccessKeepsTheTargetAndRemovesTheTemporaries) {
    CompileArguments a = ArgumentsFor(WriteFile("unit.cpp", kProgram));
    EXPECT_EQ(Compile(a), 0);
    EXPECT_TRUE(reported.empty());
    std::vector<uint8_t> target = ReadFile(a.target);
    // An assertion, not an expectation: the comparison of the first four bytes below must not read
    // past a shorter file.
    ASSERT_GE(target.size(), 68u);
    EXPECT_EQ(std::memcmp(target.data(), "KRX\x01", 4), 0);
    for (const std::string* p : {&a.data, &a.code, &a.readOnly}) EXPECT_FALSE(Exists(*p)) << *p;
}

// The planted files bear the names that ArgumentsFor gives the target and the code temporary. Both
// must go although the compile ends at the source it cannot open, so that a failed build never
// leaves an old result that looks like a new one.
TEST_F(DriverTest, AMissingSourceIsReportedAndAnEarlierTargetRemoved) {
    CompileArguments a = ArgumentsFor(Path("missing.cpp"));
    WriteFile("unit.krx", "an earlier target");
    WriteFile("code.tmp", "an earlier temporary");
    EXPECT_EQ(Compile(a), 1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, 228);
    EXPECT_EQ(reported[0].text.find(a.source) != std::string::npos, true) << reported[0].text;
    EXPECT_FALSE(Exists(a.target));
    EXPECT_FALSE(Exists(a.code));
}

// A failed compile removes files of the target's and temporaries' names, but
// an (empty) directory of such a name stays: only files are removed.
TEST_F(DriverTest, AFailedCompileRemovesFilesButNoDirectory) {
    // The first compile has a directory as its target, the second has directories as its
    // temporaries and an ordinary file as its target. Only the ordinary file may disappear.
    CompileArguments a = ArgumentsFor(WriteFile("unit.cpp", "int a; int a;\n"));
    ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
    a.target = Path("out");
    EXPECT_EQ(Compile(a), 1);
    EXPECT_EQ(reported[0].code, 229);
    EXPECT_TRUE(Exists(a.target));
    // Brings the target back to unit.krx; the temporaries keep their usual names until the loop
    // below gives each a suffix.
    a = ArgumentsFor(a.source);
    for (std::string* temporary : {&a.data, &a.code, &a.readOnly}) {
        *temporary += ".dir";
        // The directory is made at exactly the path the compile receives, for instance
        // data.tmp.dir, so an attempt to remove it by name would meet the directory.
        ASSERT_EQ(mkdir(temporary->c_str(), 0700), 0);
    }
    WriteFile("unit.krx", "an earlier target");
    reported.clear();
    EXPECT_EQ(Compile(a), 1);
    for (const std::string* temporary : {&a.data, &a.code, &a.readOnly})
        EXPECT_TRUE(Exists(*temporary)) << *temporary;
    EXPECT_FALSE(Exists(a.target));
}

// Every way an output path can name a file that another argument names: the
// compile refuses it, and every file stays as it was.
TEST_F(DriverTest, PathsNamingTheSameFileAreRefusedAndNothingIsTouched) {
    std::string source = WriteFile("unit.cpp", kProgram);
    // The directory must exist for "sub/../unit.cpp" to resolve: the system looks up each
    // component, also one that a later ".." leaves again.
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
    // A hard link is a second name of the same file with no textual likeness to the first, so a
    // comparison of path texts, even of normalized ones, would not find this clash.
    ASSERT_EQ(link(source.c_str(), Path("linked.cpp").c_str()), 0);
    struct Case {
        const char* what;
        // A pointer to member lets every case replace one path of otherwise distinct arguments, so
        // the refusal can only come from that one clash.
        std::string CompileArguments::*field;
        std::string path;
        int32_t code;
    } cases[] = {
        {"target is the source", &CompileArguments::target, source, 229},
        {"target through ..", &CompileArguments::target, Path("sub/../unit.cpp"), 229},
        {"target a hard link of the source", &CompileArguments::target, Path("linked.cpp"), 229},
        {"data temporary is the source", &CompileArguments::data, Path("./unit.cpp"), 230},
        {"code temporary is the target", &CompileArguments::code, Path("sub/../unit.krx"), 230},
        {"read-only temporary is the data one", &CompileArguments::readOnly, Path("data.tmp"), 230},
    };
    // A clash of the target gives 229 and a clash of a temporary 230. In the last case the test
    // itself never creates data.tmp, so there the two arguments agree by their path and not by a
    // file that was put there.
    for (const Case& c : cases) {
        // Written anew for each case, so a case that damaged the target cannot make the following
        // ones fail as well.
        WriteFile("unit.krx", "an earlier target");
        CompileArguments a = ArgumentsFor(source);
        a.*c.field = c.path;
        reported.clear();
        EXPECT_EQ(Compile(a), 1) << c.what;
        ASSERT_EQ(reported.size(), 1u) << c.what;
        EXPECT_EQ(reported[0].code, c.code) << c.what;
        // The source is read back through its own name. A write through the hard link or through
        // "sub/.." would show here too, since all these names lead to the same bytes.
        std::vector<uint8_t> kept = ReadFile(source);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), kProgram) << c.what;
        std::vector<uint8_t> target = ReadFile(Path("unit.krx"));
        EXPECT_EQ(std::string(target.begin(), target.end()), "an earlier target") << c.what;
    }
}

// The result -1 tells a stop by the host from a count of errors, which is positive. The valid
// declarations behind the duplicate give the compile something to go on with if it ignored the
// answer.
TEST_F(DriverTest, AStopReturnsMinusOneAndRemovesTheTarget) {
    CompileArguments a = ArgumentsFor(WriteFile("unit.cpp", "int a; int a; int b;\nint main() { return 0; }\n"));
    StopAtFirstDiagnostic();
    EXPECT_EQ(Compile(a), -1);
    EXPECT_EQ(Codes(reported).size(), 1u);
    EXPECT_FALSE(Exists(a.target));
}

TEST_F(DriverTest, ErrorsAreCountedAndRemoveTheTarget) {
    CompileArguments a = ArgumentsFor(WriteFile("unit.cpp", "int a; int a;\nint main() { return x; }\n"));
    // Here the host lets the compile go on. The second declaration of a and the undeclared x are
    // independent errors, so a result of at least 2 shows that the first did not end the compile,
    // and the result must equal the number of callbacks.
    int32_t result = Compile(a);
    EXPECT_EQ(result, static_cast<int32_t>(reported.size()));
    EXPECT_GE(result, 2);
    EXPECT_FALSE(Exists(a.target));
}

// A counting encoder: an erroneous unit must not reach the encoder at all,
// not even for its global construction and destruction entries.
int32_t EncoderCalls = 0;
// Counts in a namespace variable because the callback has no argument for a context. It passes
// every call on to the real encoder, so counting does not change what the compile gets back.
extern "C" int32_t VOREL_CDECL CountingEncoder(const HostAsmRecord* record, uint32_t position,
                                               uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d,
                                               uint32_t* e, uint8_t* f, uint8_t* buffer) {
    ++EncoderCalls;
    return HostEncodeInstruction(record, position, a, b, c, d, e, f, buffer);
}

// The error stands in front of a program that is valid by itself. An encoder call would therefore
// mean that code was generated for the sound rest of an erroneous unit.
TEST_F(DriverTest, AnErroneousUnitGeneratesNoCode) {
    std::string source = WriteFile("unit.cpp", std::string("int broken = undeclared;\n") + kProgram);
    CompileArguments a = ArgumentsFor(source);
    EncoderCalls = 0;
    // Called directly because Compile always passes the ordinary encoder. The lambda answers 0, so
    // the compile continues behind the error instead of stopping there, and it records nothing in
    // the fixture's list.
    EXPECT_GT(CompileCppFile(a.source.c_str(), a.target.c_str(), CountingEncoder, nullptr, nullptr,
                             [](int32_t, const char*, const char* const*, const int32_t*,
                                const int32_t*) -> int32_t { return 0; },
                             nullptr, nullptr, a.data.c_str(), a.code.c_str(), a.readOnly.c_str(),
                             0, nullptr, nullptr),
              0);
    // Must be 0 and not merely small: the reset before the compile makes every counted call one of
    // this unit.
    EXPECT_EQ(EncoderCalls, 0);
    // The same program without the error does reach it.
    a.source = WriteFile("good.cpp", kProgram);
    EXPECT_EQ(Compile(a), 0);
}

// The unit loop's ends: an empty unit, a stray closing brace, a cut-off declaration.
TEST_F(DriverTest, UnitLoopEnds) {
    // The whole list of codes is compared, so a follow-up diagnostic fails the case too. The stray
    // brace, for example, may give code 1 once and nothing for the declarations behind it.
    struct Case {
        const char* source;
        int32_t result;
        std::vector<int32_t> codes;
    } cases[] = {
        {"", 0, {}},
        {"int a;\n}\nint b;\nint main() { return b; }\n", 1, {1}},
        {"int main() { return 0; }\nint f(int x) { return x", 1, {193}},
    };
    for (const Case& c : cases) {
        // Compile appends to the list and does not empty it, so without this a case would also see
        // the diagnostics of the one before.
        reported.clear();
        CompileArguments a = ArgumentsFor(WriteFile("unit.cpp", c.source));
        EXPECT_EQ(Compile(a), c.result) << c.source;
        std::vector<int32_t> codes;
        for (const HostDiagnostic& d : reported) codes.push_back(d.code);
        EXPECT_EQ(codes, c.codes) << c.source;
        // The target exists exactly when the result is 0. This includes the empty unit, which
        // still yields a target file.
        EXPECT_EQ(Exists(a.target), c.result == 0) << c.source;
    }
}

// Internal names, the C-linkage state and every table start afresh: the
// same source compiles to the same bytes, also after a failed compile.
TEST_F(DriverTest, CompilesAreDeterministicAlsoAfterAFailedOne) {
    // Each declaration leaves something a compile could carry over: generated names for the
    // unnamed types, C linkage, function tables, a string and a floating constant.
    const char* source =
        "struct { int x; } anonymous;\n"
        "union { int i; char c; } other;\n"
        "extern \"C\" int printf(const char*, ...);\n"
        "struct V { virtual int f() { return 1; } };\n"
        "struct W : V { int f() { return 2; } };\n"
        "W w;\n"
        "const char* text = \"text\";\n"
        "double half = 0.5;\n"
        "int main() { V* v = &w; printf(\"%d\\n\", v->f()); return anonymous.x; }\n";
    // The bytes are held in memory, since the next compile writes to the same unit.krx. Source and
    // target paths are the same each time, so a difference cannot stem from the names.
    std::vector<uint8_t> first = CompileText(source);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(CompileText(source), first);
    // A failed compile that leaves an extern "C" block open and made anonymous names.
    CompileArguments broken = ArgumentsFor(WriteFile("broken.cpp",
        "struct { int y; } a1; union { int j; } a2;\nextern \"C\" {\nint f(int);\nint g(\n"));
    // CompileText empties the list itself, but Compile does not.
    reported.clear();
    EXPECT_GT(Compile(broken), 0);
    EXPECT_EQ(CompileText(source), first);
}

// A pchPath with pchHeaderName left null selects the mode. The header goes to the target, and no
// file appears at the path given as pchPath.
TEST_F(DriverTest, CreateModeWritesThePrecompiledHeaderToTheTarget) {
    CompileArguments a = ArgumentsFor(WriteFile("unit.cpp", "int shared(int);\nstruct S { int x; };\n"));
    // A named string, because the arguments hold only a raw pointer to its characters, which must
    // live until the compile is over.
    std::string unused = Path("never-read.pch");
    a.pchPath = unused.c_str();
    EXPECT_EQ(Compile(a), 0);
    std::vector<uint8_t> header = ReadFile(a.target);
    ASSERT_GE(header.size(), 8u);
    // In GBK these four characters take two bytes each, so eight bytes cover the whole text.
    EXPECT_EQ(std::memcmp(header.data(), "预编译头", 8), 0);
    EXPECT_FALSE(Exists(unused));
}

TEST_F(DriverTest, NothingOfACompileStaysForTheDebugger) {
    // Debug information is on, so that this compile has something it could leave behind.
    CompileText(kProgram, 1);
    uint32_t start = 0;
    char* name = nullptr;
    int32_t convention = 0;
    // The lookup must return 0 and also leave name null: a caller that looks only at the pointer
    // finds no function either.
    EXPECT_EQ(GetFunctionInfoFromAddr(0, &start, &name, &convention), 0u);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(IsStruct(15), 0);
}

}  // namespace
}  // namespace compiletest
