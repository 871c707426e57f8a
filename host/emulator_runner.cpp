#include "host/emulator_runner.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr uint32_t PageSize = 0x1000;
constexpr uint32_t FirstDataBase = 0x00500000;
constexpr uint32_t BlockSpacing = 0x00100000;  // largest block a program may have
constexpr uint32_t StackSize = EmulatorRunner::StackSize;

// A run without an instruction count is one uc_emu_start with no hook on
// every instruction and none that stops it, so plain code runs at the
// emulator's full speed. A watchdog thread asks keepGoing and looks at the
// time limit every tenth of a second and ends the run with uc_emu_stop; such
// a stop leaves the machine state unreliable (Unicorn 2.0 does not always bring EIP
// up to date when the stop lands in a memory access), which does not matter
// since the run is over. A run with an instruction limit goes in counted
// slices, each resumed exactly where the last one ended; so does a run with a
// stop address, whose code hook would otherwise leave EIP out of date at a
// stop (the count's hook on every instruction keeps it exact).
using Clock = std::chrono::steady_clock;
constexpr std::chrono::microseconds WatchPeriod(100000);
constexpr uint64_t SliceInstructions = 1000000;

// Unicorn 2.0 sends every store to writable memory through a slow path that
// also looks for translated code on the written page; the look costs about
// twice as much when the page's RAM shares a table of page descriptors (4 MiB
// of RAM, handed out in the order of mapping) with a page that ever held code.
// A filler of that size, mapped without access, keeps executable and writable
// memory apart.
constexpr uint32_t FillerSize = 0x00400000;
constexpr uint32_t FillerBase = 0xF0000000;  // fillers go upwards from here
constexpr uint32_t FillerLimit = 0xFF000000;

// That slow path is taken because Unicorn 2.0.1 marks every writable page
// "not dirty" in its TLB and never clears the mark: a store costs well over a
// hundred times what it costs on the fast path. On a page that cannot hold code
// (mapped without execute permission) the path only finds that there is no
// code, so the runner clears the mark itself, from a block hook: the pages
// near the stack pointer every MarkBlocks blocks, every writable page after
// 1, 2, 4 ... up to SweepMarksLimit times that. It does so through two
// functions the library exports but does not declare, and only in the version
// whose TLB it knows; elsewhere stores stay slow but correct.
extern "C" void* qemu_get_cpu_x86_64(uc_engine* uc, int index) __attribute__((weak));
extern "C" void tlb_set_dirty_x86_64(void* cpu, uint64_t address) __attribute__((weak));
constexpr unsigned KnownTlbVersion = (2u << 24) | (0u << 16) | (1u << 8) | 0xFFu;  // 2.0.1
constexpr uint32_t MarkBlocks = 0x1000;
constexpr uint32_t SweepMarksLimit = 256;
constexpr uint32_t StackPagesCleared = 4;  // below the stack pointer, and one above

// The library's CPU whose TLB marks may be cleared; null when they may not.
void* CpuWithKnownTlb(uc_engine* uc) {
    if (!qemu_get_cpu_x86_64 || !tlb_set_dirty_x86_64 || uc_version(nullptr, nullptr) != KnownTlbVersion)
        return nullptr;
    void* cpu = qemu_get_cpu_x86_64(uc, -1);  // the library leaves its one CPU unnumbered
    return cpu != nullptr ? cpu : qemu_get_cpu_x86_64(uc, 0);
}

uint32_t RoundToPages(uint32_t size) {
    uint32_t rounded = (size + PageSize - 1) & ~(PageSize - 1);
    return rounded == 0 ? PageSize : rounded;
}

EmulatorOutcome OutcomeOfError(uc_err error) {
    switch (error) {
        case UC_ERR_READ_UNMAPPED:
        case UC_ERR_WRITE_UNMAPPED:
        case UC_ERR_FETCH_UNMAPPED:
        case UC_ERR_READ_PROT:
        case UC_ERR_WRITE_PROT:
        case UC_ERR_FETCH_PROT:
            return EmulatorOutcome::UnmappedAccess;
        default:
            return EmulatorOutcome::Fault;
    }
}

}  // namespace

