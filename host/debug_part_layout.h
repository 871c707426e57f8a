// What precedes the record tree in a target file's debug part: the signature,
// the format word, the file names, the line records and the position of main.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Where the code of one source line begins.
struct DebugLineRecord {
    uint32_t codePosition;
    uint32_t fileIndex;  // 1 the main source file, in the order of `fileNames`
    uint32_t line;
};

struct DebugPartHeader {
    std::vector<std::string> fileNames;
    uint32_t lineRecordCount = 0;
    std::vector<DebugLineRecord> lines;  // in the order the file holds them
    uint32_t mainPosition = 0xFFFFFFFFu;  // code position of main, or all ones
    uint32_t blockOffset = 0;             // where the record tree (the debug block) begins
};

// Reads the fields before the record tree; false when they do not fit in the part.
bool ReadDebugPartHeader(const std::vector<uint8_t>& part, DebugPartHeader& header);
// The lowest code position recorded for the line of the file; false when the
// line has no code.
bool FindLineStart(const DebugPartHeader& header, uint32_t fileIndex, uint32_t line,
                   uint32_t& codePosition);
