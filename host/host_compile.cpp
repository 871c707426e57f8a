#include "host/host_compile.h"

#include "api/vorel.h"
#include "host/library_exports.h"
#include "host/asm_error_text.h"
#include "host/asm_line_parser.h"
#include "host/diagnostic_sink.h"
#include "host/host_paths.h"
#include "host/include_resolver.h"
#include "host/instruction_encoder.h"
#include "host/number_value.h"

std::vector<std::string> TemporaryFilePaths(const std::string& target,
                                            const HostCompileOptions& options) {
    const std::string stem = options.temporaryDirectory.empty()
                                 ? target
                                 : JoinPath(options.temporaryDirectory, PathFileName(target));
    return {stem + ".data.tmp", stem + ".code.tmp", stem + ".rodata.tmp"};
}

int32_t CompileWithHost(const std::string& source, const std::string& target,
                        const HostCompileOptions& options) {
    HostIncludeDirectories = options.includeDirectories;
    ResetDiagnosticSink();
    DiagnosticSink.out = options.diagnostics;
    DiagnosticSink.msvcStyle = options.msvcDiagnostics;
    const std::vector<std::string> temporaries = TemporaryFilePaths(target, options);
    const std::string& data = temporaries[0];
    const std::string& code = temporaries[1];
    const std::string& readOnly = temporaries[2];
    // The library's two modes: no header name and a path creates (the path
    // itself is not read, the target receives the file); both given use it.
    const char* pchHeaderName = nullptr;
    const char* pchPath = nullptr;
    if (options.createPch) {
        pchPath = target.c_str();
    } else if (!options.pchHeader.empty()) {
        pchHeaderName = options.pchHeader.c_str();
        pchPath = options.pchFile.c_str();
    }
    return Library().CompileCppFile(source.c_str(), target.c_str(), HostEncodeInstruction, HostParseAsmLine,
                          HostAsmErrorText, HostPrintDiagnostic, HostResolveInclude,
                          HostNumberValue, data.c_str(), code.c_str(), readOnly.c_str(),
                          options.debugInfo ? 1u : 0u, pchHeaderName, pchPath);
}