struct EmulatorRunner::Engine {
    uc_engine* uc = nullptr;
    std::map<uint32_t, uint32_t> addresses;  // target word -> address
    bool loaded = false;
    std::map<uint32_t, HostFunctionHandler> hostFunctions;  // by address
    EmulatorRunner* runner = nullptr;
    bool hostFailed = false;
    std::string hostFailure;
    bool exited = false;
    int32_t exitStatus = 0;
    uc_hook faultHook = 0;
    uint32_t faultAddress = 0;  // of the last access outside the mapped memory
    bool stopped = false;       // the call's stop address was reached

    // Ends the run at the stop address before its instruction runs.
    static void OnStopAddress(uc_engine* uc, uint64_t, uint32_t, void* data) {
        static_cast<Engine*>(data)->stopped = true;
        uc_emu_stop(uc);
    }

    // The processor's interrupt (a fault such as the divide error, or an INT
    // instruction): the run stops there.
    static void OnInterrupt(uc_engine* uc, uint32_t number, void* data) {
        static_cast<Engine*>(data)->interrupt = static_cast<int32_t>(number);
        uc_emu_stop(uc);
    }
    int32_t interrupt = -1;  // of the last call, -1 when none

    // Remembers the address of an access the memory refused; the run then stops.
    static bool OnInvalidAccess(uc_engine*, uc_mem_type, uint64_t address, int, int64_t,
                                void* data) {
        static_cast<Engine*>(data)->faultAddress = static_cast<uint32_t>(address);
        return false;
    }

    // Runs the host function bound to the address execution has reached.
    static void OnCode(uc_engine* uc, uint64_t address, uint32_t, void* data) {
        Engine* engine = static_cast<Engine*>(data);
        auto found = engine->hostFunctions.find(static_cast<uint32_t>(address));
        if (found == engine->hostFunctions.end() || engine->SkipHostCall(address)) return;
        std::lock_guard<std::mutex> hold(engine->hostLock);
        uint32_t esp = 0;
        uc_reg_read(uc, UC_X86_REG_ESP, &esp);
        HostCall call{*engine->runner, esp, false, std::string(), false, 0};
        uint32_t eax = found->second(call);
        if (call.failed) {
            engine->hostFailed = true;
            engine->hostFailure = call.failure;
            uc_emu_stop(uc);
            return;
        }
        if (call.exited) {
            engine->exited = true;
            engine->exitStatus = call.exitStatus;
            uc_emu_stop(uc);
            return;
        }
        uc_reg_write(uc, UC_X86_REG_EAX, &eax);
        uint32_t scratch = HostFunctionScratch;
        uc_reg_write(uc, UC_X86_REG_ECX, &scratch);
        uc_reg_write(uc, UC_X86_REG_EDX, &scratch);
    }

    const EmulatorRunner* owner = nullptr;
    std::vector<EmulatorHostFunction> programHostFunctions;  // by entry

    // Each entry is RET or RET imm16, a block of its own; a block hook (which,
    // unlike a code hook, leaves EIP exact at every stop) runs the host
    // function first.
    bool PlaceHostFunctions(const std::vector<EmulatorHostFunction>& functions) {
        programHostFunctions = functions;
        if (functions.empty()) return true;
        uint32_t size = static_cast<uint32_t>(functions.size()) * HostFunctionSpacing;
        if (size > PageSize * 16) return false;
        std::vector<uint8_t> entries(size, 0xCC);
        for (size_t k = 0; k < functions.size(); ++k) {
            uint8_t* entry = &entries[k * HostFunctionSpacing];
            uint16_t pop = functions[k].popBytes;
            if (pop) {
                entry[0] = 0xC2;
                entry[1] = uint8_t(pop);
                entry[2] = uint8_t(pop >> 8);
            } else {
                entry[0] = 0xC3;
            }
            if (addresses.count(functions[k].target)) return false;
            addresses[functions[k].target] = HostFunctionBase + uint32_t(k) * HostFunctionSpacing;
        }
        if (!MapBlock(HostFunctionBase, size, UC_PROT_READ | UC_PROT_EXEC, entries.data(), size))
            return false;
        return AddHostHook(&RunHostFunction, HostFunctionBase, HostFunctionBase + size - 1);
    }

