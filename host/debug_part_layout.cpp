#include "host/debug_part_layout.h"

#include <cstring>

namespace {

constexpr uint32_t kSignatureBytes = 16;
constexpr uint32_t kLineRecordBytes = 12;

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
};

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
    if (!cursor.Word(header.lineRecordCount) ||
        cursor.at + uint64_t{kLineRecordBytes} * header.lineRecordCount > part.size())
        return false;
    header.lines.resize(header.lineRecordCount);
    for (DebugLineRecord& record : header.lines)
        cursor.Word(record.codePosition), cursor.Word(record.fileIndex), cursor.Word(record.line);
    if (!cursor.Word(header.mainPosition)) return false;
    header.blockOffset = static_cast<uint32_t>(cursor.at);
    return true;
}

bool FindLineStart(const DebugPartHeader& header, uint32_t fileIndex, uint32_t line,
                   uint32_t& codePosition) {
    bool found = false;
    for (const DebugLineRecord& record : header.lines) {
        if (record.fileIndex != fileIndex || record.line != line) continue;
        if (!found || record.codePosition < codePosition) codePosition = record.codePosition;
        found = true;
    }
    return found;
}
