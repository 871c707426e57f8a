/*
 * Runs a compiled program inside this process and answers questions about it between the stages of
 * its run. The arguments become an option set; the target is then placed in memory and its debug
 * information loaded from that placed copy. Functions are listed before any of the program's code
 * runs, and expressions are evaluated after construction, if asked for, and after main. The
 * debugger services read memory through one callback that checks each range first. The debug
 * information is global to the library, so it is cleared before the program's memory is released.
 */
#include "host/native_debug.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/debug_answers.h"
#include "host/debug_part_layout.h"
#include "host/diagnostic_sink.h"
#include "host/library_exports.h"
#include "host/native_runner.h"

namespace {

// True when every byte of [address, address + size) lies in committed,
// readable memory of this process.
bool Readable(uint32_t address, uint32_t size) {
    // The sum is kept in 64 bits so that a range near the top of the address space does not wrap:
    // 0xFFFFFFF0 plus 0x20 gives 0x100000010, not 0x10. A size of 0 is readable without a query.
    uint64_t at = address, end = uint64_t{address} + size;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), &info,
                         sizeof info) == 0)
            return false;
        DWORD p = info.Protect;
        // Guard pages count as unreadable because touching one raises an exception.
        bool readable = info.State == MEM_COMMIT && !(p & (PAGE_NOACCESS | PAGE_GUARD)) && p != 0;
        if (!readable) return false;
        // RegionSize counts from BaseAddress, which is rounded down to a page, so the next
        // position is worked out from there and not from the current one.
        at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// ReadMemoryCallbackFn over this process's own memory.
int32_t VOREL_CDECL ReadOwnMemory(uint32_t address, void* buffer, uint32_t size) {
    // A range is copied whole or not at all: one unreadable page gives 0 and leaves the buffer as
    // it was.
    if (!buffer || !Readable(address, size)) return 0;
    std::memcpy(buffer, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), size);
    return 1;
}

const char* ConventionName(int32_t code) { return code == 2 ? "_cdecl" : "_stdcall"; }

// The functions the address queries know, walking the code from its start.
std::vector<FunctionAnswer> LoadedFunctions(const PlacedTarget& placed, uint32_t codeSize) {
    std::vector<FunctionAnswer> functions;
    uint32_t base = placed.sectionBase[1];
    for (uint32_t address = base; address < base + codeSize;) {
        FunctionAnswer f = DebugFunctionAt(address);
        // An address without a function, or an answer ending at or before it, advances by one
        // byte, so gaps are crossed and the loop always moves on. Otherwise the walk jumps to the
        // function's end: start 0x1000 with size 0x20 continues at 0x1020.
        if (f.size == 0 || f.start + f.size <= address) {
            ++address;
            continue;
        }
        functions.push_back(f);
        address = f.start + f.size;
    }
    return functions;
}

// One line per function: its name, start, size and convention, and whether
// its last byte still belongs to it.
void PrintFunctions(const PlacedTarget& placed, uint32_t codeSize) {
    for (const FunctionAnswer& f : LoadedFunctions(placed, codeSize)) {
        // The range is half open, so its last byte is start + size - 1; asking about that byte
        // must lead back to the same start.
        bool lastInside = DebugFunctionAt(f.start + f.size - 1).start == f.start;
        std::printf("function %s at code+0x%X, %u bytes, %s%s\n", GbkToUtf8(f.name.c_str()).c_str(),
                    f.start - placed.sectionBase[1], f.size, ConventionName(f.convention),
                    lastInside ? "" : " (its last byte belongs elsewhere)");
    }
}

// The start of the loaded function with this qualified name; 0 when none.
uint32_t FunctionNamed(const PlacedTarget& placed, uint32_t codeSize, const std::string& name) {
    // Names are compared as raw bytes; the conversion to UTF-8 is for printing only. The first
    // match wins.
    for (const FunctionAnswer& f : LoadedFunctions(placed, codeSize))
        if (f.name == name) return f.start;
    return 0;
}

// Each expression's answer (and the names of its type) in its scope.
void PrintAnswers(const char* when, const PlacedTarget& placed, uint32_t codeSize,
                  uint32_t mainScope, const InspectOptions& options) {
    std::fflush(stdout);
    for (const InspectExpression& e : options.expressions) {
        uint32_t scope =
            e.function.empty() ? mainScope : FunctionNamed(placed, codeSize, e.function);
        // An unknown function skips just this expression; the others are still answered.
        if (scope == 0) {
            std::printf("%s: %s: no function %s\n", when, GbkToUtf8(e.text.c_str()).c_str(),
                        GbkToUtf8(e.function.c_str()).c_str());
            continue;
        }
        DebugAnswer answer = EvaluateDebugExpression(scope, 0, e.text, ReadOwnMemory);
        std::string text = GbkToUtf8(e.text.c_str());
        std::printf("%s: %s: %s\n", when, text.c_str(),
                    GbkToUtf8(FormatDebugAnswer(answer, ReadOwnMemory).c_str()).c_str());
        std::string names = DescribeNamedType(answer, ReadOwnMemory);
        if (!names.empty())
            std::printf("%s: %s: %s\n", when, text.c_str(), GbkToUtf8(names.c_str()).c_str());
    }
    std::fflush(stdout);
}

