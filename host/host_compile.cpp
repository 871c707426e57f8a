/*
 * Runs one compile through the library, handing it the host's callbacks and the temporary file
 * paths. The include directories, diagnostic settings and precompiled-header state live in globals
 * that are set before the library call, so compiles must not overlap. During the call the resolver
 * wrapper records whether the wanted header turned up, and afterwards a missing one is reported as
 * a warning.
 */
#include "host/host_compile.h"

#include <cctype>

#include "api/vorel.h"
#include "host/library_exports.h"
#include "host/asm_error_text.h"
#include "host/asm_line_parser.h"
#include "host/diagnostic_sink.h"
#include "host/host_paths.h"
#include "host/include_resolver.h"
#include "host/instruction_encoder.h"
#include "host/number_value.h"

namespace {

// The --pch-header of the compile, and whether an #include resolved to it.
std::string PchHeaderWanted;
// Cleared before each compile and only ever set by the resolver, so one match among many includes
// is enough.
bool PchHeaderMet = false;

bool SameIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both strings ended together: "a.h" does not match "a.hpp".
    return *a == *b;
}

// The host's resolver, noting an answer that is the precompiled header's header.
extern "C" int32_t VOREL_CDECL ResolveNotingPchHeader(const char* currentFile, const char* name,
                                                       char* buffer512, int32_t kind) {
    int32_t found = HostResolveInclude(currentFile, name, buffer512, kind);
    // The buffer is compared only after a successful resolve; the answer itself is passed on
    // unchanged.
    if (found && SameIgnoringAsciiCase(buffer512, PchHeaderWanted.c_str())) PchHeaderMet = true;
    return found;
}

}  // namespace

std::vector<std::string> TemporaryFilePaths(const std::string& target,
                                            const HostCompileOptions& options) {
    const std::string stem = options.temporaryDirectory.empty()
                                 ? target
                                 : JoinPath(options.temporaryDirectory, PathFileName(target));
    // CompileWithHost picks these by index, so the order is fixed. Target out/a.obj with folder
    // tmp gives tmp/a.obj.data.tmp and its siblings.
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
    // Creating wins when both are asked for, and pchHeader is then ignored.
    if (options.createPch) {
        pchPath = target.c_str();
    } else if (!options.pchHeader.empty()) {
        pchHeaderName = options.pchHeader.c_str();
        pchPath = options.pchFile.c_str();
    }
    // Must be set before the call, since the resolver compares against it while the library runs.
    PchHeaderWanted = pchHeaderName ? pchHeaderName : "";
    PchHeaderMet = false;
    int32_t result = Library().CompileCppFile(
        source.c_str(), target.c_str(), HostEncodeInstruction, HostParseAsmLine, HostAsmErrorText,
        HostPrintDiagnostic, pchHeaderName ? ResolveNotingPchHeader : HostResolveInclude,
        HostNumberValue, data.c_str(), code.c_str(), readOnly.c_str(), options.debugInfo ? 1u : 0u,
        pchHeaderName, pchPath);
    // Only a warning: the result stays that of the compile. Creating a header leaves the name null
    // and never gets here.
    if (pchHeaderName && !PchHeaderMet)
        std::fprintf(options.diagnostics ? options.diagnostics : stderr,
                     "%s: warning: no #include resolved to %s: compiled without the precompiled header\n",
                     source.c_str(), pchHeaderName);
    return result;
}
