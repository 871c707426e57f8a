// Reads a whole file into memory; shared by the tests and the fuzz targets
// (no test framework here).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace files {

// The bytes of the file at `path`; none when it cannot be opened.
inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

}  // namespace files