// Loads the program and its debug information; false with a message.
bool Prepare(NativeProgram& program, DebugPartHeader& header, uint32_t& codeSize,
             const std::string& path, std::string& error) {
    // The order matters: the debug part is checked before memory is taken, and the program must be
    // loaded before the library is called, because the library is given an address inside the
    // placed copy. The image itself is local and gone after the return.
    TargetImage image;
    if (!ReadTargetFile(path, image, error)) return false;
    if (image.debugPart.empty()) return (error = path + " has no debug information"), false;
    if (!ReadDebugPartHeader(image.debugPart, header))
        return (error = path + ": the debug part is damaged"), false;
    if (!program.Load(image, error)) return false;
    codeSize = static_cast<uint32_t>(image.code.size());
    const PlacedTarget& p = program.Placed();
    uint32_t loaded = Library().LoadCPPDebugInfo(p.debugPartAddress + header.blockOffset,
                                                 ReadOwnMemory, p.sectionBase[1], p.sectionBase[2],
                                                 p.sectionBase[3], p.sectionBase[4]);
    if (loaded == 0) return (error = "the debug information could not be loaded"), false;
    std::printf("debug information: %u functions\n", loaded);
    return true;
}

int Fail(const std::string& error) {
    // Output already printed is flushed first so that it comes ahead of the error.
    std::fflush(stdout);
    std::fprintf(stderr, "vorel: %s\n", GbkToUtf8(error.c_str()).c_str());
    return 1;
}

}  // namespace

bool ParseInspectArguments(int argc, char** argv, int first, InspectOptions& options,
                           std::string& problem) {
    // Stays in force for every later --eval until the next --in. With "--eval a --in f --eval b
    // --eval c", a is evaluated in main's scope, b and c in that of f.
    std::string function;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--before-main") {
            options.beforeMain = true;
        } else if (a == "--functions") {
            options.functions = true;
        } else if (a == "--eval" && i + 1 < argc) {
            options.expressions.push_back({function, argv[++i]});
        } else if (a == "--in" && i + 1 < argc) {
            function = argv[++i];
        } else if (!a.empty() && a[0] != '-' && options.targetPath.empty()) {
            options.targetPath = a;
        } else {
            // Also reached by a second target path, and by --eval or --in as the last argument
            // with no value after it.
            return (problem = "unexpected argument " + a), false;
        }
    }
    if (options.targetPath.empty()) return (problem = "no target file given"), false;
    return true;
}

int InspectTargetFile(const InspectOptions& options) {
    std::string error;
    if (!LoadLibraryExports(error)) return Fail(error);
    NativeProgram program;
    DebugPartHeader header;
    uint32_t codeSize = 0;
    bool prepared = Prepare(program, header, codeSize, options.targetPath, error);
    if (!prepared) {
        Library().ClearDebugInfo();
        return Fail(error);
    }
    const PlacedTarget& placed = program.Placed();
    // Globals are named in main's scope (the code's start without main).
    uint32_t mainPosition = header.mainPosition == 0xFFFFFFFFu ? 0 : header.mainPosition;
    uint32_t scope = placed.sectionBase[1] + mainPosition;
    if (options.functions) PrintFunctions(placed, codeSize);
    NativeRunResult result;
    // RunStage also gives false when the program ends itself through exit or abort. The later
    // stages and answers are then skipped, yet result.completed is true and the exit status is
    // still printed.
    bool going = program.RunStage(NativeStage::Construction, result);
    if (going && options.beforeMain) PrintAnswers("before main", placed, codeSize, scope, options);
    going = going && program.RunStage(NativeStage::Main, result);
    if (going) PrintAnswers("after main", placed, codeSize, scope, options);
    if (going) program.RunStage(NativeStage::Destruction, result);
    // Done while the program's memory still exists; its destructor frees that memory on return.
    Library().ClearDebugInfo();
    // The result of the destruction stage is not tested above because its failure shows here. The
    // program's own status is printed, not returned, so a nonzero one still gives 0.
    if (!result.completed) return Fail(result.error);
    std::printf("exit status %d\n", result.exitStatus);
    return 0;
}

int InspectCommand(int argc, char** argv) {
    InspectOptions options;
    std::string problem;
    // Parsing starts at 2, past the tool's name and "inspect". A usage error returns 2, distinct
    // from the 1 of a failed inspection.
    if (!ParseInspectArguments(argc, argv, 2, options, problem)) {
        std::fprintf(stderr,
                     "vorel: %s\nusage: vorel inspect TARGET [--before-main] [--functions] "
                     "[--in FUNCTION] [--eval EXPR]...\n",
                     problem.c_str());
        return 2;
    }
    return InspectTargetFile(options);
}

#endif
