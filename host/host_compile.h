// The stand-in host's compile: the library's CompileCppFile with the host's
// encoder, assembler-line parser, include resolver, number reader and
// diagnostic printer, and temporary files next to the target or in a folder
// of their own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct HostCompileOptions {
    std::vector<std::string> includeDirectories;
    bool debugInfo = false;
    // The folder of the temporary files, named after the target's file name;
    // empty: beside the target.
    std::string temporaryDirectory;
    std::FILE* diagnostics = nullptr;  // where diagnostics are printed; null: stderr
    bool msvcDiagnostics = false;      // "file(line,column): error" instead of "file:line:column: error"
    // Precompiled headers. createPch: the source is a header and the target
    // receives its precompiled header instead of a target file. Otherwise,
    // when pchHeader is given, an #include that resolves to exactly that path
    // (ASCII letter case ignored) loads the precompiled header pchFile, made
    // with the same debugInfo setting, in place of the header's text.
    bool createPch = false;
    std::string pchHeader;
    std::string pchFile;
};

// The compile's three temporary files for `target` (data, code, read-only
// data), in the temporary folder or beside the target.
std::vector<std::string> TemporaryFilePaths(const std::string& target,
                                            const HostCompileOptions& options);

// The result of CompileCppFile: 0 success, the number of diagnostics, or -1
// when the compile was stopped.
int32_t CompileWithHost(const std::string& source, const std::string& target,
                        const HostCompileOptions& options);
