// What precedes the record tree in a target file's debug part: the signature,
// the format word, the file names, the line records and the position of main.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DebugPartHeader {
    std::vector<std::string> fileNames;
    uint32_t lineRecordCount = 0;
    uint32_t mainPosition = 0xFFFFFFFFu;  // code position of main, or all ones
    uint32_t blockOffset = 0;             // where the record tree (the debug block) begins
};

// Reads the fields before the record tree; false when they do not fit in the part.
bool ReadDebugPartHeader(const std::vector<uint8_t>& part, DebugPartHeader& header);
