/*
 * Converts the text of a numeric literal into eight bytes whose layout depends on the requested
 * kind. Integer kinds share one path that picks the radix from the last letter, while the two
 * floating kinds use the C library's parsers. The caller's buffer is written only after the whole
 * text was accepted.
 */
#include "host/number_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than every radix used here, so the caller's range test rejects it.
    return 99;
}

// Digits of one radix, all of them valid, into a value of at most 32 bits.
bool ReadUnsigned(const std::string& digits, int radix, uint32_t& out) {
    if (digits.empty()) return false;
    uint64_t value = 0;
    for (char c : digits) {
        int d = DigitValue(c);
        if (d >= radix) return false;
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
        // Testing after each digit keeps the 64-bit value from overflowing; "100000000h" fails at
        // its ninth digit.
        if (value > 0xFFFFFFFFull) return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// Apart from "0", a radix letter is required: "1Fh" gives 31, "17o" gives 15, and "31" is refused.
bool ReadInteger(const std::string& text, uint32_t& out) {
    if (text == "0") {
        out = 0;
        return true;
    }
    if (text.size() < 2) return false;
    std::string digits = text.substr(0, text.size() - 1);
    switch (text.back()) {
        case 'h': return ReadUnsigned(digits, 16, out);
        case 'o': return ReadUnsigned(digits, 8, out);
        case 'd': return ReadUnsigned(digits, 10, out);
        default: return false;
    }
}

// A decimal floating literal with nothing after it, read by `convert` (strtod or
// strtof, so a float is rounded once, straight from the decimal text); finite only.
template <typename T>
bool ReadFloating(const char* text, T (*convert)(const char*, char**), T& out) {
    // Refuses the signs, leading spaces, "inf" and "nan" that the parsers would take. Empty text
    // needs its own test because strchr also finds the terminator.
    if (!*text || !(std::strchr("0123456789.", *text))) return false;
    char* end = nullptr;
    errno = 0;
    out = convert(text, &end);
    return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostNumberValue(const char* literal, void* value8, int32_t kind) {
    if (!literal || !value8) return 0;
    // Zeroed first, so the four-byte kinds leave the upper half zero.
    unsigned char bytes[8] = {0};
    if (kind >= 1 && kind <= 4) {
        uint32_t value = 0;
        if (!ReadInteger(literal, value)) return 0;
        std::memcpy(bytes, &value, 4);
    } else if (kind == 5) {
        float value = 0;
        if (!ReadFloating(literal, std::strtof, value)) return 0;
        std::memcpy(bytes, &value, 4);
    } else if (kind == 6) {
        double value = 0;
        if (!ReadFloating(literal, std::strtod, value)) return 0;
        std::memcpy(bytes, &value, 8);
    } else {
        return 0;
    }
    std::memcpy(value8, bytes, 8);
    return 1;
}
