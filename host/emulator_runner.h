// Runs compiled 32-bit code in the Unicorn emulator: places a code block and its
// data blocks at fixed addresses, applies the relocations, and calls one entry
// point with the _cdecl convention. Used by the stand-in host and its tests.
// A loader may instead place regions of its own (Begin, MapRegion, Finish) and
// bind host functions to addresses: when execution reaches such an address the
// host function runs and its result lands in EAX.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A block of memory a relocation target names (an area or a symbol's area).
struct EmulatorBlock {
    uint32_t target;             // the relocation target word that names this block
    std::vector<uint8_t> bytes;  // initial contents; the rest of `size` is zero
    uint32_t size;               // at least bytes.size(); 0 means bytes.size()
    bool writable;
};

// A relocation target placed inside a block, e.g. a function in the code block.
struct EmulatorSymbol {
    uint32_t target;       // the relocation target word of the symbol
    uint32_t blockTarget;  // the block it lies in
    uint32_t offset;       // its offset in that block
};

enum class EmulatorFieldKind : uint32_t {
    Absolute32,  // field += target address
    Relative32,  // field += target address - end of the field
    Relative8,   // byte field += target address - end of the field
};

// A field of the code block to patch.
struct EmulatorRelocation {
    uint32_t position;  // offset of the field in the code block
    uint32_t target;    // a block or symbol target word
    EmulatorFieldKind kind;
};

class EmulatorRunner;

// What a host function sees while it runs: the registers at its entry, which
// it may change, and the emulated memory.
struct EmulatorHostCall {
    const EmulatorRunner& runner;
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint32_t esp;  // points at the return address
    // The 32-bit argument word `index` (0 the first) above the return address.
    uint32_t Argument(uint32_t index) const;
};

// An external function carried out by the host: the code calls its target
// word like any other symbol, `run` acts, and the function returns removing
// `popBytes` bytes of arguments (0: the caller removes them).
struct EmulatorHostFunction {
    uint32_t target;
    std::function<void(EmulatorHostCall&)> run;
    uint16_t popBytes = 0;
};

struct EmulatorProgram {
    std::vector<uint8_t> code;
    std::vector<EmulatorBlock> blocks;
    std::vector<EmulatorSymbol> symbols;
    std::vector<EmulatorRelocation> relocations;
    std::vector<EmulatorHostFunction> hostFunctions;
};

struct EmulatorCall {
    uint32_t entry = 0;                // offset of the function in the code block
    std::vector<uint32_t> arguments;   // pushed right to left
    bool presetEcx = false;
    uint32_t ecx = 0;
    bool presetEbx = false;
    uint32_t ebx = 0;
    // Instructions the call may run; 0: no count. A count makes the emulator
    // look at every instruction (several times slower than running freely).
    uint64_t instructionLimit = 100000;
    // Wall-clock time the call may run, in microseconds; 0: no limit.
    uint64_t timeLimit = 0;
    // Asked every tenth of a second or so while the call runs, on another
    // thread but never while a host function runs; the run stops with
    // Interrupted when it returns false.
    std::function<bool()> keepGoing;
    // When nonzero, the run stops as execution reaches this address, before
    // the instruction there runs (a breakpoint).
    uint32_t stopAddress = 0;
};

enum class EmulatorOutcome : uint32_t {
    Returned,        // the entry returned to the sentinel
    LimitReached,    // the instruction limit ran out first
    UnmappedAccess,  // a read, write or fetch outside the mapped memory
    BadProgram,      // the program could not be placed (unknown target, field out of range)
    Fault,           // any other emulation error (invalid instruction, ...)
    HostFunctionFailed,  // a bound host function refused its arguments
    Exited,              // a bound host function ended the program (exit, abort)
    Stopped,             // execution reached the call's stop address
    TimeLimitReached,    // the call's time limit ran out first
    Interrupted,         // keepGoing asked to stop
    DivideError,         // a DIV or IDIV by zero, or whose quotient does not fit
};