    bool IsProgramHostFunction(uint32_t address) const {
        uint32_t offset = address - HostFunctionBase;
        size_t k = offset / HostFunctionSpacing;
        return offset % HostFunctionSpacing == 0 && k < programHostFunctions.size() &&
               programHostFunctions[k].run;
    }

    // True once, for the host function a counted slice ended on after it ran.
    bool SkipHostCall(uint64_t address) {
        if (skipHostAt == 0 || address != skipHostAt) return false;
        skipHostAt = 0;
        return true;
    }

    static void RunHostFunction(uc_engine* uc, uint64_t address, uint32_t, void* data) {
        Engine* engine = static_cast<Engine*>(data);
        if (!engine->IsProgramHostFunction(static_cast<uint32_t>(address)) ||
            engine->SkipHostCall(address))
            return;
        size_t k = (static_cast<uint32_t>(address) - HostFunctionBase) / HostFunctionSpacing;
        std::lock_guard<std::mutex> hold(engine->hostLock);
        EmulatorHostCall call{*engine->owner, 0, 0, 0, 0, 0, 0, 0};
        const std::pair<int, uint32_t*> regs[] = {
            {UC_X86_REG_EAX, &call.eax}, {UC_X86_REG_EBX, &call.ebx}, {UC_X86_REG_ECX, &call.ecx},
            {UC_X86_REG_EDX, &call.edx}, {UC_X86_REG_ESI, &call.esi}, {UC_X86_REG_EDI, &call.edi},
            {UC_X86_REG_ESP, &call.esp}};
        for (const auto& r : regs) uc_reg_read(uc, r.first, r.second);
        engine->programHostFunctions[k].run(call);
        for (const auto& r : regs)
            if (r.first != UC_X86_REG_ESP) uc_reg_write(uc, r.first, r.second);
    }

    // Kinds of memory mapped since the last filler, and where the next goes.
    bool executableSinceFiller = false;
    bool writableSinceFiller = false;
    uint32_t nextFiller = FillerBase;

    // Puts a filler between executable and writable memory when `perms` would
    // bring the two within one table of page descriptors.
    void SeparateFromEarlierMemory(uint32_t perms) {
        bool executable = (perms & UC_PROT_EXEC) != 0;
        bool writable = (perms & UC_PROT_WRITE) != 0;
        if (((executable && writableSinceFiller) || (writable && executableSinceFiller)) &&
            nextFiller < FillerLimit &&
            uc_mem_map(uc, nextFiller, FillerSize, UC_PROT_NONE) == UC_ERR_OK) {
            nextFiller += FillerSize;
            executableSinceFiller = writableSinceFiller = false;
        }
        executableSinceFiller |= executable;
        writableSinceFiller |= writable;
    }

    bool MapBlock(uint32_t address, uint32_t size, uint32_t perms, const uint8_t* bytes,
                  uint32_t count) {
        SeparateFromEarlierMemory(perms);
        if (uc_mem_map(uc, address, RoundToPages(size), perms) != UC_ERR_OK) return false;
        if ((perms & UC_PROT_WRITE) && !(perms & UC_PROT_EXEC))
            dataPages.push_back({address, address + RoundToPages(size)});
        return count == 0 || uc_mem_write(uc, address, bytes, count) == UC_ERR_OK;
    }

