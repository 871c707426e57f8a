/*
 * Makes source units whose text depends only on the line count, keeps them in files under /tmp,
 * and gives the benchmarks helpers to count their tokens and report rates. A unit is a prelude of
 * macros, then as many whole numbered blocks as fit, then filler comment lines up to the exact
 * count. Paths are remembered in a map for the process, so a unit is generated and checked once
 * per size. Token counting runs through the shared Preprocessor state, and UnitNumberCallback must
 * be alive while it does.
 */
#include "bench/generated_unit.h"

#include <cstdio>
#include <map>

#include "core/compile_state.h"
#include "host/number_value.h"
#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_source.h"

namespace {

// Once at the head of the unit: macros every block uses.
const char* const PreludeLines[] = {
    "/* 生成的测试单元：声明、宏、条件组与函数定义 */",
    "#define 版本 3",
    "#define 平方(x) ((x) * (x))",
    "#define 较大(a, b) ((a) > (b) ? (a) : (b))",
    "#define 选择(a, b) b",
    "#define 选项_甲",
};

// One block per index; '@' stands for the block's index, which keeps every
// name of the unit apart.
const char* const BlockLines[] = {
    "/* 模块 @：计数、名称与计算 */",
    "#define 尺寸_@ 8",
    "#define 取值_@(p, k) ((p)[(k) % 尺寸_@])",
    "extern int 计数_@;",
    "extern const char* 名称_@[尺寸_@];",
    "extern double 系数_@[选择(尺寸_@, 12)];",
    "extern const int* const* 索引_@;",
    "int 计算_@(const char* 文本, int 长度, double 权重[], int* 结果);",
    "void 填充_@(unsigned char* 缓冲, const int 源[8], long 数量, const double* const 表);",
    "int 遍历_@(int (*访问)(int, const char*), void* const 环境, int 矩阵[][4], ...);",
    "#if 版本 >= 2",
    "extern long 总量_@;",
    "#else",
    "extern short 总量_@;",
    "#endif",
    "#ifdef 选项_甲",
    "static unsigned int 标志_@;",
    "#else",
    "static char 标志_@;",
    "#endif",
    "#ifndef 选项_乙",
    "int 计数_@;",
    "#endif",
    "int 计算_@(const char* 文本, int 长度, double 权重[], int* 结果) {",
    "    int 合计 = 0, k;",
    "    for (k = 0; k < 长度; ++k)",
    "        合计 += 较大(文本[k], 平方(k)) + 取值_@(文本, k);",
    "    *结果 = 合计 + 计数_@;",
    "    return 合计 > (int)权重[0] ? 1 : 0;",
    "}",
    "const char* 标题_@(void) { return \"标题 @：文字\"; }",
};

constexpr int64_t PreludeLineCount = sizeof PreludeLines / sizeof PreludeLines[0];
constexpr int64_t BlockLineCount = sizeof BlockLines / sizeof BlockLines[0];

// FNV-1a over the bytes.
uint64_t HashBytes(const char* data, size_t size) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        // Without the cast, a byte of 0x80 or above would be sign-extended where char is signed
        // and would change the upper bits of the hash.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// True when the file at `path` holds exactly `text`, by size and then hash.
bool FileHolds(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string held;
    // Seeking to the end gives the size, and the last seek goes back to the start for the read
    // below. Any failure counts as a mismatch.
    bool sameSize = std::fseek(f, 0, SEEK_END) == 0 &&
                    std::ftell(f) == static_cast<long>(text.size()) &&
                    std::fseek(f, 0, SEEK_SET) == 0;
    // The contents are read only when the sizes agree; a short read also counts as a mismatch.
    if (sameSize) {
        held.resize(text.size());
        sameSize = std::fread(&held[0], 1, held.size(), f) == held.size();
    }
    std::fclose(f);
    return sameSize && HashBytes(held.data(), held.size()) == HashBytes(text.data(), text.size());
}

// Writes `text` beside `path` and renames it into place, so a reader never
// sees a half-written unit.
bool WriteFileWhole(const std::string& path, const std::string& text) {
    std::string partial = path + ".partial";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and a failing close counts as a failed write
    // because buffered bytes may be lost there.
    written = std::fclose(f) == 0 && written;
    return written && std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace

void AppendLine(std::string& text, const char* line, const std::string& index) {
    for (const char* p = line; *p; ++p) {
        // Compares single bytes, so the text must not hold a multi-byte character with the byte
        // 0x40 in it.
        if (*p == '@') text += index;
        else text += *p;
    }
    text += '\n';
}

std::string GeneratedUnitText(int64_t lines) {
    std::string text;
    int64_t written = 0;
    for (; written < PreludeLineCount && written < lines; ++written)
        AppendLine(text, PreludeLines[written], "");
    // A block is added only if it fits whole, so no conditional group or function body is cut off.
    // For 100 lines, the 6 of the prelude and 3 blocks of 31 make 99, and one filler line follows.
    for (int64_t block = 0; written + BlockLineCount <= lines; ++block, written += BlockLineCount) {
        std::string index = std::to_string(block);
        for (const char* line : BlockLines) AppendLine(text, line, index);
    }
    for (; written < lines; ++written) AppendLine(text, "// 填充行 @", std::to_string(written));
    return text;
}

// The returned reference stays valid as other sizes are added, since a std::map does not move its
// elements. A failure is not remembered, so a later call tries again.
const std::string& GeneratedUnitPath(int64_t lines) {
    static std::map<int64_t, std::string> paths;
    static const std::string none;
    std::map<int64_t, std::string>::iterator found = paths.find(lines);
    if (found != paths.end()) return found->second;
    std::string path = "/tmp/vorel_unit_" + std::to_string(lines) + ".c";
    std::string text = GeneratedUnitText(lines);
    if (!FileHolds(path, text) && !WriteFileWhole(path, text)) return none;
    return paths.emplace(lines, path).first->second;
}

UnitNumberCallback::UnitNumberCallback() { NumberValueCallback = HostNumberValue; }
// Clears the callback instead of restoring an earlier one, so of two overlapping instances the
// first to end takes it from the other.
UnitNumberCallback::~UnitNumberCallback() { NumberValueCallback = nullptr; }

int64_t CountSourceTokens(const std::string& path) {
    int64_t tokens = 0;
    if (!OpenMainSourceFile(path.c_str())) return -1;
    Token t;
    int32_t r = TokenDelivered;
    while ((r = GetNextToken(Preprocessor, t)) == TokenDelivered) ++tokens;
    // Any result other than the end of input gives -1, even when tokens were already counted.
    return r == TokenEndOfInput ? tokens : -1;
}

// SkipWithError does not leave the benchmark function, so the caller has to test for an empty path
// and return.
const std::string& BenchmarkUnitPath(benchmark::State& state) {
    const std::string& path = GeneratedUnitPath(state.range(0));
    if (path.empty()) state.SkipWithError("cannot write the generated unit");
    return path;
}

// Call it after the timed loop, when the iteration count is final. The totals are divided by the
// elapsed time: 10,000 lines over 50 iterations in 2 seconds give 250,000 lines per second.
void SetUnitRates(benchmark::State& state, int64_t lines, int64_t tokens) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(lines) * iterations, benchmark::Counter::kIsRate);
    state.counters["tokens_per_second"] =
        benchmark::Counter(static_cast<double>(tokens) * iterations, benchmark::Counter::kIsRate);
}
