/*
 * Turns the text of quoted literal tokens into the bytes they stand for. Both decoders start just
 * after the opening quote and hand a backslash to one shared escape routine, which moves the
 * caller's position past the escape. A malformed escape stores its code in the caller's error
 * record and ends decoding at once; the test for "C" linkage builds on the string decoder and
 * reports such a failure as -1.
 */
#include "preprocessor/literals.h"

#include "core/diagnostic_codes.h"

namespace {

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte of a simple escape letter, or -1.
int SimpleEscapeByte(char c) {
    switch (c) {
        case '"': return 0x22;
        case '\'': return 0x27;
        case '?': return 0x3F;
        case '\\': return 0x5C;
        case 'a': return 0x07;
        case 'b': return 0x08;
        case 'f': return 0x0C;
        case 'n': return 0x0A;
        case 'r': return 0x0D;
        case 't': return 0x09;
        case 'v': return 0x0B;
        default: return -1;
    }
}

// Decodes the escape whose backslash stands at text[pos]; advances pos past it.
bool DecodeEscape(const std::string& text, size_t& pos, uint8_t& out, ErrorRecord& error) {
    ++pos;  // the backslash
    // Text that ends right after the backslash has no character to report, so the number is 0.
    if (pos >= text.size()) {
        error.code = kInvalidEscape;
        error.number = 0;
        return false;
    }
    char c = text[pos];
    int simple = SimpleEscapeByte(c);
    if (simple >= 0) {
        ++pos;
        out = static_cast<uint8_t>(simple);
        return true;
    }
    uint32_t value = 0;
    if (IsOctalDigit(c)) {
        // At most three octal digits are taken: \1234 gives 83 and leaves the 4 as an ordinary
        // character.
        for (int digits = 0; digits < 3 && pos < text.size() && IsOctalDigit(text[pos]); ++digits)
            value = value * 8 + static_cast<uint32_t>(text[pos++] - '0');
    } else if (c == 'x') {
        ++pos;
        int digits = 0;
        // A third hex digit still belongs to the escape, so \x123 becomes 291 and is refused
        // below, not split into \x12 and 3.
        for (; digits < 3 && pos < text.size() && HexDigitValue(text[pos]) >= 0; ++digits)
            value = value * 16 + static_cast<uint32_t>(HexDigitValue(text[pos++]));
        if (digits == 0) {
            error.code = kMissingHexDigit;
            return false;
        }
    } else {
        error.code = kInvalidEscape;
        error.number = static_cast<uint8_t>(c);
        return false;
    }
    // Octal can overflow a byte too: \377 is 255 and passes, \400 is 256 and fails.
    if (value > 255) {
        error.code = kEscapeOutOfRange;
        error.number = value;
        return false;
    }
    out = static_cast<uint8_t>(value);
    return true;
}

}  // namespace

bool DecodeStringLiteral(std::vector<uint8_t>& out, const std::string& text, ErrorRecord& error) {
    out.clear();
    size_t pos = 1;  // after the opening quote
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '"') return true;
        if (c == '\\') {
            uint8_t byte = 0;
            // On failure `out` keeps the bytes decoded before the bad escape.
            if (!DecodeEscape(text, pos, byte, error)) return false;
            out.push_back(byte);
            continue;
        }
        uint8_t u = static_cast<uint8_t>(c);
        out.push_back(u);
        ++pos;
        // A GBK pair stays whole, so a trail byte equal to '\\' or '"' is never read as one.
        if (u > 0x80 && pos < text.size()) out.push_back(static_cast<uint8_t>(text[pos++]));
    }
    return true;
}

bool DecodeCharLiteral(const std::string& text, uint8_t& out, ErrorRecord& error) {
    size_t pos = 1;
    uint8_t value = 0;
    if (pos < text.size() && text[pos] == '\\') {
        if (!DecodeEscape(text, pos, value, error)) return false;
    } else if (pos < text.size()) {
        value = static_cast<uint8_t>(text[pos++]);
    }
    // Exactly one byte must stand before the closing quote. In '' the closing quote itself is
    // taken as the value, so nothing is left to match here and it fails like 'ab'; a GBK pair
    // fails at its trail byte.
    if (pos >= text.size() || text[pos] != '\'') {
        error.code = kMultiCharacterLiteral;
        return false;
    }
    out = value;
    return true;
}

int32_t IsCLinkageString(const std::string& text, ErrorRecord& error) {
    if (text.empty() || text[0] != '"') return 0;
    std::vector<uint8_t> bytes;
    if (!DecodeStringLiteral(bytes, text, error)) return -1;
    return bytes.size() == 1 && bytes[0] == 'C' ? 1 : 0;
}
