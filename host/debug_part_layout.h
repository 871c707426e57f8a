// What precedes the record tree in a target file's debug part: the signature,
// the format word, the file names, the line records and the position of main;
// and the function records of the tree.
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

// A function record of the debug block.
struct DebugFunctionRecord {
    std::string name;  // readable, GBK, as the library prints it
    uint32_t start;    // code position
    uint32_t size;     // bytes of code
};

// Collects the function records of the record tree at `header.blockOffset`
// (member functions, local and static ones too), in the order the part holds
// them. False when the tree does not fit in the part; what was read before
// the damage stays in `functions`.
bool ReadDebugFunctions(const std::vector<uint8_t>& part, const DebugPartHeader& header,
                        std::vector<DebugFunctionRecord>& functions);
