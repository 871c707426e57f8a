/*
 * Carries out C string and memory calls for the emulated program by copying its bytes into host
 * strings and vectors, working on the copies and writing results back. Handlers take 32-bit
 * program addresses as arguments and return the value meant for the program, such as an address or
 * a comparison sign. Since sources are read whole before a write starts, overlapping blocks cannot
 * spoil each other. A read or write the machine refuses ends in call.Fail with a message.
 */
#include "host/runtime_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Reads at most `limit` bytes of a string; `ended` tells whether its NUL came.
bool ReadStringUpTo(HostCall& call, uint32_t address, uint32_t limit, std::string& out,
                    bool& ended) {
    out.clear();
    ended = false;
    for (uint32_t i = 0; i < limit; ++i) {
        char c;
        // Reading byte by byte lets a string end right before unmapped memory; a block read would
        // reach past its NUL and fail.
        if (!call.runner.Read(address + i, &c, 1)) return false;
        if (c == '\0') {
            ended = true;
            return true;
        }
        out.push_back(c);
    }
    // Reaching the limit without a NUL still succeeds, with ended false; strncmp, strncpy and
    // strncat accept such text, ReadProgramString does not.
    return true;
}

uint32_t NoString(HostCall& call, const char* function, uint32_t address) {
    return call.Fail(std::string(function) + ": no string at " + HexAddress(address));
}

uint32_t NotWritable(HostCall& call, const char* function, uint32_t address) {
    return call.Fail(std::string(function) + ": " + HexAddress(address) + " is not writable memory");
}

// Writes `text` and its NUL at `address`.
bool WriteProgramString(HostCall& call, uint32_t address, const std::string& text) {
    return WriteProgramBytes(call, address, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

// The sign of a comparison of unsigned bytes, as the C functions answer it.
uint32_t Sign(int difference) {
    // The cast turns -1 into 0xFFFFFFFF, which the program reads as a signed -1.
    return static_cast<uint32_t>(difference < 0 ? -1 : difference > 0 ? 1 : 0);
}

// Past its end a string counts as 0 bytes, and a pair of zeros stops the comparison. "ab" against
// "abc" differs at index 2 as 0 - 99, which is negative. Bytes compare unsigned, so 0x80 ranks
// above 0x7F.
int CompareBytes(const std::string& a, const std::string& b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int x = i < a.size() ? static_cast<uint8_t>(a[i]) : 0;
        int y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
        if (x != y || x == 0) return x - y;
    }
    return 0;
}

}  // namespace

std::string HexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", address);
    return text;
}

bool ReadProgramString(HostCall& call, uint32_t address, std::string& out) {
    bool ended;
    return ReadStringUpTo(call, address, HostBlockLimit, out, ended) && ended;
}

bool ReadProgramBytes(HostCall& call, uint32_t address, uint32_t count, std::vector<uint8_t>& out) {
    // The count can come straight from the program's arguments, so it is bounded before memory is
    // set aside for it. A count of 0 succeeds at any address.
    if (count > HostBlockLimit) return false;
    out.resize(count);
    return count == 0 || call.runner.Read(address, out.data(), count);
}

bool WriteProgramBytes(HostCall& call, uint32_t address, const void* bytes, uint32_t count) {
    return count == 0 || call.runner.Write(address, bytes, count);
}

uint32_t HostStrlen(HostCall& call) {
    std::string text;
    uint32_t address = call.Argument(0);
    if (!ReadProgramString(call, address, text)) return NoString(call, "strlen", address);
    return static_cast<uint32_t>(text.size());
}

uint32_t HostStrcpy(HostCall& call) {
    uint32_t to = call.Argument(0), from = call.Argument(1);
    std::string text;
    if (!ReadProgramString(call, from, text)) return NoString(call, "strcpy", from);
    if (!WriteProgramString(call, to, text)) return NotWritable(call, "strcpy", to);
    return to;
}

uint32_t HostStrcat(HostCall& call) {
    uint32_t to = call.Argument(0), from = call.Argument(1);
    std::string head, tail;
    if (!ReadProgramString(call, to, head)) return NoString(call, "strcat", to);
    if (!ReadProgramString(call, from, tail)) return NoString(call, "strcat", from);
    // The tail overwrites the old NUL: with "ab" at 0x1000 it is written from 0x1002.
    uint32_t end = to + static_cast<uint32_t>(head.size());
    if (!WriteProgramString(call, end, tail)) return NotWritable(call, "strcat", end);
    return to;
}

uint32_t HostStrcmp(HostCall& call) {
    uint32_t a = call.Argument(0), b = call.Argument(1);
    std::string x, y;
    if (!ReadProgramString(call, a, x)) return NoString(call, "strcmp", a);
    if (!ReadProgramString(call, b, y)) return NoString(call, "strcmp", b);
    return Sign(CompareBytes(x, y, std::max(x.size(), y.size()) + 1));
}

uint32_t HostStrncmp(HostCall& call) {
    uint32_t a = call.Argument(0), b = call.Argument(1), n = call.Argument(2);
    std::string x, y;
    bool ended;
    // With n of 0 nothing is read, so the answer is 0 whatever the addresses.
    uint32_t limit = std::min(n, HostBlockLimit);
    if (!ReadStringUpTo(call, a, limit, x, ended)) return NoString(call, "strncmp", a);
    if (!ReadStringUpTo(call, b, limit, y, ended)) return NoString(call, "strncmp", b);
    return Sign(CompareBytes(x, y, limit));
}

