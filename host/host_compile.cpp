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

int32_t CompileWithHost(const std::string& source, const std::string& target,
                        const HostCompileOptions& options) {
    HostIncludeDirectories = options.includeDirectories;
    ResetDiagnosticSink();
    DiagnosticSink.out = options.diagnostics;
    const std::string stem = options.temporaryDirectory.empty()
                                 ? target
                                 : JoinPath(options.temporaryDirectory, PathFileName(target));
    const std::string data = stem + ".data.tmp";
    const std::string code = stem + ".code.tmp";
    const std::string readOnly = stem + ".rodata.tmp";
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