struct EmulatorResult {
    EmulatorOutcome outcome = EmulatorOutcome::Fault;
    uint32_t eax = 0;
    uint32_t edx = 0;
    int32_t exitStatus = 0;      // when Exited
    bool stackBalanced = false;  // the return popped only its return address (the caller drops arguments)
    bool hasFloat = false;    // the x87 stack holds a value
    double floatTop = 0.0;    // ST(0) when hasFloat
    uint32_t eip = 0;           // where execution stood when the run ended
    uint32_t ebp = 0;           // the frame pointer then
    uint32_t faultAddress = 0;  // the address accessed, when UnmappedAccess
};

class EmulatorRunner;

// One call of a bound host function: its _cdecl arguments on the stack.
struct HostCall {
    EmulatorRunner& runner;
    uint32_t esp;           // points at the return address
    bool failed = false;
    std::string failure;    // why, when failed
    bool exited = false;
    int32_t exitStatus = 0;

    // The index-th argument (0 the first); 0 and failed when unreadable.
    uint32_t Argument(uint32_t index);
    // Marks the call failed; the run stops with HostFunctionFailed.
    uint32_t Fail(const std::string& why);
    // Ends the program: the run stops with Exited and this status.
    uint32_t Exit(int32_t status);
};

// A host function: returns the value the caller finds in EAX. ECX and EDX come
// back holding HostFunctionScratch, as the real C runtime's _cdecl functions
// leave them changed; every other register is left as it was.
using HostFunctionHandler = std::function<uint32_t(HostCall&)>;
constexpr uint32_t HostFunctionScratch = 0xDEADBEEF;

class EmulatorRunner {
public:
    EmulatorRunner();
    ~EmulatorRunner();
    EmulatorRunner(const EmulatorRunner&) = delete;
    EmulatorRunner& operator=(const EmulatorRunner&) = delete;

    // Maps and relocates the program; false when it cannot be placed.
    bool Load(const EmulatorProgram& program);

    // An empty machine with only the stack and the return sentinel mapped.
    bool Begin();
    // Maps `size` bytes (rounded up to pages) at a page-aligned address, the
    // first bytes from `bytes`; false when it overlaps a mapped region.
    bool MapRegion(uint32_t address, uint32_t size, bool writable, bool executable,
                   const std::vector<uint8_t>& bytes);
    // Runs `handler` whenever execution reaches `address` (inside a region
    // mapped executable, holding a RET that returns to the caller).
    bool BindHostFunction(uint32_t address, HostFunctionHandler handler);
    // Marks the machine ready for Call.
    void Finish();
    // Why the last call ended with HostFunctionFailed.
    const std::string& HostFailure() const;
    // Calls an entry of the loaded program; the stack pointer is the same before every call.
    EmulatorResult Call(const EmulatorCall& call);
    // Address of a block or symbol target; 0 when it is unknown.
    uint32_t AddressOf(uint32_t target) const;
    // Reads emulated memory; false when any byte is unmapped.
    bool Read(uint32_t address, void* out, uint32_t size) const;
    bool ReadWord(uint32_t address, uint32_t& out) const;
    // Writes emulated memory; false when any byte is unmapped.
    bool Write(uint32_t address, const void* bytes, uint32_t size) const;

    // Where host functions live: one 16-byte entry each, holding its return.
    static constexpr uint32_t HostFunctionBase = 0x00FD0000;
    static constexpr uint32_t HostFunctionSpacing = 16;

    static constexpr uint32_t CodeBase = 0x00400000;
    static constexpr uint32_t StackTop = 0x00F00000;
    static constexpr uint32_t StackSize = 0x00010000;
    // A whole program's stack: the runner's own and the region a program
    // runner maps directly below it (what a thread of the target platform gets).
    static constexpr uint32_t ProgramStackSize = 0x00100000;
    static constexpr uint32_t ReturnSentinel = 0x00FE0000;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};
