// Long and deeply nested inputs compiled as a host compiles them: on a thread
// whose stack is 1 MB (a Windows host thread's), entered from below frames of
// the host's own. Chains of operators of any length compile and give their
// value; nesting beyond what the stack holds ends the compile with 268.
#include "compile_fixture.h"

#include <string>

#include "host_thread.h"

namespace compiletest {
namespace {

using hostthread::OnHostThread;

// `count` copies of `term` joined by `op`.
std::string Chain(const std::string& op, const std::string& term, size_t count) {
    std::string out = term;
    out.reserve(count * (op.size() + term.size() + 2));
    for (size_t i = 1; i < count; ++i) out += " " + op + " " + term;
    return out;
}

struct ChainCase {
    const char* op;
    int32_t term;
    // The value of the chain, folded from the left as the program computes it.
    uint32_t (*step)(uint32_t left, uint32_t right);
};

const ChainCase kChains[] = {
    {"+", 3, [](uint32_t l, uint32_t r) { return l + r; }},
    {"-", 3, [](uint32_t l, uint32_t r) { return l - r; }},
    {"*", 3, [](uint32_t l, uint32_t r) { return l * r; }},
    {"<<", 1, [](uint32_t l, uint32_t r) { return l << r; }},
    {"|", 6, [](uint32_t l, uint32_t r) { return l | r; }},
    {"&", 6, [](uint32_t l, uint32_t r) { return l & r; }},
    {"^", 6, [](uint32_t l, uint32_t r) { return l ^ r; }},
    {"||", 3, [](uint32_t l, uint32_t r) { return uint32_t(l || r); }},
    {"&&", 3, [](uint32_t l, uint32_t r) { return uint32_t(l && r); }},
    {",", 3, [](uint32_t, uint32_t r) { return r; }},
    {"==", 1, [](uint32_t l, uint32_t r) { return uint32_t(l == r); }},
    {"<", 1, [](uint32_t l, uint32_t r) { return uint32_t(int32_t(l) < int32_t(r)); }},
    {"!=", 1, [](uint32_t l, uint32_t r) { return uint32_t(l != r); }},
};

// Chains of && with every operand true and of << run into a fault of the
// emulator (not of the code) beyond about 60,000 links; they are run shorter.
size_t TermsOf(const ChainCase& c) {
    std::string op = c.op;
    return op == "&&" || op == "<<" ? 50000 : 100000;
}

uint32_t Folded(const ChainCase& c, size_t count) {
    uint32_t value = uint32_t(c.term);
    for (size_t i = 1; i < count; ++i) value = c.step(value, uint32_t(c.term));
    return value;
}

class LongInputTest : public CompileTest {
protected:
    // Compiles `text` on a host thread and runs it to completion into `run`.
    void CompileAndRunOnHostThread(const std::string& text, ProgramRunResult& run) {
        std::string source = WriteFile("unit.cpp", text);
        std::vector<uint8_t> target;
        OnHostThread([&] { target = CompileSourceFile(source); });
        ASSERT_FALSE(target.empty());
        run = RunTargetFile(Path("unit.krx"), ProgramRunOptions());
        ASSERT_TRUE(run.completed) << run.error;
    }
};

class LongChainTest : public LongInputTest, public ::testing::WithParamInterface<ChainCase> {};

// The value is checked through main's exit status, a mix of all its bytes.
TEST_P(LongChainTest, CompilesOnAHostStackInAFunctionAndAtNamespaceScope) {
    const ChainCase& c = GetParam();
    size_t count = TermsOf(c);
    std::string chain = "(" + Chain(c.op, "a", count) + ")";
    uint32_t v = Folded(c, count);
    const std::string places[] = {
        "int f() { return " + chain + "; }\nint main() { unsigned v = f();",
        "int g = " + chain + ";\nint main() { unsigned v = g;",
    };
    for (const std::string& place : places) {
        SCOPED_TRACE(place.substr(0, 10));
        std::string text = "int a = " + std::to_string(c.term) + ";\n" + place +
                           " return (v ^ (v >> 8) ^ (v >> 16) ^ (v >> 24)) & 255; }\n";
        ProgramRunResult run;
        ASSERT_NO_FATAL_FAILURE(CompileAndRunOnHostThread(text, run));
        EXPECT_EQ(uint32_t(run.exitStatus), (v ^ (v >> 8) ^ (v >> 16) ^ (v >> 24)) & 255);
    }
    if (count < 100000) {  // compiled at full length all the same
        std::string source = WriteFile(
            "unit.cpp", "int a = 3;\nint f() { return " + Chain(c.op, "a", 100000) + "; }\n");
        std::vector<uint8_t> target;
        OnHostThread([&] { target = CompileSourceFile(source); });
        EXPECT_FALSE(target.empty());
    }
}

std::string OperatorName(const ::testing::TestParamInfo<ChainCase>& info) {
    static const char* const names[] = {"Add", "Subtract", "Multiply", "ShiftLeft", "Or",
                                        "And", "Xor", "LogicalOr", "LogicalAnd", "Comma",
                                        "Equal", "Less", "NotEqual"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Operators, LongChainTest, ::testing::ValuesIn(kChains), OperatorName);

// `depth` calls nested in the first argument of each other, around `a`: each
// call's arguments `first` + the inner call + `rest`.
std::string NestedCalls(const std::string& first, const std::string& rest, size_t depth) {
    std::string out;
    for (size_t i = 0; i < depth; ++i) out += "f(" + first;
    out += "a";
    for (size_t i = 0; i < depth; ++i) out += rest + ")";
    return out;
}

// Calls nested in their arguments are each parsed once, not once per enclosing
// call: a deep nesting compiles at once and gives its value, in a function and
// at namespace scope, alone in the argument list, before a "," or in a sum.
// Sixty levels are far beyond what a parse that doubles per level could finish,
// and fit the host thread's stack also in the sanitizer build's larger frames.
TEST_F(LongInputTest, DeeplyNestedCallsCompileAndGiveTheirValue) {
    const size_t depth = 60;
    const struct {
        const char* function;
        const char* first;
        const char* rest;
    } nestings[] = {
        {"int f(int x) { return x + 1; }", "", ""},
        {"int f(int x, int y) { return x + y; }", "", ", 1"},
        {"int f(int x, int y) { return x + y; }", "1, ", ""},
        {"int f(int x) { return x + 1; }", "", " + 0"},
    };
    for (const auto& n : nestings) {
        std::string calls = NestedCalls(n.first, n.rest, depth);
        const std::string places[] = {
            "int main() { int v; v = " + calls + ";",
            "int g = " + calls + ";\nint main() { int v = g;",
        };
        for (const std::string& place : places) {
            SCOPED_TRACE(std::string(n.function) + " " + place.substr(0, 40));
            std::string text = "int a = 5;\n" + std::string(n.function) + "\n" + place +
                               " return v - a; }\n";
            ProgramRunResult run;
            ASSERT_NO_FATAL_FAILURE(CompileAndRunOnHostThread(text, run));
            EXPECT_EQ(run.exitStatus, int32_t(depth));
        }
    }
}

// Nesting deeper than the host's stack holds stops with one 268 before the
// stack runs out, and the compile ends cleanly.
TEST_F(LongInputTest, NestingBeyondTheHostStackEndsWithOne268) {
    const size_t depth = 100000;
    const std::string nested[] = {
        "int a;\nint f() { return " + std::string(depth, '(') + "a" + std::string(depth, ')') + "; }\n",
        "int main() " + std::string(depth / 2, '{') + std::string(depth / 2, '}') + "\n",
        "int a;\nint f() { return " + Chain("+", "(a", 20000) + std::string(20000, ')') + "; }\n",
        "int a;\nint f() { return " + Chain("", "-", depth) + "a; }\n",
        // Each link's temporary is an argument of the next call: nested for the
        // code generator, which stops at the thread's stack as the parser does.
        "struct S { int v; S(int x) : v(x) {} ~S() {} };\n"
        "S operator+(const S& a, const S& b) { return S(a.v + b.v); }\n"
        "S s(1);\nint f() { return (" + Chain("+", "s", 400) + ").v; }\n",
    };
    for (const std::string& text : nested) {
        SCOPED_TRACE(text.substr(0, 30));
        CompileArguments a = ArgumentsFor(WriteFile("unit.cpp", text));
        reported.clear();
        int32_t result = -2;
        OnHostThread([&] { result = Compile(a); });
        EXPECT_EQ(result, 1);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].code, 268);
    }
}

}  // namespace
}  // namespace compiletest