    // Writable pages that can never hold code: [begin, end) each.
    std::vector<std::pair<uint32_t, uint32_t>> dataPages;
    void* tlbCpu = nullptr;  // set when the TLB's marks are cleared
    uc_hook markHook = 0;
    uint32_t blocksToMark = MarkBlocks;
    uint32_t marksSinceSweep = 0;
    uint32_t marksPerSweep = 1;

    bool IsDataPage(uint32_t address) const {
        for (const auto& range : dataPages)
            if (address >= range.first && address < range.second) return true;
        return false;
    }

    void ClearMark(uint32_t address) { tlb_set_dirty_x86_64(tlbCpu, address & ~(PageSize - 1)); }

    // The block hook that runs host functions, [first, last] the range of their
    // entries; the hook that clears the marks runs them when it is there (one
    // hook on every block costs less than two).
    bool AddHostHook(void (*run)(uc_engine*, uint64_t, uint32_t, void*), uint32_t first,
                     uint32_t last) {
        if (tlbCpu != nullptr) {
            hostRun = run;
            hostFirst = first;
            hostSpan = last - first;
            return true;
        }
        uc_hook hook = 0;
        return uc_hook_add(uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(run), this, first,
                           last) == UC_ERR_OK;
    }
    void (*hostRun)(uc_engine*, uint64_t, uint32_t, void*) = nullptr;
    uint32_t hostFirst = 0;
    uint32_t hostSpan = 0;

    static void OnBlockClearMarks(uc_engine* uc, uint64_t address, uint32_t size, void* data) {
        Engine* engine = static_cast<Engine*>(data);
        if (engine->hostRun && static_cast<uint32_t>(address) - engine->hostFirst <= engine->hostSpan)
            engine->hostRun(uc, address, size, data);
        if (--engine->blocksToMark != 0) return;
        engine->blocksToMark = MarkBlocks;
        uint32_t esp = 0;
        uc_reg_read(uc, UC_X86_REG_ESP, &esp);
        for (uint32_t k = 0; k <= StackPagesCleared; ++k) {
            uint32_t page = esp + PageSize - k * PageSize;
            if (engine->IsDataPage(page)) engine->ClearMark(page);
        }
        if (++engine->marksSinceSweep < engine->marksPerSweep) return;
        engine->marksSinceSweep = 0;
        engine->marksPerSweep = std::min(2 * engine->marksPerSweep, SweepMarksLimit);
        for (const auto& range : engine->dataPages)
            for (uint32_t page = range.first; page != range.second; page += PageSize)
                engine->ClearMark(page);
    }