uint32_t HostStrncpy(HostCall& call) {
    uint32_t to = call.Argument(0), from = call.Argument(1), n = call.Argument(2);
    // A large n is refused rather than cut down, because all n bytes would be written, padding
    // included.
    if (n > HostBlockLimit) return call.Fail("strncpy: " + std::to_string(n) + " bytes");
    std::string text;
    bool ended;
    if (!ReadStringUpTo(call, from, n, text, ended)) return NoString(call, "strncpy", from);
    // The rest of the n bytes after a shorter string are NULs.
    text.resize(n, '\0');
    // Exactly n bytes go out, with no NUL added: "abcd" with n of 3 writes just "abc".
    if (!WriteProgramBytes(call, to, text.data(), n)) return NotWritable(call, "strncpy", to);
    return to;
}

uint32_t HostStrncat(HostCall& call) {
    uint32_t to = call.Argument(0), from = call.Argument(1), n = call.Argument(2);
    std::string head, tail;
    bool ended;
    if (!ReadProgramString(call, to, head)) return NoString(call, "strncat", to);
    // Unlike strncpy, n limits only the characters taken and a NUL always follows: n of 2 with
    // "xyz" after "ab" gives "abxy" and writes three bytes.
    if (!ReadStringUpTo(call, from, std::min(n, HostBlockLimit), tail, ended))
        return NoString(call, "strncat", from);
    uint32_t end = to + static_cast<uint32_t>(head.size());
    if (!WriteProgramString(call, end, tail)) return NotWritable(call, "strncat", end);
    return to;
}

namespace {

// strchr and strrchr: the first or last place of the character, its NUL
// included; 0 when it is not there.
uint32_t FindCharacter(HostCall& call, const char* function, bool last) {
    uint32_t address = call.Argument(0);
    char wanted = static_cast<char>(call.Argument(1));
    std::string text;
    if (!ReadProgramString(call, address, text)) return NoString(call, function, address);
    // With the NUL put back, a search for 0 finds the end of the string: for "abc" that is address
    // + 3.
    text.push_back('\0');
    size_t at = last ? text.rfind(wanted) : text.find(wanted);
    return at == std::string::npos ? 0 : address + static_cast<uint32_t>(at);
}

}  // namespace

uint32_t HostStrchr(HostCall& call) { return FindCharacter(call, "strchr", false); }

uint32_t HostStrrchr(HostCall& call) { return FindCharacter(call, "strrchr", true); }

uint32_t HostStrstr(HostCall& call) {
    uint32_t a = call.Argument(0), b = call.Argument(1);
    std::string haystack, needle;
    if (!ReadProgramString(call, a, haystack)) return NoString(call, "strstr", a);
    if (!ReadProgramString(call, b, needle)) return NoString(call, "strstr", b);
    // An empty needle is found at 0, so the haystack's own address is returned.
    size_t at = haystack.find(needle);
    return at == std::string::npos ? 0 : a + static_cast<uint32_t>(at);
}

uint32_t HostAtoi(HostCall& call) {
    uint32_t address = call.Argument(0);
    std::string text;
    if (!ReadProgramString(call, address, text)) return NoString(call, "atoi", address);
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return 0;
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    // Unsigned arithmetic makes overflow wrap without undefined behavior: "4294967297" gives 1,
    // and "-5" gives 0xFFFFFFFB.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return negative ? 0u - value : value;
}

uint32_t HostMemset(HostCall& call) {
    uint32_t to = call.Argument(0), value = call.Argument(1), count = call.Argument(2);
    if (count > HostBlockLimit) return call.Fail("memset: " + std::to_string(count) + " bytes");
    // Only the low byte of value is used: 0x1FF fills with 0xFF.
    std::vector<uint8_t> bytes(count, static_cast<uint8_t>(value));
    if (!WriteProgramBytes(call, to, bytes.data(), count)) return NotWritable(call, "memset", to);
    return to;
}

uint32_t HostMemmove(HostCall& call) {
    uint32_t to = call.Argument(0), from = call.Argument(1), count = call.Argument(2);
    std::vector<uint8_t> bytes;
    // The write runs only if the whole read succeeded, so a bad source leaves the target
    // untouched.
    if (!ReadProgramBytes(call, from, count, bytes) || !WriteProgramBytes(call, to, bytes.data(), count))
        return call.Fail("memcpy: " + std::to_string(count) + " bytes from " + HexAddress(from) +
                         " to " + HexAddress(to) + " leave memory");
    return to;
}

uint32_t HostMemcmp(HostCall& call) {
    uint32_t a = call.Argument(0), b = call.Argument(1), count = call.Argument(2);
    std::vector<uint8_t> x, y;
    if (!ReadProgramBytes(call, a, count, x) || !ReadProgramBytes(call, b, count, y))
        return call.Fail("memcmp: " + std::to_string(count) + " bytes leave memory");
    // An empty vector's data may be null, which memcmp must not be given, so a count of 0 is
    // answered directly.
    return Sign(count == 0 ? 0 : std::memcmp(x.data(), y.data(), count));
}
