// A header written as a precompiled header and loaded by a source gives the
// target file that including the header's text gives, and the same run.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "host/debug_part_layout.h"
#include "host/target_image.h"
#include "output/compile_fixture.h"

namespace compiletest {
namespace {

const char* const Header =
    "extern \"C\" int printf(const char* format, ...);\n"
    "#define SCALE 3\n"
    "#define MUL(a, b) ((a) * (b))\n"
    "enum Colour { Red, Green = 5, Blue };\n"
    "class Shape {\n"
    "public:\n"
    "    virtual ~Shape() {}\n"
    "    virtual int Area() const { return 0; }\n"
    "    virtual const char* Name() const { return \"shape\"; }\n"
    "};\n"
    "class Square : public Shape {\n"
    "public:\n"
    "    Square(int side) : side_(side) {}\n"
    "    int Area() const { return MUL(side_, side_); }\n"
    "    const char* Name() const { return \"square\"; }\n"
    "private:\n"
    "    int side_;\n"
    "};\n"
    "class Counted { public: virtual int Id() const { return 9; } int count; };\n"
    "class Shared : public virtual Counted { public: int Id() const { return 11; } };\n"
    "template <class T> class Box {\n"
    "public:\n"
    "    T value;\n"
    "    T Scaled() const { return value * SCALE; }\n"
    "};\n"
    "template <class T> T Largest(T a, T b) { return a > b ? a : b; }\n"
    "inline int Twice(int x) { return x + x; }\n"
    "int counts[3] = { 1, 2, 3 };\n"
    "const char* greeting = \"hello\";\n"
    "double ratio = 1.5;\n"
    "Colour favourite = Blue;\n"
    "Square unit(1);\n"
    "struct Holder { Holder() { printf(\"up\\n\"); } ~Holder() { printf(\"down\\n\"); } };\n"
    "Holder holder;\n"
    "int Scaled(int v, int by = 2) { return v * by; }\n"
    "namespace tally {\n"
    "inline int Next() { static int calls = 0; return ++calls; }\n"
    "float Half(float x) { return x * 0.5f; }\n"
    "}\n";

// Uses every kind of thing the header declares, and adds literals, code and
// data of its own after the loaded ones.
const char* const Source =
    "#include \"header.h\"\n"
    "Shared shared;\n"
    "int main() {\n"
    "    Square square(4);\n"
    "    Shape* shape = &square;\n"
    "    Box<int> box;\n"
    "    box.value = 7;\n"
    "    printf(\"%s %d %d %d\\n\", shape->Name(), shape->Area(), box.Scaled(),\n"
    "           Largest(counts[1], Twice(counts[0] + 1)));\n"
    "    printf(\"%s %d %d %s %d\\n\", greeting, favourite, (int)(ratio * 2), unit.Name(),\n"
    "           shared.Id());\n"
    "    Square* made = new Square(Scaled(1));\n"
    "    printf(\"%d\\n\", made->Area() + Scaled(1, 3));\n"
    "    delete made;\n"
    "    tally::Next();\n"
    "    printf(\"%d %d square\\n\", tally::Next(), (int)tally::Half(9.0f));\n"
    "    return Green + SCALE;\n"
    "}\n";

const char* const Output = "up\nsquare 16 21 4\nhello 6 3 square 11\n7\n2 4 square\ndown\n";

// A line record with its file named instead of numbered.
using NamedLine = std::tuple<uint32_t, std::string, uint32_t>;

std::vector<NamedLine> NamedLines(const DebugPartHeader& part) {
    std::vector<NamedLine> out;
    for (const DebugLineRecord& l : part.lines) {
        std::string name = l.fileIndex >= 1 && l.fileIndex <= part.fileNames.size()
                               ? part.fileNames[l.fileIndex - 1]
                               : "#" + std::to_string(l.fileIndex);
        out.emplace_back(l.codePosition, name, l.line);
    }
    return out;
}

// Two target files of one unit, the first compiled with the header's text,
// the second with its precompiled header, compared byte for byte except where
// the two compiles number their files differently. The loaded header's files
// take the indexes 1..n and the source's own follow them, while an ordinary
// #include numbers the source 1 and the header after it. Inside the target
// file only the debug part names files: the order of its file-name list and
// the file-index word of each line record. Those are compared by name; every
// other byte, the debug part's signature, the position of main and its record
// tree included, must be equal.
void ExpectSameTarget(const std::vector<uint8_t>& included, const std::vector<uint8_t>& loaded) {
    TargetImage a, b;
    std::string error;
    ASSERT_TRUE(ReadTargetImage(included, a, error)) << error;
    ASSERT_TRUE(ReadTargetImage(loaded, b, error)) << error;
    ASSERT_EQ(included.size(), loaded.size());
    const size_t partStart = included.size() - a.debugPart.size();
    ASSERT_EQ(b.debugPart.size(), a.debugPart.size());
    EXPECT_TRUE(std::equal(included.begin(), included.begin() + partStart, loaded.begin()))
        << "the target files differ before the debug part";
    if (a.debugPart.empty()) return;
    DebugPartHeader x, y;
    ASSERT_TRUE(ReadDebugPartHeader(a.debugPart, x));
    ASSERT_TRUE(ReadDebugPartHeader(b.debugPart, y));
    const size_t signatureAndFormat = 20;
    EXPECT_TRUE(std::equal(a.debugPart.begin(), a.debugPart.begin() + signatureAndFormat,
                           b.debugPart.begin()));
    std::vector<std::string> namesA = x.fileNames, namesB = y.fileNames;
    std::sort(namesA.begin(), namesA.end());
    std::sort(namesB.begin(), namesB.end());
    EXPECT_EQ(namesA, namesB);
    EXPECT_EQ(NamedLines(x), NamedLines(y));
    EXPECT_EQ(x.mainPosition, y.mainPosition);
    ASSERT_EQ(x.blockOffset, y.blockOffset);
    EXPECT_TRUE(std::equal(a.debugPart.begin() + x.blockOffset, a.debugPart.end(),
                           b.debugPart.begin() + y.blockOffset))
        << "the debug blocks differ";
}

using PchTargetFile = CompileTest;

// With and without debug information. The header's text is replaced by an
// error after the precompiled header is made, so the second compile can only
// get its declarations from the loaded file.
TEST_F(PchTargetFile, LoadingTheHeaderGivesTheTargetFileAndRunOfIncludingItsText) {
    for (uint32_t debugInfo : {0u, 1u}) {
        SCOPED_TRACE(debugInfo ? "with debug information" : "without debug information");
        const std::string header = WriteFile("header.h", Header);
        CompileArguments included = ArgumentsFor(WriteFile("unit.cpp", Source));
        included.target = Path("included.krx");
        included.debugInfo = debugInfo;
        reported.clear();
        ASSERT_EQ(Compile(included), 0) << ::testing::PrintToString(Codes(reported));

        CompileArguments create = ArgumentsFor(header);
        const std::string pch = Path("header.pch");
        create.target = pch;
        create.pchPath = pch.c_str();
        create.debugInfo = debugInfo;
        ASSERT_EQ(Compile(create), 0) << ::testing::PrintToString(Codes(reported));
        WriteFile("header.h", "#error the header's text was read\n");

        CompileArguments loaded = included;
        loaded.target = Path("loaded.krx");
        loaded.pchHeaderName = header.c_str();  // as the #include beside the source resolves it
        loaded.pchPath = pch.c_str();
        ASSERT_EQ(Compile(loaded), 0) << ::testing::PrintToString(Codes(reported));

        ExpectSameTarget(ReadFile(included.target), ReadFile(loaded.target));
        for (const std::string& target : {included.target, loaded.target}) {
            ProgramRunResult run = RunTargetFile(target, ProgramRunOptions());
            EXPECT_TRUE(run.completed) << target << ": " << run.error;
            EXPECT_EQ(run.output, Output) << target;
            EXPECT_EQ(run.exitStatus, 8) << target;
        }
    }
}

}  // namespace
}  // namespace compiletest