    // Clears the marks from now on, when the library is the known one.
    void ClearMarksOfDataPages() {
        tlbCpu = CpuWithKnownTlb(uc);
        if (tlbCpu == nullptr) return;
        blocksToMark = MarkBlocks;
        marksSinceSweep = 0;
        marksPerSweep = 1;
        uc_hook_add(uc, &markHook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&OnBlockClearMarks), this, 1, 0);
    }

    bool PlaceBlocks(const EmulatorProgram& program) {
        uint32_t codeSize = static_cast<uint32_t>(program.code.size());
        if (codeSize > BlockSpacing) return false;
        if (!MapBlock(CodeBase, codeSize, UC_PROT_ALL, program.code.data(), codeSize)) return false;
        uint32_t address = FirstDataBase;
        for (const EmulatorBlock& block : program.blocks) {
            uint32_t count = static_cast<uint32_t>(block.bytes.size());
            uint32_t size = block.size < count ? count : block.size;
            if (size > BlockSpacing || address >= StackTop - StackSize) return false;
            if (addresses.count(block.target)) return false;
            uint32_t perms = UC_PROT_READ | (block.writable ? UC_PROT_WRITE : 0);
            if (!MapBlock(address, size, perms, block.bytes.data(), count)) return false;
            addresses[block.target] = address;
            address += BlockSpacing;
        }
        for (const EmulatorSymbol& symbol : program.symbols) {
            auto block = addresses.find(symbol.blockTarget);
            if (block == addresses.end() || addresses.count(symbol.target)) return false;
            addresses[symbol.target] = block->second + symbol.offset;
        }
        return true;
    }

    bool ApplyRelocation(const EmulatorRelocation& reloc, uint32_t codeSize) {
        auto target = addresses.find(reloc.target);
        if (target == addresses.end()) return false;
        uint32_t width = reloc.kind == EmulatorFieldKind::Relative8 ? 1 : 4;
        if (reloc.position > codeSize || codeSize - reloc.position < width) return false;
        uint32_t fieldAddress = CodeBase + reloc.position;
        uint32_t delta = target->second;
        if (reloc.kind != EmulatorFieldKind::Absolute32) delta -= fieldAddress + width;
        uint8_t field[4] = {0, 0, 0, 0};
        if (uc_mem_read(uc, fieldAddress, field, width) != UC_ERR_OK) return false;
        if (width == 1) {
            int32_t value = static_cast<int8_t>(field[0]) + static_cast<int32_t>(delta);
            if (value < -128 || value > 127) return false;
            field[0] = static_cast<uint8_t>(value);
        } else {
            uint32_t value;
            std::memcpy(&value, field, 4);
            value += delta;
            std::memcpy(field, &value, 4);
        }
        return uc_mem_write(uc, fieldAddress, field, width) == UC_ERR_OK;
    }

    bool Push(uint32_t& esp, uint32_t word) {
        esp -= 4;
        return uc_mem_write(uc, esp, &word, 4) == UC_ERR_OK;
    }

    // Held while a host function runs and while the watchdog asks keepGoing,
    // so that the two never touch the host's state at once.
    std::mutex hostLock;
    std::condition_variable wake;  // tells the watchdog that the run is over
    bool running = false;          // under hostLock
    bool watchdogStopped = false;  // the watchdog ended the run (under hostLock)
    EmulatorOutcome watchdogOutcome = EmulatorOutcome::Returned;
    // A counted slice can end at a host function's RET after its hook ran; the
    // next slice starts at that RET and must not run the function again.
    uint32_t skipHostAt = 0;

    // Looks at the limits every WatchPeriod until the run is over; once one is
    // reached it stops the emulator (again each period until the run ends).
    void Watch(const EmulatorCall& call, Clock::time_point deadline) {
        std::unique_lock<std::mutex> hold(hostLock);
        while (running) {
            Clock::time_point next = Clock::now() + WatchPeriod;
            if (call.timeLimit) next = std::min(next, deadline);
            if (wake.wait_until(hold, next, [this] { return !running; })) break;
            if (!watchdogStopped) {
                if (call.timeLimit && Clock::now() >= deadline) {
                    watchdogStopped = true;
                    watchdogOutcome = EmulatorOutcome::TimeLimitReached;
                } else if (call.keepGoing && !call.keepGoing()) {
                    watchdogStopped = true;
                    watchdogOutcome = EmulatorOutcome::Interrupted;
                }
            }
            if (watchdogStopped) uc_emu_stop(uc);
        }
    }

    // Whether the run is over for a reason other than the slice's count.
    bool RunEnded(uc_err error, uint32_t pc) {
        if (error != UC_ERR_OK || hostFailed || exited || stopped || interrupt >= 0 ||
            pc == ReturnSentinel)
            return true;
        std::lock_guard<std::mutex> hold(hostLock);
        return watchdogStopped;
    }

    // Runs from the call's entry until it returns, fails, stops or a limit
    // ends it; `ended` tells which limit (or Interrupted) when the run stopped
    // for one of them, the emulator's error otherwise.
    uc_err Run(const EmulatorCall& call, EmulatorOutcome& ended) {
        const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(call.timeLimit);
        {
            std::lock_guard<std::mutex> hold(hostLock);
            running = true;
            watchdogStopped = false;
        }
        std::thread watchdog;
        if (call.timeLimit || call.keepGoing)
            watchdog = std::thread([this, &call, deadline] { Watch(call, deadline); });
        uint64_t limit = call.instructionLimit;
        if (limit == 0 && call.stopAddress != 0) limit = UINT64_MAX;  // counted, without an end
        uint64_t remaining = limit;
        uint32_t pc = CodeBase + call.entry;
        skipHostAt = 0;
        int restarts = 0;
        uc_err error = UC_ERR_OK;
        for (;;) {
            uint64_t count = std::min(remaining, SliceInstructions);
            error = uc_emu_start(uc, pc, ReturnSentinel, 0, static_cast<size_t>(count));
            uint32_t from = pc;
            uc_reg_read(uc, UC_X86_REG_EIP, &pc);
            if (RunEnded(error, pc)) break;
            if (count == 0) {
                // A free run stops only for the reasons above; a stop request
                // the watchdog made as an earlier run ended can stop it before
                // its first block, which is safe to resume.
                if (pc == from && ++restarts < 4) continue;
                ended = EmulatorOutcome::Fault;
                break;
            }
            // The slice ran its count: the next one goes on exactly there.
            if (remaining != UINT64_MAX) remaining -= count;
            if (remaining == 0) {
                ended = EmulatorOutcome::LimitReached;
                break;
            }
            if (hostFunctions.count(pc) || IsProgramHostFunction(pc)) skipHostAt = pc;
        }
        {
            std::lock_guard<std::mutex> hold(hostLock);
            running = false;
            if (watchdogStopped) ended = watchdogOutcome;
        }
        wake.notify_all();
        if (watchdog.joinable()) watchdog.join();
        return error;
    }

    void ReadFloatTop(EmulatorResult& result) {
        uint32_t status = 0;
        uc_reg_read(uc, UC_X86_REG_FPSW, &status);
        uint32_t top = (status >> 11) & 7;
        // Every call starts with an empty x87 stack (top 0); a value left behind moves it.
        if (top == 0) return;
        uint8_t extended[16] = {};
        if (uc_reg_read(uc, UC_X86_REG_ST0, extended) != UC_ERR_OK) return;
        long double value = 0;
        static_assert(sizeof(long double) >= 10, "x87 extended precision long double");
        std::memcpy(&value, extended, 10);
        result.hasFloat = true;
        result.floatTop = static_cast<double>(value);
    }
};

