// The host callbacks, switches and per-compile state of the current compile:
// set by the compile driver, read by every stage.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "api/vorel.h"
#include "core/error_record.h"
#include "core/expr_node.h"

struct SymbolRecord;

// Host callbacks of the current compile.
extern HostInstructionEncoderFn HostInstructionEncoder;
extern HostAsmParserFn HostAsmParser;
extern AsmErrorTextCallbackFn AsmErrorTextCallback;
extern DiagnosticCallbackFn DiagnosticCallback;
extern IncludeResolverFn IncludeResolver;
// Replaced by the debugger's expression service for its own calls.
extern NumberValueCallbackFn NumberValueCallback;

extern uint8_t DebugInfoSwitch;      // line records, reserved frame word, debug part
extern const char* PchHeaderName;    // include name ending the precompiled part, or null
extern const char* PchPath;          // precompiled-header file, or null
extern std::FILE* DataTempFile;
extern std::FILE* CodeTempFile;
extern std::FILE* ConstDataTempFile;
// Restores the compile state saved in an open precompiled-header file and puts
// the precompiled unit's file names into `fileNames` (handed over empty). Errors
// 265, 266, 267 go into `error` without a position; the caller closes the file.
// The stage that writes and reads precompiled headers defines it; the include
// handling reaches that stage through it.
using PrecompiledHeaderReaderFn = bool (*)(std::FILE* file, ErrorRecord& error,
                                           std::vector<std::string>& fileNames);
extern PrecompiledHeaderReaderFn PrecompiledHeaderReader;

// Local time taken before the first token is read (__DATE__, __TIME__).
extern std::tm CompileStartTime;

// Raised by the debugger's expression service while it parses, cleared by the
// compile driver: "~" after "." then starts no destructor name, and numbered
// member tokens select bases and data members by position.
extern uint8_t DebuggerExpressionMode;

// The counters and records of one compile. The compile driver resets them by
// value (`CurrentCompile = {}`) before and after the translation unit; the host
// callbacks, switches, temporary files and start time above stay outside it,
// because the driver stores them before that reset and they must live through it.
struct CompileState {
    uint32_t LabelCounter = 0;      // pre-incremented by each user
    uint32_t CodePosition = 0;      // size of the code temporary file
    uint32_t StaticGuardCount = 0;  // guard bits of function-local statics
    SymbolRecord* MainFunctionSymbol = nullptr;
    SymbolRecord* VariableBeingDeclared = nullptr;
    SymbolRecord* DefaultNewFunction = nullptr;
    SymbolRecord* DefaultDeleteFunction = nullptr;
    uint8_t PchIncludeAllowed = 0;  // set only while the unit reads its first token
    uint8_t PchLoaded = 0;
    // Namespace-level initialisations and destructions, in declaration order.
    std::vector<ExprNode> GlobalConstructorList;
    std::vector<ExprNode> GlobalDestructorList;
};

extern CompileState CurrentCompile;

// Clears the per-compile counters, records and statement lists.
inline void ResetCompileState() { CurrentCompile = {}; }
