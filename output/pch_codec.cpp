// Words, counted texts, token lists and reference lists of the
// precompiled-header file, little-endian and unpadded.
#include "output/pch_codec.h"

#include <cstring>

void PchOut::U32(uint32_t v) {
    // Shifting makes the byte order independent of the host: 0x0109 is stored as 09 01 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PchOut::Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

// A record without a number gives 0 just like null, so both read back as null.
uint32_t PchOut::SerialOf(const SymbolRecord* r) const {
    if (!r) return 0;
    auto found = serials.find(r);
    return found == serials.end() ? 0 : found->second;
}

bool PchIn::Fail(PchFailure why) {
    // The first failure is kept, so a later one cannot hide the original cause.
    if (failure == PchFine) failure = why;
    return false;
}

bool PchIn::U8(uint8_t& v) {
    if (Left() < 1) return Fail(PchTruncated);
    v = *next++;
    return true;
}

bool PchIn::U32(uint32_t& v) {
    if (Left() < 4) return Fail(PchTruncated);
    // Each byte is widened to unsigned before the shift, so a high top byte never reaches a sign
    // bit.
    v = static_cast<uint32_t>(next[0]) | static_cast<uint32_t>(next[1]) << 8 |
        static_cast<uint32_t>(next[2]) << 16 | static_cast<uint32_t>(next[3]) << 24;
    next += 4;
    return true;
}

bool PchIn::I32(int32_t& v) {
    uint32_t w = 0;
    if (!U32(w)) return false;
    v = static_cast<int32_t>(w);
    return true;
}

bool PchIn::Raw(void* data, size_t size) {
    if (Left() < size) return Fail(PchTruncated);
    // An empty read may come with null pointers, which memcpy must not be given even for size 0.
    if (size) std::memcpy(data, next, size);
    next += size;
    return true;
}

bool PchIn::Text(std::string& text) {
    uint32_t n = 0;
    // At one byte per character, Count has already bounded the length, so the copy stays inside
    // the file's bytes.
    if (!Count(n, 1)) return false;
    text.assign(reinterpret_cast<const char*>(next), n);
    next += n;
    return true;
}

bool PchIn::Count(uint32_t& n, size_t minEntryBytes) {
    if (!U32(n)) return false;
    // Dividing avoids the overflow a product could have: 40 bytes left at 17 per entry admit a
    // count of 2.
    if (minEntryBytes && n > Left() / minEntryBytes) return Fail(PchTruncated);
    return true;
}

bool PchIn::Ref(SymbolRecord*& r) {
    uint32_t serial = 0;
    if (!U32(serial)) return false;
    // Serials index the object table, so the records must be entered there before references to
    // them are read.
    if (serial >= objects.size()) return Fail(PchDamaged);
    r = objects[serial];
    return true;
}

void WritePchTokens(PchOut& out, const std::vector<Token>& tokens) {
    out.U32(static_cast<uint32_t>(tokens.size()));
    for (const Token& t : tokens) {
        // ReadPchTokens reads the fields in this same order; an empty text gives the minimum of 4
        // + 3 * 4 + 1 = 17 bytes.
        out.Text(t.text);
        out.U32(static_cast<uint32_t>(t.file));
        out.U32(static_cast<uint32_t>(t.line));
        out.U32(static_cast<uint32_t>(t.column));
        out.U8(t.continued);
    }
}

bool ReadPchTokens(PchIn& in, std::vector<Token>& tokens) {
    uint32_t n = 0;
    if (!in.Count(n, PchMinTokenBytes)) return false;
    // The checked count limits this reservation to what the file could hold.
    tokens.reserve(tokens.size() + n);
    for (uint32_t i = 0; i < n; ++i) {
        Token t;
        if (!in.Text(t.text) || !in.I32(t.file) || !in.I32(t.line) || !in.I32(t.column) ||
            !in.U8(t.continued))
            return false;
        // Only the five fields above are stored, so classification is redone once they are filled.
        ClassifyToken(t);
        tokens.push_back(std::move(t));
    }
    return true;
}

void WritePchRefs(PchOut& out, const std::vector<SymbolRecord*>& refs) {
    out.U32(static_cast<uint32_t>(refs.size()));
    for (const SymbolRecord* r : refs) out.Ref(r);
}

bool ReadPchRefs(PchIn& in, std::vector<SymbolRecord*>& refs) {
    uint32_t n = 0;
    if (!in.Count(n, 4)) return false;
    refs.reserve(refs.size() + n);
    for (uint32_t i = 0; i < n; ++i) {
        SymbolRecord* r = nullptr;
        // On failure the references already read stay in the list.
        if (!in.Ref(r)) return false;
        refs.push_back(r);
    }
    return true;
}