EmulatorRunner::EmulatorRunner() : engine_(new Engine) {}

EmulatorRunner::~EmulatorRunner() {
    if (engine_->uc != nullptr) uc_close(engine_->uc);
}

bool EmulatorRunner::Begin() {
    if (engine_->uc != nullptr) uc_close(engine_->uc);
    engine_->uc = nullptr;
    engine_->addresses.clear();
    engine_->hostFunctions.clear();
    engine_->runner = this;
    engine_->hostRun = nullptr;
    engine_->loaded = false;
    engine_->programHostFunctions.clear();
    engine_->dataPages.clear();
    engine_->executableSinceFiller = engine_->writableSinceFiller = false;
    engine_->nextFiller = FillerBase;
    if (uc_open(UC_ARCH_X86, UC_MODE_32, &engine_->uc) != UC_ERR_OK) return false;
    uc_hook_add(engine_->uc, &engine_->faultHook, UC_HOOK_MEM_INVALID,
                reinterpret_cast<void*>(&Engine::OnInvalidAccess), engine_.get(), 1, 0);
    uc_hook intrHook = 0;
    uc_hook_add(engine_->uc, &intrHook, UC_HOOK_INTR, reinterpret_cast<void*>(&Engine::OnInterrupt),
                engine_.get(), 1, 0);
    if (!engine_->MapBlock(StackTop - StackSize, StackSize, UC_PROT_READ | UC_PROT_WRITE,
                           nullptr, 0))
        return false;
    // The sentinel page holds HLT bytes; the run stops when execution reaches it.
    std::vector<uint8_t> halts(PageSize, 0xF4);
    if (!engine_->MapBlock(ReturnSentinel, PageSize, UC_PROT_READ | UC_PROT_EXEC, halts.data(),
                           PageSize))
        return false;
    engine_->ClearMarksOfDataPages();
    return true;
}

