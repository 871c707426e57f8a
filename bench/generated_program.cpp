/*
 * Builds a program text in C++ or C from a short head, a block of lines repeated under increasing
 * indexes, and a main that calls the first block. AppendLine puts the index into each line, which
 * keeps the names of different blocks apart. GeneratedProgramPath builds the whole text first,
 * compares it with the file already on disk, and replaces that file only when they differ. The
 * line tables of the two dialects run in parallel, because the same counts index both.
 */
#include "bench/generated_program.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "bench/generated_unit.h"

namespace {

const char* const CppHead[] = {
    "extern \"C\" int printf(const char* format, ...);",
    "template <class T> T Largest(T a, T b) { return a > b ? a : b; }",
    "template <class T> struct Pair { T first, second; T Sum() const { return first + second; } };",
};

// One block per index; '@' stands for it. Both dialects have the same line count.
const char* const CppBlock[] = {
    "struct Shape_@ {",
    "    int w, h;",
    "    virtual int Area() const { return w * h; }",
    "    virtual int Scale(int k) const { return Area() * k + @; }",
    "};",
    "struct Square_@ : Shape_@ {",
    "    int Area() const { return w * w + @; }",
    "};",
    "int Sum_@(int n) {",
    "    int total = 0;",
    "    for (int i = 0; i < n; ++i) {",
    "        if (i % 3 == 0) total += i * @;",
    "        else total -= i / 2;",
    "    }",
    "    while (total > 1000) total = total / 2 + 1;",
    "    return total;",
    "}",
    "int Mix_@(int a, int b) {",
    "    Pair<int> p;",
    "    p.first = a; p.second = b;",
    "    return Sum_@(a) + Largest(a, b) * (b - a) + p.Sum();",
    "}",
    "int Use_@(void) {",
    "    Square_@ s;",
    "    s.w = 3; s.h = 4;",
    "    Shape_@* p = &s;",
    "    return p->Area() + p->Scale(2) + Mix_@(@ % 17, 7);",
    "}",
};

// Needs as many entries as CppHead, since HeadLines is taken from that table and indexes this one
// too.
const char* const CHead[] = {
    "int printf(const char* format, ...);",
    "int Largest(int a, int b) { return a > b ? a : b; }",
    "struct Pair { int first, second; }; int PairSum(const struct Pair* p) { return p->first + p->second; }",
};

// Function pointers take the place of the virtual calls and give the same values: in block 1, area
// is 3 * 3 + 1 = 10 and scale is 10 * 2 + 1 = 21 in both dialects.
const char* const CBlock[] = {
    "struct Shape_@ {",
    "    int w, h;",
    "    int (*area)(const struct Shape_@* s);",
    "    int (*scale)(const struct Shape_@* s, int k);",
    "};",
    "int SquareArea_@(const struct Shape_@* s) { return s->w * s->w + @; }",
    "int ShapeScale_@(const struct Shape_@* s, int k) { return s->area(s) * k + @; }",
    "int ShapeArea_@(const struct Shape_@* s) { return s->w * s->h; }",
    "int Sum_@(int n) {",
    "    int total = 0, i;",
    "    for (i = 0; i < n; ++i) {",
    "        if (i % 3 == 0) total += i * @;",
    "        else total -= i / 2;",
    "    }",
    "    while (total > 1000) total = total / 2 + 1;",
    "    return total;",
    "}",
    "int Mix_@(int a, int b) {",
    "    struct Pair p;",
    "    p.first = a; p.second = b;",
    "    return Sum_@(a) + Largest(a, b) * (b - a) + PairSum(&p);",
    "}",
    "int Use_@(void) {",
    "    struct Shape_@ s;",
    "    s.w = 3; s.h = 4; s.area = SquareArea_@; s.scale = ShapeScale_@;",
    "    (void)ShapeArea_@;",
    "    return s.area(&s) + s.scale(&s, 2) + Mix_@(@ % 17, 7);",
    "}",
};

// These are arrays of pointers, so equal sizes mean equal numbers of lines, whatever the length of
// the strings.
static_assert(sizeof CppBlock == sizeof CBlock, "both dialects' blocks have the same lines");
constexpr int64_t BlockLines = sizeof CppBlock / sizeof CppBlock[0];
constexpr int64_t HeadLines = sizeof CppHead / sizeof CppHead[0];

}  // namespace

std::string GeneratedProgramText(int64_t lines, ProgramDialect dialect) {
    bool cpp = dialect == ProgramDialect::Cpp;
    std::string text;
    for (int64_t i = 0; i < HeadLines; ++i) AppendLine(text, cpp ? CppHead[i] : CHead[i], "");
    // Takes off the head and the line of main, then rounds down to whole blocks: 100 lines leave
    // 96, which hold 3 blocks of 28, for a text of 88 lines.
    int64_t blocks = (lines - HeadLines - 1) / BlockLines;
    // main calls Use_0, so block 0 must exist. A request below 32 lines, even a negative one,
    // therefore still gives 32.
    if (blocks < 1) blocks = 1;
    for (int64_t b = 0; b < blocks; ++b) {
        std::string index = std::to_string(b);
        for (int64_t i = 0; i < BlockLines; ++i) AppendLine(text, cpp ? CppBlock[i] : CBlock[i], index);
    }
    text += "int main(void) { printf(\"%d\\n\", Use_0()); return 0; }\n";
    return text;
}

std::string GeneratedProgramPath(int64_t lines, ProgramDialect dialect) {
    std::string path = "/tmp/vorel_program_" + std::to_string(lines) +
                       (dialect == ProgramDialect::Cpp ? ".cpp" : ".c");
    std::string text = GeneratedProgramText(lines, dialect);
    {
        // A file that cannot be opened reads as empty, which never equals the text, so it goes on
        // to be written.
        std::ifstream in(path, std::ios::binary);
        std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (held == text) return path;
    }
    // Written beside the target under another name, so the rename stays within one directory.
    std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        out << text;
        if (!out) return "";
    }
    return std::rename(partial.c_str(), path.c_str()) == 0 ? path : "";
}
