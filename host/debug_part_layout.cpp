/*
 * Reads the binary debug part: ReadDebugPartHeader takes the file names and line records and notes
 * where the record tree begins, and ReadDebugFunctions walks that tree from there to collect
 * functions under their scoped names. Both move through the bytes with a PartCursor, which refuses
 * to pass the end. Records carry no total length, so even those of no interest must be skipped
 * field by field; one wrong size would misplace everything after it. FindLineStart searches the
 * line records already read.
 */
#include "host/debug_part_layout.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kSignatureBytes = 16;
constexpr uint32_t kLineRecordBytes = 12;

// Holds a reference, so the part must outlive the cursor. The 64-bit position keeps the bounds
// checks from wrapping when a 32-bit length from the data is added.
struct PartCursor {
    const std::vector<uint8_t>& part;
    uint64_t at = 0;
    bool Word(uint32_t& out) {
        if (at + 4 > part.size()) return false;
        std::memcpy(&out, part.data() + at, 4);
        at += 4;
        return true;
    }
    bool Skip(uint64_t bytes) {
        if (at + bytes > part.size()) return false;
        at += bytes;
        return true;
    }
    bool Text(std::string& out) {
        uint32_t length = 0;
        // On failure the length word may already be consumed, so a caller has to give up rather
        // than retry.
        if (!Word(length) || at + length > part.size()) return false;
        out.assign(reinterpret_cast<const char*>(part.data() + at), length);
        at += length;
        return true;
    }
    bool SkipText() {
        uint32_t length = 0;
        return Word(length) && Skip(length);
    }
};

// The kind words of the debug records.
enum DebugRecordKind : uint32_t {
    kGlobalRecord = 1,
    kNamespaceRecord = 2,
    kClassRecord = 3,
    kVariableRecord = 4,
    kFunctionRecord = 5,
    kEnumRecord = 6,
    kBlockRecord = 7,
};
constexpr uint32_t kStaticStorage = 1;
constexpr uint32_t kBaseEntryBytes = 9;
constexpr uint32_t kEnumeratorValueBytes = 4;
// Type words that one more word follows (an array's count, a bit field's width).
constexpr uint32_t kArrayWord = 0xFFFFFFF2u;
constexpr uint32_t kBitFieldWord = 0xFFFFFFF1u;
// Pointer and reference: modifiers of one word.
constexpr uint32_t kPointerWord = 0xFFFFFFF4u;
constexpr uint32_t kReferenceWord = 0xFFFFFFF3u;

// A variable's fields after its kind word.
bool SkipVariable(PartCursor& cursor, uint32_t parentKind) {
    uint32_t storage = 0, word = 0;
    if (!cursor.SkipText() || !cursor.Word(storage) || !cursor.Skip(4)) return false;
    // Globals, namespace variables and statics carry one more word than other variables, which is
    // why the parent's kind is needed.
    if ((parentKind == kGlobalRecord || parentKind == kNamespaceRecord ||
         storage == kStaticStorage) &&
        !cursor.Skip(4))
        return false;
    bool bitField = false;
    // Modifiers repeat until a word that is none of them, the base type, ends the loop. An array
    // of 4 takes three words: 0xFFFFFFF2, 4 and the base type.
    for (;;) {
        if (!cursor.Word(word)) return false;
        if (word == kPointerWord || word == kReferenceWord) continue;
        if (word != kArrayWord && word != kBitFieldWord) break;
        bitField = bitField || word == kBitFieldWord;
        if (!cursor.Skip(4)) return false;
    }
    // A bit field has one more word after its base type.
    return !bitField || cursor.Skip(4);
}

// The record whose children are being read.
struct OpenRecord {
    uint32_t kind;
    uint32_t remaining;  // children still to come
    std::string scope;   // what names its member functions: "geo::Box::"
};

