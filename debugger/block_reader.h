// Reading the fields of a debug block out of the debugged process: words,
// bytes and counted names, one host call per field. The block is untrusted, so
// every read is checked against the end of the address space and a budget of
// bytes per load, and a name is allocated only as far as its bytes could be read.
#pragma once
#include <cstdint>
#include <string>

#include "api/vorel.h"

struct BlockReader {
    ReadMemoryCallbackFn read = nullptr;
    uint64_t bytesLeft = 0;  // what this load may still read

    // Each reads at `address` and advances it past the field; false when the
    // host cannot read it, the field would run past the address space or the
    // budget is spent.
    bool Word(uint32_t& address, uint32_t& out);
    bool Byte(uint32_t& address, uint8_t& out);
    // A u32 length, then that many bytes (also a read of 0 bytes).
    bool Name(uint32_t& address, std::string& out);

private:
    bool Bytes(uint32_t& address, void* buffer, uint32_t size);
};

// Names longer than this are refused: no real identifier comes near it.
constexpr uint32_t MaxDebugNameLength = 1u << 20;
// Bytes one load may read (every field counts).
constexpr uint64_t DebugLoadByteBudget = 64ull << 20;
