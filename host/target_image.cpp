/*
 * Reads a target file into a TargetImage and refuses one whose parts do not agree. The header is
 * checked first, then the file is cut into consecutive blocks, the section bytes are copied, and
 * the tables are parsed entry by entry against those sections. That order matters: patch positions
 * are checked against the copied sections, and references against the external symbols already
 * read. Errors go into one string and the first one ends the reading. The two lookups by image
 * position serve both this checking and other users of a finished image.
 */
#include "host/target_image.h"

#include <cstdio>
#include <cstring>

namespace {

// The header is 17 words of 4 bytes, 68 bytes in all, with the magic as word 0.
constexpr uint32_t HeaderWords = 17;
constexpr uint32_t HeaderSize = 4 * HeaderWords;
constexpr uint8_t Magic[4] = {'K', 'R', 'X', 0x01};
constexpr uint32_t Version = 4;
constexpr uint8_t DebugSignature[16] = {0xd6, 0xc1, 0xd0, 0x5f, 0x87, 0xc4, 0xf8, 0xc2,
                                        0xd1, 0xb7, 0xf3, 0xe5, 0xcf, 0xd2, 0xaa, 0xb2};
constexpr uint32_t DebugFormat = 1;
// Set in a reference's field for a relative reference; the other 31 bits are the symbol's number
// from 1.
constexpr uint32_t RelativeBit = 0x80000000u;

// Positions of words in the header. The symbol tables have both a count and a byte size because
// their entries hold names of varying length; relocations and references take 8 bytes each, so a
// count is enough.
enum Word : uint32_t {
    ZeroFilledSize = 2, WritableSize = 3, Reserved4 = 4, GapSize = 5, ReadOnlySize = 6,
    CodeSize = 7, RelocationCount = 8, ExternalCount = 9, ExternalBytes = 10,
    ReferenceCount = 11, GlobalCount = 12, GlobalBytes = 13, MinusOne = 14, DebugSize = 15,
    Reserved16 = 16,
};

// Header words that hold one fixed value.
struct FixedWord {
    uint32_t index;
    uint32_t value;
};
constexpr FixedWord FixedWords[] = {
    {1, Version}, {Reserved4, 0}, {GapSize, 0}, {MinusOne, 0xFFFFFFFFu}, {Reserved16, 0}};

// Reads one table of the file: never past its end.
class TableCursor {
public:
    // Keeps a pointer into the caller's bytes and copies nothing, so the file buffer must outlive
    // the cursor.
    TableCursor(const uint8_t* bytes, uint64_t size) : bytes_(bytes), size_(size) {}
    bool Word(uint32_t& out) {
        // at_ does not pass size_, so this subtraction cannot wrap; at_ + 4 > size_ would have to
        // be kept from overflowing instead.
        if (size_ - at_ < 4) return false;
        // Copied rather than read through a pointer, since a name of odd length leaves the words
        // after it unaligned.
        std::memcpy(&out, bytes_ + at_, 4);
        at_ += 4;
        return true;
    }
    bool Name(std::string& out) {
        uint32_t length;
        // A name is a length word and then that many bytes, with no NUL. The length is held
        // against the bytes left, so a huge value is refused before anything is copied.
        if (!Word(length) || size_ - at_ < length) return false;
        out.assign(reinterpret_cast<const char*>(bytes_ + at_), length);
        at_ += length;
        return true;
    }
    bool AtEnd() const { return at_ == size_; }

private:
    const uint8_t* bytes_;
    uint64_t size_;
    uint64_t at_ = 0;
};

// The file cut into its blocks, in file order.
struct Blocks {
    // Pointers into the file's bytes; a block ends where the next one begins, and they are valid
    // while the file vector is unchanged.
    const uint8_t* writable;
    const uint8_t* readOnly;
    const uint8_t* code;
    const uint8_t* relocations;
    const uint8_t* externals;
    const uint8_t* references;
    const uint8_t* globals;
    const uint8_t* debug;
};

bool Refuse(std::string& error, const std::string& why) {
    error = why;
    return false;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

bool CheckHeader(const std::vector<uint8_t>& file, const uint32_t* h, std::string& error) {
    // Reads four bytes unchecked; ReadTargetImage has already made sure that a whole header is
    // there.
    if (std::memcmp(file.data(), Magic, 4) != 0) return Refuse(error, "not a target file (bad magic)");
    for (const FixedWord& f : FixedWords)
        if (h[f.index] != f.value)
            return Refuse(error, "header word " + std::to_string(f.index) + " holds " +
                                     Hex(h[f.index]) + ", expected " + Hex(f.value));
    // Summed in 64 bits so that large sizes cannot wrap round to a matching total: 0x20000000
    // relocations of 8 bytes would count as 0 in 32 bits. The zero-filled size is left out, as
    // that section takes no room in the file.
    uint64_t total = HeaderSize + uint64_t{h[WritableSize]} + h[ReadOnlySize] + h[CodeSize] +
                     8ull * h[RelocationCount] + h[ExternalBytes] + 8ull * h[ReferenceCount] +
                     h[GlobalBytes] + h[DebugSize];
    // An exact match is what lets CutBlocks add up the same sizes without a bounds check of its
    // own.
    if (total != file.size())
        return Refuse(error, "the header's sizes add up to " + std::to_string(total) +
                                 " bytes, the file has " + std::to_string(file.size()));
    return true;
}

// Call it only after CheckHeader has accepted the header. The additions follow the order of the
// blocks in the file, so changing one start moves all the later ones.
Blocks CutBlocks(const std::vector<uint8_t>& file, const uint32_t* h) {
    Blocks b;
    b.writable = file.data() + HeaderSize;
    b.readOnly = b.writable + h[WritableSize];
    b.code = b.readOnly + h[ReadOnlySize];
    b.relocations = b.code + h[CodeSize];
    b.externals = b.relocations + 8ull * h[RelocationCount];
    b.references = b.externals + h[ExternalBytes];
    b.globals = b.references + 8ull * h[ReferenceCount];
    b.debug = b.globals + h[GlobalBytes];
    return b;
}

uint32_t SectionSize(const TargetImage& image, uint32_t section) {
    switch (section) {
    case 1: return static_cast<uint32_t>(image.code.size());
    case 2: return static_cast<uint32_t>(image.writableData.size());
    case 3: return image.zeroFilledSize;
    case 4: return static_cast<uint32_t>(image.readOnly.size());
    // An unknown section has size 0; ReadGlobals rejects such numbers before it asks.
    default: return 0;
    }
}

bool ReadExternals(const uint8_t* bytes, const uint32_t* h, TargetImage& image,
                   std::string& error) {
    TableCursor cursor(bytes, h[ExternalBytes]);
    // The count is not trusted for memory: an entry needs at least 8 bytes, so a count too large
    // for the table fails at the first entry that does not fit.
    for (uint32_t i = 0; i < h[ExternalCount]; ++i) {
        TargetExternalSymbol s;
        if (!cursor.Name(s.name) || !cursor.Word(s.kind))
            return Refuse(error, "external symbol " + std::to_string(i + 1) +
                                     " runs past the external-symbol table");
        // Kind 1 is a function and 2 is data; nothing else gets into the image.
        if (s.kind != 1 && s.kind != 2)
            return Refuse(error, "external symbol " + std::to_string(i + 1) + " has kind " +
                                     std::to_string(s.kind));
        image.externals.push_back(std::move(s));
    }
    // Leftover bytes mean that the count and the byte size disagree, so the file is refused rather
    // than partly read.
    if (!cursor.AtEnd()) return Refuse(error, "the external-symbol table is longer than its entries");
    return true;
}

bool ReadGlobals(const uint8_t* bytes, const uint32_t* h, TargetImage& image, std::string& error) {
    TableCursor cursor(bytes, h[GlobalBytes]);
    for (uint32_t i = 0; i < h[GlobalCount]; ++i) {
        TargetGlobalSymbol s;
        if (!cursor.Word(s.section) || !cursor.Word(s.address) || !cursor.Name(s.name))
            return Refuse(error, "global symbol " + std::to_string(i + 1) +
                                     " runs past the global-symbol table");
        // The address is an offset in its section and may equal the section's size, so a symbol
        // can mark the end: in a section of 16 bytes, 16 is accepted and 17 refused.
        if (s.section < 1 || s.section > 4 || s.address > SectionSize(image, s.section))
            return Refuse(error, "global symbol " + std::to_string(i + 1) + " lies outside section " +
                                     std::to_string(s.section));
        image.globals.push_back(std::move(s));
    }
    if (!cursor.AtEnd()) return Refuse(error, "the global-symbol table is longer than its entries");
    return true;
}

// Refuses entry `index` (from 0) of a patch table, each entry of which is
// named `what` in the message, when its image position is not a whole field
// inside a section.
bool CheckPatchedField(const TargetImage& image, const char* what, uint32_t index,
                       uint32_t imagePosition, std::string& error) {
    TargetSection section;
    uint32_t offset;
    // The section and offset found are not used here; the answer alone decides.
    if (LocateImageField(image, imagePosition, section, offset)) return true;
    return Refuse(error, std::string(what) + " " + std::to_string(index + 1) + " patches " +
                             Hex(imagePosition) + ", outside the sections");
}

bool ReadRelocations(const uint8_t* bytes, const uint32_t* h, TargetImage& image,
                     std::string& error) {
    TableCursor cursor(bytes, 8ull * h[RelocationCount]);
    for (uint32_t i = 0; i < h[RelocationCount]; ++i) {
        TargetRelocation r{0, 0};
        // The results need no check: the cursor spans exactly 8 bytes for each entry, and each
        // round reads two words.
        cursor.Word(r.imagePosition);
        cursor.Word(r.section);
        if (r.section < 1 || r.section > 4)
            return Refuse(error, "relocation " + std::to_string(i + 1) + " names section " +
                                     std::to_string(r.section));
        // Relies on the section bytes being in the image already, because the position is checked
        // against their sizes.
        if (!CheckPatchedField(image, "relocation", i, r.imagePosition, error)) return false;
        image.relocations.push_back(r);
    }
    return true;
}

bool ReadReferences(const uint8_t* bytes, const uint32_t* h, TargetImage& image,
                    std::string& error) {
    TableCursor cursor(bytes, 8ull * h[ReferenceCount]);
    for (uint32_t i = 0; i < h[ReferenceCount]; ++i) {
        TargetExternalReference r{0, 0};
        cursor.Word(r.imagePosition);
        cursor.Word(r.addend);
        if (!CheckPatchedField(image, "external reference", i, r.imagePosition, error))
            return false;
        // The symbol's number is stored in the patched field, not in the table entry: 0x80000002
        // with the top bit cleared names symbol 2. The position was checked just before, so the
        // value comes from a real field.
        uint32_t index = ImageFieldValue(image, r.imagePosition) & ~RelativeBit;
        if (index < 1 || index > image.externals.size())
            return Refuse(error, "external reference " + std::to_string(i + 1) +
                                     " names external symbol " + std::to_string(index) +
                                     " of " + std::to_string(image.externals.size()));
        image.references.push_back(r);
    }
    return true;
}

bool CheckDebugPart(const TargetImage& image, std::string& error) {
    // The debug part is optional; a size of 0 in the header is accepted.
    if (image.debugPart.empty()) return true;
    uint32_t format = 0;
    // The length is tested before the comparison, so both the 16 signature bytes and the format
    // word after them are there to be read.
    if (image.debugPart.size() < sizeof DebugSignature + 4 ||
        std::memcmp(image.debugPart.data(), DebugSignature, sizeof DebugSignature) != 0)
        return Refuse(error, "the debug part does not begin with its signature");
    std::memcpy(&format, image.debugPart.data() + sizeof DebugSignature, 4);
    if (format != DebugFormat) return Refuse(error, "the debug part has format " + std::to_string(format));
    return true;
}

}  // namespace

bool LocateImageField(const TargetImage& image, uint32_t imagePosition, TargetSection& section,
                      uint32_t& offset) {
    // Image positions count through the sections in file order, without the zero-filled one. With
    // sizes 0x10, 0x20 and 0x40, position 0x34 passes the first two and is code offset 4.
    const struct {
        TargetSection section;
        uint64_t size;
    } order[] = {{TargetSection::WritableData, image.writableData.size()},
                 {TargetSection::ReadOnly, image.readOnly.size()},
                 {TargetSection::Code, image.code.size()}};
    uint64_t start = 0;
    for (const auto& part : order) {
        // The position is at or past start here, since earlier sections would have matched. An
        // empty section matches nothing and is passed over.
        if (imagePosition < start + part.size) {
            section = part.section;
            offset = static_cast<uint32_t>(imagePosition - start);
            // A field is four bytes and may not run into the next section. Two bytes before a
            // section's end this gives false, although section and offset have been set by then,
            // so callers must go by the result.
            return part.size - offset >= 4;
        }
        start += part.size;
    }
    return false;
}

uint32_t ImageFieldValue(const TargetImage& image, uint32_t imagePosition) {
    TargetSection section = TargetSection::Code;
    uint32_t offset = 0, value = 0;
    // 0 for a position without a whole field. It is no valid symbol number, so code that looks up
    // a symbol with it finds none.
    if (!LocateImageField(image, imagePosition, section, offset)) return 0;
    // LocateImageField reports one of three sections, so what is neither code nor read-only is the
    // writable data.
    const std::vector<uint8_t>& bytes = section == TargetSection::Code ? image.code
                                        : section == TargetSection::ReadOnly ? image.readOnly
                                                                             : image.writableData;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

bool ReadTargetImage(const std::vector<uint8_t>& file, TargetImage& image, std::string& error) {
    // Clears what an earlier read left behind. After a failure the image may be partly filled and
    // should not be used.
    image = TargetImage();
    // Comes before the copy below, which reads all 68 bytes.
    if (file.size() < HeaderSize)
        return Refuse(error, "the file has " + std::to_string(file.size()) +
                                 " bytes, too short for the 68-byte header");
    uint32_t h[HeaderWords];
    std::memcpy(h, file.data(), HeaderSize);
    if (!CheckHeader(file, h, error)) return false;
    Blocks b = CutBlocks(file, h);
    // The start of the next block serves as the end of this one; the debug part is last, so its
    // end comes from its size.
    image.writableData.assign(b.writable, b.readOnly);
    image.zeroFilledSize = h[ZeroFilledSize];
    image.readOnly.assign(b.readOnly, b.code);
    image.code.assign(b.code, b.relocations);
    image.debugPart.assign(b.debug, b.debug + h[DebugSize]);
    // && keeps this order and stops at the first failure. References need the externals read
    // before them, or every symbol number would be out of range.
    return ReadRelocations(b.relocations, h, image, error) &&
           ReadExternals(b.externals, h, image, error) &&
           ReadReferences(b.references, h, image, error) &&
           ReadGlobals(b.globals, h, image, error) && CheckDebugPart(image, error);
}

bool ReadTargetFile(const std::string& path, TargetImage& image, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return (error = "cannot open " + path), false;
    std::vector<uint8_t> bytes;
    // Reading in chunks until nothing more comes needs no file size in advance.
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // Asked before fclose, after which the stream may no longer be used. fread also returns 0 on
    // an error, so without this a broken read would look like a short file.
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) return (error = "cannot read " + path), false;
    if (!ReadTargetImage(bytes, image, error)) {
        // The path is put in front here because ReadTargetImage sees bytes and does not know their
        // file.
        error = path + ": " + error;
        return false;
    }
    return true;
}