// One record's fields after its kind word, up to its child count (read into
// `children`, 0 for a kind without children). A function is added to
// `functions`, named within `parent`'s scope; a namespace or class gives its
// name in `name`.
bool ReadRecordFields(PartCursor& cursor, uint32_t kind, const OpenRecord& parent,
                      std::vector<DebugFunctionRecord>& functions, std::string& name,
                      uint32_t& children) {
    children = 0;
    uint32_t count = 0;
    switch (kind) {
    case kGlobalRecord: break;
    case kNamespaceRecord:
        if (!cursor.Text(name)) return false;
        break;
    case kClassRecord:
        // The count is widened before multiplying, so a huge one fails in Skip instead of wrapping
        // to a small size.
        if (!cursor.Text(name) || !cursor.Skip(5) || !cursor.Word(count) ||
            !cursor.Skip(uint64_t{kBaseEntryBytes} * count))
            return false;
        break;
    case kVariableRecord: return SkipVariable(cursor, parent.kind);
    case kFunctionRecord: {
        DebugFunctionRecord function;
        if (!cursor.Text(name) || !cursor.Skip(8) || !cursor.Word(function.start) ||
            !cursor.Word(function.size))
            return false;
        // Only the parent's scope is needed, as it already holds the outer names: Area inside
        // "geo::Box::" becomes "geo::Box::Area".
        function.name = parent.scope + name;
        functions.push_back(std::move(function));
        break;
    }
    case kEnumRecord:
        if (!cursor.SkipText() || !cursor.Word(count)) return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!cursor.SkipText() || !cursor.Skip(kEnumeratorValueBytes)) return false;
        // Enums have no child count, so they return before the read below.
        return true;
    case kBlockRecord:
        if (!cursor.Skip(8)) return false;
        break;
    default: return false;
    }
    return cursor.Word(children);
}

}  // namespace

bool ReadDebugPartHeader(const std::vector<uint8_t>& part, DebugPartHeader& header) {
    PartCursor cursor{part};
    uint32_t format = 0, files = 0;
    if (!cursor.Skip(kSignatureBytes) || !cursor.Word(format) || !cursor.Word(files)) return false;
    header.fileNames.clear();
    for (uint32_t i = 0; i < files; ++i) {
        uint32_t length = 0;
        if (!cursor.Word(length) || cursor.at + length > part.size()) return false;
        header.fileNames.emplace_back(reinterpret_cast<const char*>(part.data() + cursor.at), length);
        cursor.Skip(length);
    }
    // The count is checked against the bytes left before resize, so a damaged part cannot ask for
    // a huge allocation.
    if (!cursor.Word(header.lineRecordCount) ||
        cursor.at + uint64_t{kLineRecordBytes} * header.lineRecordCount > part.size())
        return false;
    header.lines.resize(header.lineRecordCount);
    // These reads cannot fail, since the check above covers all 12 bytes of each record.
    for (DebugLineRecord& record : header.lines)
        cursor.Word(record.codePosition), cursor.Word(record.fileIndex), cursor.Word(record.line);
    if (!cursor.Word(header.mainPosition)) return false;
    // The record tree starts right after the main position word; ReadDebugFunctions resumes here.
    header.blockOffset = static_cast<uint32_t>(cursor.at);
    return true;
}

bool FindLineStart(const DebugPartHeader& header, uint32_t fileIndex, uint32_t line,
                   uint32_t& codePosition) {
    bool found = false;
    for (const DebugLineRecord& record : header.lines) {
        if (record.fileIndex != fileIndex || record.line != line) continue;
        // A line may have several records, in any order; the lowest position wins. Without a match
        // codePosition is left alone.
        if (!found || record.codePosition < codePosition) codePosition = record.codePosition;
        found = true;
    }
    return found;
}

// Walks the tree with its own stack instead of recursion, and ends when the root and all below it
// are read. Functions are appended to the list, and those found before a failure stay in it.
bool ReadDebugFunctions(const std::vector<uint8_t>& part, const DebugPartHeader& header,
                        std::vector<DebugFunctionRecord>& functions) {
    PartCursor cursor{part, header.blockOffset};
    // The root's parent: no kind, no scope.
    const OpenRecord outside{0, 0, std::string()};
    std::vector<OpenRecord> open;
    do {
        // Counts this record off its parent before reading it; a parent that reaches zero stays
        // open until the record's own children are done.
        if (!open.empty()) --open.back().remaining;
        const OpenRecord& parent = open.empty() ? outside : open.back();
        uint32_t kind = 0, children = 0;
        std::string name;
        if (!cursor.Word(kind) ||
            !ReadRecordFields(cursor, kind, parent, functions, name, children))
            return false;
        if (children != 0) {
            // Copied out first, because push_back may move the vector's elements and `parent`
            // refers to one of them. Functions and blocks pass the scope on unchanged.
            std::string scope = parent.scope;
            if (kind == kNamespaceRecord || kind == kClassRecord) scope += name + "::";
            open.push_back({kind, children, std::move(scope)});
        }
        while (!open.empty() && open.back().remaining == 0) open.pop_back();
    } while (!open.empty());
    return true;
}