bool EmulatorRunner::MapRegion(uint32_t address, uint32_t size, bool writable, bool executable,
                               const std::vector<uint8_t>& bytes) {
    if (engine_->uc == nullptr || (address & (PageSize - 1)) != 0 || bytes.size() > size)
        return false;
    uint32_t perms = UC_PROT_READ | (writable ? UC_PROT_WRITE : 0) | (executable ? UC_PROT_EXEC : 0);
    return engine_->MapBlock(address, size, perms, bytes.data(),
                             static_cast<uint32_t>(bytes.size()));
}

bool EmulatorRunner::BindHostFunction(uint32_t address, HostFunctionHandler handler) {
    if (engine_->uc == nullptr || !handler) return false;
    if (engine_->loaded) return false;  // the hook's range is fixed by Finish
    engine_->hostFunctions[address] = std::move(handler);
    return true;
}

void EmulatorRunner::Finish() {
    if (engine_->uc != nullptr && !engine_->hostFunctions.empty()) {
        uint64_t first = engine_->hostFunctions.begin()->first;
        uint64_t last = engine_->hostFunctions.rbegin()->first;
        // A block hook: each host function's RET is a block of its own.
        engine_->AddHostHook(&Engine::OnCode, static_cast<uint32_t>(first), static_cast<uint32_t>(last));
    }
    engine_->loaded = engine_->uc != nullptr;
}

const std::string& EmulatorRunner::HostFailure() const { return engine_->hostFailure; }

uint32_t HostCall::Argument(uint32_t index) {
    uint32_t value = 0;
    if (!runner.ReadWord(esp + 4 + 4 * index, value)) Fail("an argument lies outside memory");
    return value;
}

uint32_t HostCall::Exit(int32_t status) {
    exited = true;
    exitStatus = status;
    return 0;
}

uint32_t HostCall::Fail(const std::string& why) {
    if (!failed) failure = why;
    failed = true;
    return 0;
}

bool EmulatorRunner::Load(const EmulatorProgram& program) {
    if (!Begin()) return false;
    engine_->addresses[1] = CodeBase;  // the code area
    engine_->owner = this;
    if (!engine_->PlaceBlocks(program)) return false;
    if (!engine_->PlaceHostFunctions(program.hostFunctions)) return false;
    uint32_t codeSize = static_cast<uint32_t>(program.code.size());
    for (const EmulatorRelocation& reloc : program.relocations)
        if (!engine_->ApplyRelocation(reloc, codeSize)) return false;
    engine_->loaded = true;
    return true;
}

