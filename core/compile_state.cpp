/*
 * Gives the host callbacks, switches, temporary files and per-compile record their storage. Each
 * pointer here starts null and each switch off, so nothing counts as set until the compile driver
 * stores it.
 */
#include "core/compile_state.h"

#include "core/param_desc.h"

HostInstructionEncoderFn HostInstructionEncoder = nullptr;
HostAsmParserFn HostAsmParser = nullptr;
AsmErrorTextCallbackFn AsmErrorTextCallback = nullptr;
DiagnosticCallbackFn DiagnosticCallback = nullptr;
IncludeResolverFn IncludeResolver = nullptr;
NumberValueCallbackFn NumberValueCallback = nullptr;

uint8_t DebugInfoSwitch = 0;
const char* PchHeaderName = nullptr;
const char* PchPath = nullptr;
std::FILE* DataTempFile = nullptr;
std::FILE* CodeTempFile = nullptr;
std::FILE* ConstDataTempFile = nullptr;
std::tm CompileStartTime{};

uint8_t DebuggerExpressionMode = 0;

CompileState CurrentCompile;
