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
// functions, on-demand compilation and the target file. The ParseOutcome of the
// unit (-1 stopped).
int32_t CompileTranslationUnit();
