// A target file read and checked by the host: every count, length and offset
// is checked against the file's size before anything is used, so a damaged or
// hostile file is refused with a message and never read out of bounds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The target file's sections.
enum class TargetSection : uint32_t { Code = 1, WritableData = 2, ZeroFilled = 3, ReadOnly = 4 };

struct TargetRelocation {
    uint32_t imagePosition;  // of a 32-bit field
    uint32_t section;        // whose load address is added to the field
};

struct TargetExternalSymbol {
    std::string name;
    uint32_t kind;  // 1 function, 2 data
};

struct TargetExternalReference {
    uint32_t imagePosition;  // of the field that holds the symbol's index
    uint32_t addend;
};

struct TargetGlobalSymbol {
    uint32_t section;
    uint32_t address;  // offset from the start of its section
    std::string name;
};

struct TargetImage {
    std::vector<uint8_t> writableData;
    uint32_t zeroFilledSize = 0;
    std::vector<uint8_t> readOnly;
    std::vector<uint8_t> code;
    std::vector<TargetRelocation> relocations;
    std::vector<TargetExternalSymbol> externals;
    std::vector<TargetExternalReference> references;
    std::vector<TargetGlobalSymbol> globals;
    std::vector<uint8_t> debugPart;  // empty without debug information
};

// Reads and checks a whole target file held in memory. False with a message
// in `error` when the file is damaged.
bool ReadTargetImage(const std::vector<uint8_t>& file, TargetImage& image, std::string& error);
// Reads and checks a target file; false with a message.
bool ReadTargetFile(const std::string& path, TargetImage& image, std::string& error);

// A field at an image position: its section and the offset inside it. False
// when the 4 bytes do not lie inside one section with bytes in the file.
bool LocateImageField(const TargetImage& image, uint32_t imagePosition, TargetSection& section,
                      uint32_t& offset);
// The word the file holds at an image position that LocateImageField accepts.
uint32_t ImageFieldValue(const TargetImage& image, uint32_t imagePosition);
