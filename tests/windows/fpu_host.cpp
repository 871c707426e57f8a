// A host that changes the floating-point state before it calls Vorel.dll, as
// some graphics hosts do: the compile must write the same target file, the
// debugger the same answers, and the host must find its state unchanged
// after every export returns.
//   fpu_host.exe SOURCE WORK-FOLDER
#include <float.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/debug_answers.h"
#include "host/host_compile.h"
#include "host/library_exports.h"

namespace {

struct FloatingState {
    const char* name;
    unsigned x87;    // _control87 bits under _MCW_PC | _MCW_RC
    unsigned mxcsr;  // the SSE control bits (rounding, flush to zero, denormals are zero)
};

// The state as the process starts; 24-bit precision; 24-bit precision with
// truncation on the x87 and round-down, flush-to-zero and denormals-are-zero
// for SSE.
const FloatingState kStates[] = {
    {"as started", 0, 0},
    {"24-bit precision", _PC_24, 0},
    {"24-bit precision, truncating, SSE rounding down with flush to zero", _PC_24 | _RC_CHOP,
     0x2000 | 0x8000 | 0x0040},
};

int failures = 0;
void Fail(const std::string& what) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
}

struct Snapshot {
    unsigned x87;
    unsigned mxcsr;
    bool operator==(const Snapshot& o) const { return x87 == o.x87 && mxcsr == o.mxcsr; }
};
Snapshot Take() { return {_control87(0, 0), _mm_getcsr()}; }

void Set(const FloatingState& state, const Snapshot& start) {
    _control87(start.x87, _MCW_PC | _MCW_RC);
    _mm_setcsr(start.mxcsr);
    if (state.x87) _control87(state.x87, _MCW_PC | _MCW_RC);
    if (state.mxcsr) _mm_setcsr((start.mxcsr & ~0xE040u) | state.mxcsr);
}

// Fails when an export changed the state it was called in.
void ExpectUnchanged(const Snapshot& before, const char* state, const char* call) {
    Snapshot after = Take();
    if (!(after == before)) {
        char text[160];
        std::snprintf(text, sizeof text, "%s changed the state (%s): x87 %08x to %08x, MXCSR %08x to %08x",
                      call, state, before.x87, after.x87, before.mxcsr, after.mxcsr);
        Fail(text);
    }
}

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t NoMemory(uint32_t, void*, uint32_t) { return 0; }

// The answers the debugger gives for the expressions, as text.
std::string Answers(const char* state, const Snapshot& set) {
    static const char* const kExpressions[] = {"1.0/3.0", "0.1+0.2", "2.0/3.0*3.0",
                                               "1e-310*1e-10", "(int)(4.35*100.0)"};
    std::string answers;
    for (const char* expression : kExpressions) {
        DebugAnswer answer = EvaluateDebugExpression(0, 0, expression, NoMemory);
        ExpectUnchanged(set, state, expression);
        uint32_t bits[2];
        std::memcpy(bits, &answer.floating, sizeof bits);
        char text[96];
        std::snprintf(text, sizeof text, "%s: %d %08x %08x%08x\n", expression,
                      int(answer.result), unsigned(answer.value), unsigned(bits[1]),
                      unsigned(bits[0]));
        answers += text;
    }
    char* notation = nullptr;
    if (Library().TransCNumberToASMNumber("1.5f", &notation)) Library().DeleteMemory(notation);
    ExpectUnchanged(set, state, "TransCNumberToASMNumber");
    return answers;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fpu_host SOURCE WORK-FOLDER\n");
        return 2;
    }
    std::string error;
    if (!LoadLibraryExports(error)) {
        std::fprintf(stderr, "fpu_host: %s\n", error.c_str());
        return 2;
    }
    const Snapshot start = Take();
    std::vector<char> firstTarget;
    std::string firstAnswers;
    for (const FloatingState& state : kStates) {
        Set(state, start);
        const Snapshot set = Take();
        std::string target = std::string(argv[2]) + "\\target.krx";
        HostCompileOptions options;
        options.debugInfo = true;
        int32_t result = CompileWithHost(argv[1], target, options);
        ExpectUnchanged(set, state.name, "CompileCppFile");
        if (result != 0) Fail(std::string("the compile failed (") + state.name + ")");
        std::vector<char> bytes = Bytes(target);
        std::string answers = Answers(state.name, set);
        if (&state == kStates) {
            firstTarget = bytes;
            firstAnswers = answers;
            std::printf("%s", answers.c_str());
            continue;
        }
        if (bytes != firstTarget) Fail(std::string("the target file differs (") + state.name + ")");
        if (answers != firstAnswers)
            Fail(std::string("the answers differ (") + state.name + "):\n" + answers);
    }
    Set(kStates[0], start);
    std::printf(failures ? "%d failed\n" : "the floating state did not matter\n", failures);
    return failures ? 1 : 0;
}
