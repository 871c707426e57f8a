#include "host/host_runtime.h"

#include <algorithm>

#include "host/runtime_memory.h"
#include "host/runtime_names.h"
#include "host/runtime_printf.h"

namespace {

constexpr uint32_t HeapAlignment = 8;

// qsort calls the program's comparator, so it runs as program code, at
// HostRuntime::CodeBase: an insertion sort by swaps of neighbours, _cdecl,
// keeping EBX, ESI, EDI and EBP, the comparator called _cdecl.
const std::vector<uint8_t> kQsortCode = {
    0x55, 0x53, 0x56, 0x57,              // push ebp, ebx, esi, edi
    0x89, 0xE5,                          // mov ebp, esp   (base +20, n +24, size +28, compare +32)
    0x83, 0x7D, 0x1C, 0x00,              // cmp dword [ebp+28], 0
    0x74, 0x4A,                          // je done
    0xBE, 0x01, 0x00, 0x00, 0x00,        // mov esi, 1                 i
    0x3B, 0x75, 0x18,                    // outer: cmp esi, [ebp+24]
    0x73, 0x40,                          // jae done
    0x89, 0xF0,                          // mov eax, esi
    0x0F, 0xAF, 0x45, 0x1C,              // imul eax, [ebp+28]
    0x8B, 0x5D, 0x14,                    // mov ebx, [ebp+20]
    0x01, 0xC3,                          // add ebx, eax               ebx = &a[i]
    0x89, 0xF7,                          // mov edi, esi               j = i
    0x85, 0xFF,                          // inner: test edi, edi
    0x74, 0x2C,                          // jz next
    0x89, 0xD8,                          // mov eax, ebx
    0x2B, 0x45, 0x1C,                    // sub eax, [ebp+28]          eax = &a[j-1]
    0x53, 0x50,                          // push ebx, eax
    0xFF, 0x55, 0x20,                    // call [ebp+32]
    0x83, 0xC4, 0x08,                    // add esp, 8
    0x85, 0xC0,                          // test eax, eax
    0x7E, 0x1B,                          // jle next
    0x8B, 0x4D, 0x1C,                    // mov ecx, [ebp+28]
    0x89, 0xDA,                          // mov edx, ebx
    0x29, 0xCA,                          // sub edx, ecx               edx = &a[j-1]
    0x49,                                // swap: dec ecx
    0x8A, 0x04, 0x0A,                    // mov al, [edx+ecx]
    0x8A, 0x24, 0x0B,                    // mov ah, [ebx+ecx]
    0x88, 0x24, 0x0A,                    // mov [edx+ecx], ah
    0x88, 0x04, 0x0B,                    // mov [ebx+ecx], al
    0x75, 0xF1,                          // jnz swap
    0x89, 0xD3,                          // mov ebx, edx
    0x4F,                                // dec edi
    0xEB, 0xD0,                          // jmp inner
    0x46,                                // next: inc esi
    0xEB, 0xBB,                          // jmp outer
    0x5F, 0x5E, 0x5B, 0x5D,              // done: pop edi, esi, ebx, ebp
    0xC3,                                // ret
};

// A name bound to code the runtime placed at `address` itself.
struct ProgramCode {
    uint32_t address;
};

HostBinding Bound(const char* name, HostFunctionHandler handler) {
    return {name, std::move(handler)};
}
HostBinding Bound(const char* name, ProgramCode code) { return {name, nullptr, code.address}; }

uint32_t Absolute(HostCall& call) {
    uint32_t value = call.Argument(0);
    return static_cast<int32_t>(value) < 0 ? 0u - value : value;
}

}  // namespace

bool HostRuntime::MapHeap(EmulatorRunner& runner) {
    heapNext_ = HeapBase;
    allocations_.clear();
    output_.clear();
    return runner.MapRegion(HeapBase, HeapSize, true, false, {}) &&
           runner.MapRegion(CodeBase, static_cast<uint32_t>(kQsortCode.size()), false, true,
                            kQsortCode);
}

std::vector<HostBinding> HostRuntime::Bindings() {
    auto bind = [this](uint32_t (HostRuntime::*f)(HostCall&)) {
        return [this, f](HostCall& call) { return (this->*f)(call); };
    };
    auto nothing = [](HostCall&) { return 0u; };
    return {
#define VOREL_RUNTIME_BINDING(name, emulator, native) Bound(name, emulator),
        VOREL_RUNTIME_FUNCTIONS(VOREL_RUNTIME_BINDING)
#undef VOREL_RUNTIME_BINDING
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
