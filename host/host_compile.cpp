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
    return Library().CompileCppFile(source.c_str(), target.c_str(), HostEncodeInstruction, HostParseAsmLine,
                          HostAsmErrorText, HostPrintDiagnostic, HostResolveInclude,
                          HostNumberValue, data.c_str(), code.c_str(), readOnly.c_str(),
                          options.debugInfo ? 1u : 0u, nullptr, nullptr);
}