EmulatorResult EmulatorRunner::Call(const EmulatorCall& call) {
    EmulatorResult result;
    if (!engine_->loaded) {
        result.outcome = EmulatorOutcome::BadProgram;
        return result;
    }
    uc_engine* uc = engine_->uc;
    uint32_t esp = StackTop - 16;
    const uint32_t callerEsp = esp;
    for (size_t i = call.arguments.size(); i-- > 0;) engine_->Push(esp, call.arguments[i]);
    engine_->Push(esp, ReturnSentinel);
    uint32_t zero = 0;
    uint32_t fpuControl = 0x037F;
    uint32_t fpuTagsEmpty = 0xFFFF;  // a value an earlier call left behind is dropped
    const int cleared[] = {UC_X86_REG_EAX, UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                           UC_X86_REG_EBP, UC_X86_REG_EFLAGS};
    for (int reg : cleared) uc_reg_write(uc, reg, &zero);
    uc_reg_write(uc, UC_X86_REG_ECX, call.presetEcx ? &call.ecx : &zero);
    uc_reg_write(uc, UC_X86_REG_EBX, call.presetEbx ? &call.ebx : &zero);
    uc_reg_write(uc, UC_X86_REG_FPSW, &zero);
    uc_reg_write(uc, UC_X86_REG_FPCW, &fpuControl);
    uc_reg_write(uc, UC_X86_REG_FPTAG, &fpuTagsEmpty);
    uc_reg_write(uc, UC_X86_REG_ESP, &esp);
    engine_->hostFailed = false;
    engine_->hostFailure.clear();
    engine_->exited = false;
    engine_->faultAddress = 0;
    engine_->stopped = false;
    engine_->interrupt = -1;
    uc_hook stopHook = 0;
    if (call.stopAddress != 0)
        uc_hook_add(uc, &stopHook, UC_HOOK_CODE, reinterpret_cast<void*>(&Engine::OnStopAddress),
                    engine_.get(), call.stopAddress, call.stopAddress);
    EmulatorOutcome sliceOutcome = EmulatorOutcome::Returned;
    uc_err error = engine_->Run(call, sliceOutcome);
    if (stopHook != 0) uc_hook_del(uc, stopHook);
    uint32_t eip = 0;
    uc_reg_read(uc, UC_X86_REG_EIP, &eip);
    result.eip = eip;
    result.faultAddress = engine_->faultAddress;
    uc_reg_read(uc, UC_X86_REG_EAX, &result.eax);
    uc_reg_read(uc, UC_X86_REG_EDX, &result.edx);
    uc_reg_read(uc, UC_X86_REG_EBP, &result.ebp);
    uint32_t espAfter = 0;
    uc_reg_read(uc, UC_X86_REG_ESP, &espAfter);
    if (engine_->hostFailed) {
        result.outcome = EmulatorOutcome::HostFunctionFailed;
    } else if (engine_->exited) {
        result.outcome = EmulatorOutcome::Exited;
        result.exitStatus = engine_->exitStatus;
    } else if (engine_->interrupt == 0) {
        result.outcome = EmulatorOutcome::DivideError;
    } else if (engine_->interrupt > 0) {
        result.outcome = EmulatorOutcome::Fault;
    } else if (error != UC_ERR_OK) {
        result.outcome = OutcomeOfError(error);
    } else if (engine_->stopped) {
        result.outcome = EmulatorOutcome::Stopped;
    } else if (eip == ReturnSentinel) {
        result.outcome = EmulatorOutcome::Returned;
        result.stackBalanced = espAfter + 4 * static_cast<uint32_t>(call.arguments.size()) == callerEsp;
        engine_->ReadFloatTop(result);
    } else {
        result.outcome = sliceOutcome;
    }
    return result;
}

uint32_t EmulatorRunner::AddressOf(uint32_t target) const {
    auto found = engine_->addresses.find(target);
    return found == engine_->addresses.end() ? 0 : found->second;
}

bool EmulatorRunner::Read(uint32_t address, void* out, uint32_t size) const {
    return engine_->uc != nullptr && uc_mem_read(engine_->uc, address, out, size) == UC_ERR_OK;
}

bool EmulatorRunner::ReadWord(uint32_t address, uint32_t& out) const {
    return Read(address, &out, 4);
}

bool EmulatorRunner::Write(uint32_t address, const void* bytes, uint32_t size) const {
    return engine_->uc != nullptr && uc_mem_write(engine_->uc, address, bytes, size) == UC_ERR_OK;
}

uint32_t EmulatorHostCall::Argument(uint32_t index) const {
    uint32_t word = 0;
    runner.ReadWord(esp + 4 + 4 * index, word);
    return word;
}
