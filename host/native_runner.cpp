// The C99 formatting of MinGW's printf family, the same output as the
// emulator's runtime gives for the same format.
#ifndef __USE_MINGW_ANSI_STDIO
#define __USE_MINGW_ANSI_STDIO 1
#endif
#include "host/native_runner.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/diagnostic_sink.h"
#include "host/library_exports.h"
#include "host/runtime_names.h"

// The bridge between this program's code and the loaded program's: the state
// the entry saves and the stubs that leave the program from anywhere inside
// it (exit, abort, a processor exception). Not reentrant.
extern "C" {
uint32_t vorelNativeSavedEsp = 0;     // ESP inside NativeEnterProgram, after its saves
uint16_t vorelNativeSavedControl = 0; // the x87 control word at entry
uint32_t vorelNativeLeaveKind = 0;    // NativeLeave, set by the stubs
int32_t vorelNativeLeaveStatus = 0;   // exit's status

// Calls `entry` (a _cdecl function without arguments) keeping every register
// this program relies on; returns its EAX.
uint32_t NativeEnterProgram(uint32_t entry);
// Bound to exit and abort: end the program at once, back in NativeEnterProgram.
void NativeExitProgram(int32_t status);
void NativeAbortProgram();
// Where the exception guard resumes a faulting program: back in NativeEnterProgram.
void NativeLeaveAfterFault();
}

asm(R"(
    .text
    .globl _NativeEnterProgram
_NativeEnterProgram:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    fnstcw _vorelNativeSavedControl
    movl %esp, _vorelNativeSavedEsp
    movl 20(%esp), %eax
    call *%eax
NativeRestore:
    movl _vorelNativeSavedEsp, %esp
    cld
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .globl _NativeExitProgram
_NativeExitProgram:
    movl 4(%esp), %eax
    movl %eax, _vorelNativeLeaveStatus
    movl $1, _vorelNativeLeaveKind
    jmp NativeRestore

    .globl _NativeAbortProgram
_NativeAbortProgram:
    movl $3, _vorelNativeLeaveStatus
    movl $1, _vorelNativeLeaveKind
    jmp NativeRestore

    .globl _NativeLeaveAfterFault
_NativeLeaveAfterFault:
    fninit
    fldcw _vorelNativeSavedControl
    movl $2, _vorelNativeLeaveKind
    jmp NativeRestore
)");

namespace {

// How the last call of NativeEnterProgram ended.
enum NativeLeave : uint32_t { Returned = 0, Exited = 1, Faulted = 2 };
static_assert(RuntimeAbortStatus == 3, "the abort stub's status");

// The guard's state while a program runs.
struct FaultRecord {
    bool running = false;
    DWORD code = 0;
    uint32_t instruction = 0;
    uint32_t accessed = 0;  // for an access violation
    bool wrote = false;
};
FaultRecord fault;

// The exceptions the guard turns into a failed run.
const DWORD kFaultCodes[] = {
    EXCEPTION_ACCESS_VIOLATION,  EXCEPTION_STACK_OVERFLOW,      EXCEPTION_INT_DIVIDE_BY_ZERO,
    EXCEPTION_INT_OVERFLOW,      EXCEPTION_ILLEGAL_INSTRUCTION, EXCEPTION_PRIV_INSTRUCTION,
    EXCEPTION_ARRAY_BOUNDS_EXCEEDED, EXCEPTION_DATATYPE_MISALIGNMENT, EXCEPTION_IN_PAGE_ERROR,
    EXCEPTION_FLT_DIVIDE_BY_ZERO, EXCEPTION_FLT_INVALID_OPERATION, EXCEPTION_FLT_OVERFLOW,
    EXCEPTION_FLT_UNDERFLOW,     EXCEPTION_FLT_STACK_CHECK,     EXCEPTION_BREAKPOINT,
};

bool IsFaultCode(DWORD code) {
    for (DWORD c : kFaultCodes)
        if (c == code) return true;
    return false;
}

uint32_t Address(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Resumes a faulting program at NativeLeaveAfterFault, which returns from
// NativeEnterProgram with the registers it saved.
LONG CALLBACK GuardProgram(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (!fault.running || !IsFaultCode(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    fault.running = false;
    fault.code = record->ExceptionCode;
    fault.instruction = Address(record->ExceptionAddress);
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        fault.wrote = record->ExceptionInformation[0] == 1;
        fault.accessed = static_cast<uint32_t>(record->ExceptionInformation[1]);
    }
    pointers->ContextRecord->Eip =
        static_cast<DWORD>(reinterpret_cast<uintptr_t>(&NativeLeaveAfterFault));
    return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallGuard() {
    static bool installed = false;
    if (!installed) installed = AddVectoredExceptionHandler(1, GuardProgram) != nullptr;
}

int Nothing() { return 0; }

// The address each runtime function is bound to, by its external name.
std::map<std::string, uint32_t> OfferedFunctions() {
    std::map<std::string, uint32_t> offered;
#define VOREL_RUNTIME_ADDRESS(name, emulator, native) \
    offered[name] = Address(reinterpret_cast<const void*>(native));
    VOREL_RUNTIME_FUNCTIONS(VOREL_RUNTIME_ADDRESS)
#undef VOREL_RUNTIME_ADDRESS
    return offered;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Why the program stopped at the fault, as one line.
std::string DescribeFault(const PlacedTarget& placed) {
    std::string where = " in " + ProgramFunctionAt(placed, fault.instruction) +
                        " (instruction at " + Hex(fault.instruction) + ")";
    switch (fault.code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return std::string("memory fault: ") + (fault.wrote ? "write to " : "access to ") +
               Hex(fault.accessed) + where;
    case EXCEPTION_STACK_OVERFLOW:
        return "the program's stack overflowed" + where;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
        return "integer division fault" + where;
    default:
        return "the processor refused the instruction (exception " + Hex(fault.code) + ")" + where;
    }
}

bool Protect(uint32_t address, size_t size, DWORD protection) {
    DWORD old = 0;
    return size == 0 ||
           VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size,
                          protection, &old) != 0;
}

void CopyTo(uint32_t address, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty())
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), bytes.data(),
                    bytes.size());
}

bool FindMain(const PlacedTarget& placed, uint32_t& address) {
    for (const auto& global : placed.globals) {
        uint32_t entry = 0;
        if (IsMainFunctionName(global.first) && placed.EntryOf(global.first, entry)) {
            address = placed.sectionBase[1] + entry;
            return true;
        }
    }
    return false;
}

// Commits the stack pages a program may use: generated code lowers ESP by a
// whole frame at once, past the guard page that grows the stack one page at
// a time. The compiler probes this frame page by page.
constexpr size_t CommittedStack = 768 * 1024;
__attribute__((noinline)) char CommitStack() {
    volatile char pages[CommittedStack];
    pages[0] = 0;
    return pages[0];
}

// The largest program the runner places (it must leave this process room).
constexpr uint64_t MaximumImage = 0x20000000;

}  // namespace

