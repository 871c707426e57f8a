// Whole compiles through the exported CompileCppFile, as the stand-in host
// makes them: its instruction encoder, assembler-line parser, assembler error
// texts and number reader; an include resolver over a few fixed headers; the
// target and the temporary files in the scratch directory (in memory).
#pragma once
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/asm_error_text.h"
#include "host/asm_line_parser.h"
#include "host/instruction_encoder.h"
#include "host/number_value.h"

namespace fuzz {

// A header the resolver serves, by its include name (quoted or angle).
struct FixedHeader {
    const char* name;
    const char* text;
};

struct ServedHeader {
    std::string name, path;
};

inline std::vector<ServedHeader> ServedHeaders;

// Directories of the source tree whose headers the resolver also serves
// (the test programs' runtime.h, the fixtures' headers), set by ServeTreeHeaders.
inline std::vector<std::string> TreeHeaderDirectories;

// Whether `name` may be looked up below a tree directory: relative, without "..",
// short enough for the host's buffer.
inline bool IsPlainRelativeName(const std::string& name) {
    return !name.empty() && name[0] != '/' && name[0] != '\\' && name.find("..") == std::string::npos &&
           name.size() < 200;
}

extern "C" inline int32_t VOREL_CDECL ResolveServedHeader(const char*, const char* name,
                                                          char* buffer512, int32_t) {
    for (const ServedHeader& h : ServedHeaders)
        if (h.name == name) {
            std::strcpy(buffer512, h.path.c_str());  // scratch paths are far below 512 bytes
            return 1;
        }
    if (!IsPlainRelativeName(name)) return 0;
    for (const std::string& dir : TreeHeaderDirectories) {
        std::string path = dir + "/" + name;
        if (path.size() < 512 && access(path.c_str(), R_OK) == 0) {
            std::strcpy(buffer512, path.c_str());
            return 1;
        }
    }
    return 0;
}

// From now on the resolver also serves the headers found below these
// directories of the source tree `root`.
inline void ServeTreeHeaders(const std::string& root, std::initializer_list<const char*> dirs) {
    for (const char* dir : dirs) TreeHeaderDirectories.push_back(root + "/" + dir);
}

// Writes the headers into the scratch directory; from now on the resolver serves them.
inline void ServeHeaders(const FixedHeader* headers, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        ServedHeaders.push_back({headers[i].name, ScratchPath(headers[i].name)});
        WriteFile(ServedHeaders.back().path, headers[i].text, std::strlen(headers[i].text));
    }
}

// What one compile is asked to do.
struct CompileRequest {
    std::string source;  // path of the main source file
    std::string target = ScratchPath("unit.krx");
    uint32_t debugInfo = 0;
    const char* pchHeaderName = nullptr;
    const char* pchPath = nullptr;
};

// FNV-1a over the bytes: the target file in a line of text.
inline uint32_t Checksum(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

// CompileCppFile's result, the diagnostics and the target file's size and
// checksum; the target is read into `target` when asked for and then removed,
// so that nothing of this compile is left for the next.
inline std::string CompileThroughExport(const CompileRequest& request,
                                        std::vector<uint8_t>* target = nullptr) {
    static const std::string data = ScratchPath("data.tmp"), code = ScratchPath("code.tmp"),
                             readOnly = ScratchPath("rodata.tmp");
    Diagnostics.clear();
    int32_t result = CompileCppFile(request.source.c_str(), request.target.c_str(),
                                    HostEncodeInstruction, HostParseAsmLine, HostAsmErrorText,
                                    RecordDiagnostic, ResolveServedHeader, HostNumberValue,
                                    data.c_str(), code.c_str(), readOnly.c_str(),
                                    request.debugInfo, request.pchHeaderName, request.pchPath);
    std::vector<uint8_t> bytes = FileBytes(request.target);
    std::remove(request.target.c_str());
    std::string out = "result " + std::to_string(result) + " target " +
                      std::to_string(bytes.size()) + " " + std::to_string(Checksum(bytes)) +
                      "\n" + Diagnostics;
    Diagnostics.clear();
    if (target) *target = std::move(bytes);
    return out;
}

// Stops the process unless `result` (of CompileThroughExport) is a clean
// compile: result 0 and no diagnostic. For the canaries, which must reach
// their target files or the targets test nothing.
inline void RequireCleanCompile(const std::string& result, const char* what) {
    if (result.rfind("result 0 ", 0) == 0 && result.find("\n") + 1 == result.size()) return;
    std::fprintf(stderr, "%s does not compile:\n%s", what, result.c_str());
    std::abort();
}

}  // namespace fuzz
