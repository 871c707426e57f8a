// A host diagnostic callback for the declaration tests that keeps what the
// host was given for each diagnostic: the code and, per line, its text, file,
// line number and column.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/vorel.h"

struct Delivered {
    int32_t code;
    std::vector<std::string> lines;
    std::vector<std::string> files;
    std::vector<int32_t> lineNumbers;
    std::vector<int32_t> columns;
};
inline std::vector<Delivered> Delivery;

extern "C" inline int32_t VOREL_CDECL RecordDiagnostic(int32_t code, const char* texts,
                                                       const char* const* files,
                                                       const int32_t* lines,
                                                       const int32_t* columns) {
    Delivered d{code, {}, {}, {}, {}};
    int i = 0;
    for (const char* p = texts; *p; p += std::strlen(p) + 1, ++i) {
        d.lines.push_back(p);
        d.files.push_back(files[i] ? files[i] : "(none)");
        d.lineNumbers.push_back(lines[i]);
        d.columns.push_back(columns[i]);
    }
    Delivery.push_back(d);
    return 0;
}