NativeProgram::~NativeProgram() {
    if (memory_) VirtualFree(memory_, 0, MEM_RELEASE);
}

bool NativeProgram::Load(const TargetImage& image, std::string& error) {
    placed_ = PlacedTarget();
    uint64_t size = LayOutTargetSections(image, 0, placed_);
    if (size > MaximumImage)
        return (error = "the sections need " + std::to_string(size) + " bytes"), false;
    memory_ = VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_RESERVE | MEM_COMMIT,
                           PAGE_READWRITE);
    if (!memory_) return (error = "the memory for the sections was refused"), false;
    LayOutTargetSections(image, Address(memory_), placed_);
    std::vector<uint32_t> addresses;
    if (!BindExternalNames(image, OfferedFunctions(), placed_, addresses, error)) return false;
    PatchedSections sections;
    PatchTargetSections(image, addresses, placed_, sections);
    for (uint32_t s : {1u, 2u, 4u}) CopyTo(placed_.sectionBase[s], sections.bytes[s]);
    if (!image.debugPart.empty()) CopyTo(placed_.debugPartAddress, image.debugPart);
    bool protectedOk =
        Protect(placed_.sectionBase[1], image.code.size(), PAGE_EXECUTE_READ) &&
        Protect(placed_.sectionBase[4], image.readOnly.size(), PAGE_READONLY) &&
        Protect(placed_.debugPartAddress, image.debugPart.size(), PAGE_READONLY);
    if (!protectedOk) return (error = "the sections could not be protected"), false;
    FlushInstructionCache(GetCurrentProcess(), memory_, static_cast<SIZE_T>(size));
    if (!FindMain(placed_, mainAddress_))
        return (error = "the program has no function main"), false;
    return true;
}

bool NativeProgram::CallEntry(uint32_t address, NativeRunResult& result, uint32_t& eax) {
    InstallGuard();
    CommitStack();
    std::fflush(stdout);
    vorelNativeLeaveKind = Returned;
    fault.running = true;
    eax = NativeEnterProgram(address);
    fault.running = false;
    std::fflush(stdout);
    if (vorelNativeLeaveKind == Exited) {
        result.completed = true;
        result.exitStatus = vorelNativeLeaveStatus;
        return false;
    }
    if (vorelNativeLeaveKind == Faulted) {
        result.completed = false;
        result.error = DescribeFault(placed_);
        return false;
    }
    return true;
}

bool NativeProgram::RunStage(NativeStage stage, NativeRunResult& result) {
    uint32_t eax = 0, entry = 0;
    switch (stage) {
    case NativeStage::Construction:
        return !placed_.EntryOf(ConstructionEntrySymbol, entry) ||
               CallEntry(placed_.sectionBase[1] + entry, result, eax);
    case NativeStage::Main:
        if (!CallEntry(mainAddress_, result, eax)) return false;
        result.completed = true;
        result.exitStatus = static_cast<int32_t>(eax);
        return true;
    case NativeStage::Destruction:
        if (!placed_.EntryOf(DestructionEntrySymbol, entry)) return true;
        int32_t status = result.exitStatus;
        result.completed = false;
        if (!CallEntry(placed_.sectionBase[1] + entry, result, eax)) return false;
        result.completed = true;
        result.exitStatus = status;
        return true;
    }
    return false;
}

NativeRunResult NativeProgram::Run() {
    NativeRunResult result;
    for (NativeStage stage :
         {NativeStage::Construction, NativeStage::Main, NativeStage::Destruction})
        if (!RunStage(stage, result)) break;
    return result;
}

NativeRunResult RunTargetFileNatively(const std::string& path) {
    NativeRunResult result;
    TargetImage image;
    NativeProgram program;
    if (!ReadTargetFile(path, image, result.error) || !program.Load(image, result.error))
        return result;
    return program.Run();
}

int RunTargetFileAndReport(const std::string& path) {
    NativeRunResult result;
    if (LoadLibraryExports(result.error)) result = RunTargetFileNatively(path);
    std::fflush(stdout);
    if (!result.completed) {
        std::fprintf(stderr, "vorel: %s\n", GbkToUtf8(result.error.c_str()).c_str());
        return 125;
    }
    return result.exitStatus & 0xFF;
}

#endif
