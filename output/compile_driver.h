// The compile driver and the translation-unit loop.
#pragma once
#include <cstdint>

#include "api/vorel.h"

// The worker of CompileCppFile: takes the host's callbacks and switches, opens the
// files, resets every table, runs the unit, cleans up. -1 when the unit was
// stopped, else the number of reported diagnostics.
int32_t RunCompileDriver(const char* sourcePath, const char* targetPath,
                         HostInstructionEncoderFn encoder, HostAsmParserFn asmParser,
                         AsmErrorTextCallbackFn asmErrorText, DiagnosticCallbackFn diagnostic,
                         IncludeResolverFn includeResolver, NumberValueCallbackFn numberValue,
                         const char* dataTempPath, const char* codeTempPath,
                         const char* constDataTempPath, uint32_t debugInfo,
                         const char* pchHeaderName, const char* pchPath);
// Compiles the whole unit: declarations until the input ends, then the entry
// functions, on-demand compilation and the target file (or, in create mode,
// the precompiled header). False when the host asked to stop; true when the
// unit ended, with or without errors.
bool CompileTranslationUnit();

// Empties every table a compile fills and zeroes its counters; the error
// count and the reporter's switches are the driver's own to clear.
void ResetCompileTables();
