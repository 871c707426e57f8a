// The compile driver: one compile from the host's arguments to the target
// file, with every table emptied before and after.
#include "output/compile_driver.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "codegen/assembler.h"
#include "codegen/codegen_state.h"
#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/temp_file_io.h"
#include "output/compile_settings.h"
#include "output/file_identity.h"
#include "parser/declarations/declaration_tables.h"
#include "parser/expressions/operator_reader.h"
#include "preprocessor/macros.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr uint32_t kSourceNotOpened = 228;
constexpr uint32_t kTargetNotOpened = 229;
constexpr uint32_t kTemporaryNotOpened = 230;
constexpr uint32_t kTargetNotWritten = 194;

// The buffers of the writable-data, code and read-only-data temporary files,
// from their opening until the clean-up releases them.
TempFileBuffer TempFileBuffers[3];

// The paths of one compile.
struct CompilePaths {
    const char* source;
    const char* target;
    const char* temporaries[3];  // writable data, code, read-only data
    const char* pchInput;        // the precompiled header read in use mode, or null
};

// Removes the file at `path`, never a directory of that name (which
// std::remove would take when it is empty).
void RemoveFileOnly(const char* path) {
#ifdef _WIN32
    DeleteFileA(path);
#else
    unlink(path);
#endif
}

// A driver diagnostic: its code and at most a first text, no position.
void ReportDriverError(uint32_t code, const char* text) {
    ErrorRecord error;
    SetErrorAt(error, code, -1, 0, 0);
    if (text) error.firstText = text;
    ReportDiagnostic(error);
}

void StoreSettings(HostInstructionEncoderFn encoder, HostAsmParserFn asmParser,
                   AsmErrorTextCallbackFn asmErrorText, DiagnosticCallbackFn diagnostic,
                   IncludeResolverFn includeResolver, NumberValueCallbackFn numberValue,
                   uint32_t debugInfo, const char* pchHeaderName, const char* pchPath) {
    DiagnosticCallback = diagnostic;
    HostInstructionEncoder = encoder;
    HostAsmParser = asmParser;
    AsmErrorTextCallback = asmErrorText;
    IncludeResolver = includeResolver;
    DebuggerExpressionMode = 0;
    ResetDiagnostics();
    NumberValueCallback = numberValue;
    DebugInfoSwitch = static_cast<uint8_t>(debugInfo & 0xFF);
    PchCreateMode = 0;
    PchHeaderName = pchHeaderName;
    if (pchHeaderName) {
        PchPath = pchPath;
    } else {
        PchPath = nullptr;
        PchCreateMode = pchPath ? 1 : 0;
    }
    TargetFile = DataTempFile = CodeTempFile = ConstDataTempFile = nullptr;
}

// The first path written to that names the same file as a path before it
// (source and precompiled-header input first, then target and temporaries):
// 229 for the target, 230 for a temporary file, 0 when all are distinct.
uint32_t RefusePathCollision(const CompilePaths& paths) {
    std::vector<FileIdentity> earlier = {IdentifyFile(paths.source)};
    if (paths.pchInput) earlier.push_back(IdentifyFile(paths.pchInput));
    const char* written[] = {paths.target, paths.temporaries[0], paths.temporaries[1],
                             paths.temporaries[2]};
    for (size_t i = 0; i < 4; ++i) {
        FileIdentity id = IdentifyFile(written[i]);
        for (const FileIdentity& e : earlier) {
            if (!SameFile(id, e)) continue;
            uint32_t code = i == 0 ? kTargetNotOpened : kTemporaryNotOpened;
            ReportDriverError(code, i == 0 ? paths.target : nullptr);
            return code;
        }
        earlier.push_back(id);
    }
    return 0;
}

// Opens the target and the temporary files for reading and writing,
// truncated; false after reporting the first that fails.
bool OpenOutputFiles(const CompilePaths& paths) {
    TargetFileName = paths.target ? paths.target : "";
    TargetFile = paths.target ? std::fopen(paths.target, "wb+") : nullptr;
    if (!TargetFile) {
        ReportDriverError(kTargetNotOpened, paths.target);
        return false;
    }
    std::FILE** files[] = {&DataTempFile, &CodeTempFile, &ConstDataTempFile};
    for (size_t i = 0; i < 3; ++i) {
        *files[i] = paths.temporaries[i] ? std::fopen(paths.temporaries[i], "wb+") : nullptr;
        if (!*files[i]) {
            ReportDriverError(kTemporaryNotOpened, nullptr);
            return false;
        }
        AdoptTempFile(*files[i], TempFileBuffers[i]);
    }
    return true;
}

// Closes every file; removes the temporaries and, after any diagnostic, the
// target, unless `removeNothing` (paths refused before anything was opened).
void CleanUp(const CompilePaths& paths, bool removeNothing) {
    ResetPreprocessor();
    ReleaseTempFile(CodeTempFile);
    ReleaseTempFile(DataTempFile);
    ReleaseTempFile(ConstDataTempFile);
    if (TargetFile) {
        bool closed = std::fclose(TargetFile) == 0;
        TargetFile = nullptr;
        if (!closed) ReportDriverError(kTargetNotWritten, paths.target);
    }
    if (removeNothing) return;
    for (const char* temporary : paths.temporaries)
        if (temporary) RemoveFileOnly(temporary);
    if (DiagnosticReports.ErrorCount != 0 && paths.target) RemoveFileOnly(paths.target);
}

void TakeCompileStartTime() {
    std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) CompileStartTime = *local;
}

}  // namespace

void ResetCompileTables() {
    ResetCodegenTables();
    ResetFunctionCodegenState();
    ResetCoreTables();  // the symbol tree (the debugger's function table with it)
    GlobalSpace.defaultAccess = AccessPublic;
    ResetDeclarationTables();
    ResetCompileState();
    ResetMacroTable();
    ResetOperatorReader();
    // Every compile numbers its internal names from the start, so that two
    // compiles of one source write the same file.
    AnonymousNameCounter = 0;
    CurrentTokenPosition = SourcePosition();
}

int32_t RunCompileDriver(const char* sourcePath, const char* targetPath,
                         HostInstructionEncoderFn encoder, HostAsmParserFn asmParser,
                         AsmErrorTextCallbackFn asmErrorText, DiagnosticCallbackFn diagnostic,
                         IncludeResolverFn includeResolver, NumberValueCallbackFn numberValue,
                         const char* dataTempPath, const char* codeTempPath,
                         const char* constDataTempPath, uint32_t debugInfo,
                         const char* pchHeaderName, const char* pchPath) {
    StoreSettings(encoder, asmParser, asmErrorText, diagnostic, includeResolver, numberValue,
                  debugInfo, pchHeaderName, pchPath);
    CompilePaths paths{sourcePath, targetPath, {dataTempPath, codeTempPath, constDataTempPath},
                       pchHeaderName ? pchPath : nullptr};
    bool stopped = false;
    if (!sourcePath || !OpenMainSourceFile(sourcePath)) {
        ReportDriverError(kSourceNotOpened, sourcePath);
    } else if (RefusePathCollision(paths) != 0) {
        CleanUp(paths, true);
        return DiagnosticReports.ErrorCount;
    } else if (OpenOutputFiles(paths)) {
        char guard = 0;
        NestingGuardBase = reinterpret_cast<uintptr_t>(&guard);
        TakeCompileStartTime();
        ResetCompileTables();
        stopped = !CompileTranslationUnit();
        ResetCompileTables();
        NestingGuardBase = 0;
    }
    CleanUp(paths, false);
    return stopped ? -1 : DiagnosticReports.ErrorCount;
}
