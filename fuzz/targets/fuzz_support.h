// What every fuzz target shares: a scratch directory in memory for the files
// the library reads, the diagnostics the host is given, a printed symbol tree,
// and the canary check that an input's result never depends on earlier inputs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/vorel.h"
#include "output/file_bytes.h"

namespace fuzz {

// The scratch directory's path, kept outside any object so that the exit
// handler that removes it can still read it.
inline char ScratchRoot[256];

inline void RemoveScratchDirectory() {
    std::system(("rm -rf '" + std::string(ScratchRoot) + "'").c_str());
}

// A directory for this process's files, named after its process id: in memory
// (/dev/shm) where there is one, else the temporary directory.
inline const std::string& ScratchDirectory() {
    static const std::string dir = [] {
        const char* base = std::getenv("VOREL_FUZZ_SCRATCH");
        const char* temp = std::getenv("TMPDIR");
        for (const char* root : {base ? base : "/dev/shm", temp ? temp : "/tmp", "/tmp"}) {
            std::snprintf(ScratchRoot, sizeof ScratchRoot, "%s/vorel_fuzz_%ld_XXXXXX", root,
                          static_cast<long>(getpid()));
            if (mkdtemp(ScratchRoot)) {
                std::atexit(RemoveScratchDirectory);
                return std::string(ScratchRoot);
            }
        }
        std::abort();
    }();
    return dir;
}

inline std::string ScratchPath(const std::string& name) { return ScratchDirectory() + "/" + name; }

inline void WriteFile(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

using files::FileBytes;

// The diagnostics of the current input, one line each: "code file:line:column text".
inline std::string Diagnostics;

extern "C" inline int32_t VOREL_CDECL RecordDiagnostic(int32_t code, const char* texts,
                                                       const char* const* files,
                                                       const int32_t* lines,
                                                       const int32_t* columns) {
    int i = 0;
    for (const char* p = texts; *p; p += std::strlen(p) + 1, ++i)
        Diagnostics += std::to_string(code) + " " + (files && files[i] ? files[i] : "-") + ":" +
                       std::to_string(lines[i]) + ":" + std::to_string(columns[i]) + " " + p +
                       "\n";
    return 0;
}

// A text the library handed out, copied and released with DeleteMemory; "-" for none.
inline std::string TakeLibraryText(char* text) {
    std::string copy = text ? text : "-";
    DeleteMemory(text);
    return copy;
}

// The host's text of an input: its bytes up to the first NUL.
inline std::string InputText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size).c_str();
}

// Runs `run` on the canary input at start-up and again after every input;
// a different result means some state survived the reset, and the process
// stops with both results.
class Canary {
public:
    using Run = std::string (*)();
    explicit Canary(Run run) : run_(run) {}
    // VOREL_FUZZ_PRINT_CANARY=1 prints the first result, to see what is compared.
    void Take() {
        expected_ = run_();
        if (std::getenv("VOREL_FUZZ_PRINT_CANARY")) std::fprintf(stderr, "%s\n", expected_.c_str());
    }
    void Check() const {
        std::string got = run_();
        if (got == expected_) return;
        std::fprintf(stderr, "canary result changed after this input\n--- first run:\n%s\n"
                             "--- now:\n%s\n", expected_.c_str(), got.c_str());
        std::abort();
    }

private:
    Run run_;
    std::string expected_;
};

// VOREL_FUZZ_WRITE_CANARY=path makes a target write its canary input there at
// start-up, which is how the committed starting inputs are made.
inline void MaybeWriteCanary(const void* data, size_t size) {
    const char* path = std::getenv("VOREL_FUZZ_WRITE_CANARY");
    if (path) WriteFile(path, data, size);
}

}  // namespace fuzz
