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
uint8_t PchIncludeAllowed = 0;
uint8_t PchLoaded = 0;
std::FILE* DataTempFile = nullptr;
std::FILE* CodeTempFile = nullptr;
std::FILE* ConstDataTempFile = nullptr;
std::tm CompileStartTime{};

uint32_t LabelCounter = 0;
uint32_t CodePosition = 0;
uint32_t StaticGuardCount = 0;
SymbolRecord* MainFunctionSymbol = nullptr;
SymbolRecord* VariableBeingDeclared = nullptr;
SymbolRecord* DefaultNewFunction = nullptr;
SymbolRecord* DefaultDeleteFunction = nullptr;
uint8_t DebuggerExpressionMode = 0;
std::vector<ExprNode> GlobalConstructorList;
std::vector<ExprNode> GlobalDestructorList;

void ResetCompileState() {
    LabelCounter = 0;
    CodePosition = 0;
    StaticGuardCount = 0;
    MainFunctionSymbol = nullptr;
    VariableBeingDeclared = nullptr;
    DefaultNewFunction = nullptr;
    DefaultDeleteFunction = nullptr;
    PchIncludeAllowed = 0;
    PchLoaded = 0;
    GlobalConstructorList.clear();
    GlobalDestructorList.clear();
}
