#include "host/host_runtime.h"

#include <algorithm>

#include "host/runtime_memory.h"
#include "host/runtime_names.h"
#include "host/runtime_printf.h"

namespace {

constexpr uint32_t HeapAlignment = 8;

}  // namespace

bool HostRuntime::MapHeap(EmulatorRunner& runner) {
    heapNext_ = HeapBase;
    allocations_.clear();
    output_.clear();
    return runner.MapRegion(HeapBase, HeapSize, true, false, {});
}

std::vector<HostBinding> HostRuntime::Bindings() {
    auto bind = [this](uint32_t (HostRuntime::*f)(HostCall&)) {
        return [this, f](HostCall& call) { return (this->*f)(call); };
    };
    auto nothing = [](HostCall&) { return 0u; };
    auto Name = RuntimeFunctionName;
    return {
        {Name(RuntimeFunction::Printf), bind(&HostRuntime::Printf)},
        {Name(RuntimeFunction::Puts), bind(&HostRuntime::Puts)},
        {Name(RuntimeFunction::Putchar), bind(&HostRuntime::Putchar)},
        {Name(RuntimeFunction::Malloc), bind(&HostRuntime::Malloc)},
        {Name(RuntimeFunction::Calloc), bind(&HostRuntime::Calloc)},
        {Name(RuntimeFunction::Realloc), bind(&HostRuntime::Realloc)},
        {Name(RuntimeFunction::Free), bind(&HostRuntime::Free)},
        {Name(RuntimeFunction::Memset), HostMemset},
        {Name(RuntimeFunction::Memcpy), HostMemmove},
        {Name(RuntimeFunction::Memmove), HostMemmove},
        {Name(RuntimeFunction::Memcmp), HostMemcmp},
        {Name(RuntimeFunction::Strlen), HostStrlen},
        {Name(RuntimeFunction::Strcpy), HostStrcpy},
        {Name(RuntimeFunction::Strcmp), HostStrcmp},
        {Name(RuntimeFunction::Strncmp), HostStrncmp},
        {Name(RuntimeFunction::Strcat), HostStrcat},
        {Name(RuntimeFunction::Abort), [](HostCall& call) { return call.Exit(AbortStatus); }},
        {Name(RuntimeFunction::Exit),
         [](HostCall& call) { return call.Exit(static_cast<int32_t>(call.Argument(0))); }},
        {Name(RuntimeFunction::DefaultNew), bind(&HostRuntime::Malloc)},
        {Name(RuntimeFunction::DefaultDelete), bind(&HostRuntime::Free)},
        {Name(RuntimeFunction::ExternalConstruction), nothing},
        {Name(RuntimeFunction::ExternalDestruction), nothing},
    };
}

uint32_t HostRuntime::Printf(HostCall& call) {
    std::string text;
    if (!FormatProgramText(call, call.Argument(0), 1, text)) return 0;
    output_ += text;
    return static_cast<uint32_t>(text.size());
}

uint32_t HostRuntime::Puts(HostCall& call) {
    std::string text;
    uint32_t address = call.Argument(0);
    if (!ReadProgramString(call, address, text))
        return call.Fail("puts: no string at " + HexAddress(address));
    output_ += text;
    output_ += '\n';
    return 0;
}

uint32_t HostRuntime::Putchar(HostCall& call) {
    uint32_t c = call.Argument(0) & 0xFF;
    output_ += static_cast<char>(c);
    return c;
}

// Hands out heap bytes from the bottom up; freed blocks are not reused, so a
// fresh block is always zero.
uint32_t HostRuntime::Allocate(uint64_t size) {
    uint64_t rounded = std::max<uint64_t>((size + HeapAlignment - 1) / HeapAlignment * HeapAlignment,
                                          HeapAlignment);
    if (heapNext_ + rounded > uint64_t{HeapBase} + HeapSize) return 0;
    uint32_t address = heapNext_;
    heapNext_ += static_cast<uint32_t>(rounded);
    allocations_[address] = static_cast<uint32_t>(size);
    return address;
}

uint32_t HostRuntime::Malloc(HostCall& call) { return Allocate(call.Argument(0)); }

uint32_t HostRuntime::Calloc(HostCall& call) {
    return Allocate(uint64_t{call.Argument(0)} * call.Argument(1));
}

uint32_t HostRuntime::Realloc(HostCall& call) {
    uint32_t old = call.Argument(0), size = call.Argument(1);
    if (old == 0) return Allocate(size);
    auto found = allocations_.find(old);
    if (found == allocations_.end())
        return call.Fail("realloc: " + HexAddress(old) + " is no live allocation");
    uint32_t fresh = Allocate(size);
    if (fresh == 0) return 0;
    std::vector<uint8_t> bytes;
    uint32_t kept = std::min(found->second, size);
    if (!ReadProgramBytes(call, old, kept, bytes) || !WriteProgramBytes(call, fresh, bytes.data(), kept))
        return call.Fail("realloc: the block at " + HexAddress(old) + " left memory");
    allocations_.erase(old);
    return fresh;
}

uint32_t HostRuntime::Free(HostCall& call) {
    uint32_t address = call.Argument(0);
    if (address == 0) return 0;
    if (allocations_.erase(address) == 0)
        return call.Fail("free: " + HexAddress(address) + " is no live allocation");
    return 0;
}
