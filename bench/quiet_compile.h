// A whole compile of one source file through the stand-in host, its
// diagnostics discarded: the setting of the compile benchmarks.
#pragma once
#include <cstdio>
#include <string>

#include "host/host_compile.h"

// Compiles `source` to `source + ".krx"`; the target file is removed when the
// object goes.
class QuietCompile {
public:
    explicit QuietCompile(const std::string& source)
        : source_(source), target_(source + ".krx"), quiet_(std::fopen("/dev/null", "w")) {
        options_.diagnostics = quiet_;
    }
    ~QuietCompile() {
        if (quiet_) std::fclose(quiet_);
        std::remove(target_.c_str());
    }
    QuietCompile(const QuietCompile&) = delete;
    QuietCompile& operator=(const QuietCompile&) = delete;

    // CompileWithHost's result: 0 for a clean compile.
    int32_t Run() const { return CompileWithHost(source_, target_, options_); }

private:
    std::string source_;
    std::string target_;
    std::FILE* quiet_;
    HostCompileOptions options_;
};
