#include "debugger/block_reader.h"

#include <algorithm>

namespace {
// A name up to this length is read in one call; a longer one in pieces of it,
// so that a length word asking for gigabytes allocates only what was read.
constexpr uint32_t NameChunk = 4096;
}  // namespace

bool BlockReader::Bytes(uint32_t& address, void* buffer, uint32_t size) {
    if (!read) return false;
    if (static_cast<uint64_t>(address) + size > (1ull << 32)) return false;
    if (size > bytesLeft) return false;
    bytesLeft -= size;
    if (!HostSaidTrue(read(address, buffer, size))) return false;
    address += size;
    return true;
}

bool BlockReader::Word(uint32_t& address, uint32_t& out) {
    uint8_t b[4] = {0, 0, 0, 0};
    if (!Bytes(address, b, 4)) return false;
    out = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
}

bool BlockReader::Byte(uint32_t& address, uint8_t& out) { return Bytes(address, &out, 1); }

bool BlockReader::Name(uint32_t& address, std::string& out) {
    uint32_t length = 0;
    if (!Word(address, length) || length > MaxDebugNameLength) return false;
    out.clear();
    char empty = 0;
    if (length == 0) return Bytes(address, &empty, 0);
    while (out.size() < length) {
        uint32_t piece = std::min<uint32_t>(NameChunk, length - static_cast<uint32_t>(out.size()));
        size_t at = out.size();
        out.resize(at + piece);
        if (!Bytes(address, &out[at], piece)) return false;
    }
    return true;
}
