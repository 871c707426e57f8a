#include "host/host_runtime.h"

#include <cstdio>

namespace {

constexpr uint32_t StringLimit = 1u << 20;  // longest string a host function reads
constexpr uint32_t HeapAlignment = 8;

// Reads a NUL-terminated string of the program; false when it leaves memory
// or runs past the limit.
bool ReadString(HostCall& call, uint32_t address, std::string& out) {
    out.clear();
    for (uint32_t i = 0; i < StringLimit; ++i) {
        char c;
        if (!call.runner.Read(address + i, &c, 1)) return false;
        if (c == '\0') return true;
        out.push_back(c);
    }
    return false;
}

std::string HexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", address);
    return text;
}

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
    return {
        {"_puts", bind(&HostRuntime::Puts)},
        {"_putchar", bind(&HostRuntime::Putchar)},
        {"_strlen", bind(&HostRuntime::Strlen)},
        {"_malloc", bind(&HostRuntime::Malloc)},
        {"_free", bind(&HostRuntime::Free)},
        {"_memset", bind(&HostRuntime::Memset)},
        {"_memcpy", bind(&HostRuntime::Memcpy)},
        {"`默認new函數", bind(&HostRuntime::Malloc)},
        {"`默認delete函數", bind(&HostRuntime::Free)},
        {"`外部全局變量構造入口", nothing},
        {"`外部全局變量析構入口", nothing},
    };
}

uint32_t HostRuntime::Puts(HostCall& call) {
    std::string text;
    uint32_t address = call.Argument(0);
    if (!ReadString(call, address, text)) return call.Fail("puts: no string at " + HexAddress(address));
    output_ += text;
    output_ += '\n';
    return 0;
}

uint32_t HostRuntime::Putchar(HostCall& call) {
    uint32_t c = call.Argument(0) & 0xFF;
    output_ += static_cast<char>(c);
    return c;
}

uint32_t HostRuntime::Strlen(HostCall& call) {
    std::string text;
    uint32_t address = call.Argument(0);
    if (!ReadString(call, address, text)) return call.Fail("strlen: no string at " + HexAddress(address));
    return static_cast<uint32_t>(text.size());
}

// Hands out heap bytes from the bottom up; freed blocks are not reused.
uint32_t HostRuntime::Malloc(HostCall& call) {
    uint64_t size = call.Argument(0);
    uint64_t rounded = (size + HeapAlignment - 1) / HeapAlignment * HeapAlignment;
    if (rounded == 0) rounded = HeapAlignment;
    if (heapNext_ + rounded > uint64_t{HeapBase} + HeapSize) return 0;
    uint32_t address = heapNext_;
    heapNext_ += static_cast<uint32_t>(rounded);
    allocations_[address] = static_cast<uint32_t>(size);
    return address;
}

uint32_t HostRuntime::Free(HostCall& call) {
    uint32_t address = call.Argument(0);
    if (address == 0) return 0;
    if (allocations_.erase(address) == 0)
        return call.Fail("free: " + HexAddress(address) + " is no live allocation");
    return 0;
}

uint32_t HostRuntime::Memset(HostCall& call) {
    uint32_t to = call.Argument(0), value = call.Argument(1), count = call.Argument(2);
    if (count > HeapSize) return call.Fail("memset: " + std::to_string(count) + " bytes");
    std::vector<uint8_t> bytes(count, static_cast<uint8_t>(value));
    if (count != 0 && !call.runner.Write(to, bytes.data(), count))
        return call.Fail("memset: " + HexAddress(to) + " is not writable memory");
    return to;
}

uint32_t HostRuntime::Memcpy(HostCall& call) {
    uint32_t to = call.Argument(0), from = call.Argument(1), count = call.Argument(2);
    if (count > HeapSize) return call.Fail("memcpy: " + std::to_string(count) + " bytes");
    std::vector<uint8_t> bytes(count);
    if (count != 0 && (!call.runner.Read(from, bytes.data(), count) ||
                       !call.runner.Write(to, bytes.data(), count)))
        return call.Fail("memcpy: " + HexAddress(from) + " to " + HexAddress(to) +
                         " leaves memory");
    return to;
}
