// The translation-unit loop: the precompiled-header peek, the built-in
// allocation functions, then one namespace-level declaration after another
// until the input ends.
#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "output/compile_driver.h"
#include "output/compile_settings.h"
#include "output/end_of_unit.h"
#include "output/precompiled_header.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

constexpr uint32_t kFileMustNotEndHere = 193;

ParseOutcome ParseUnitDeclaration(SymbolRecord* scope, ErrorRecord& error) {
    return ParseDeclaration(scope, error, &CurrentCompile.GlobalConstructorList, nullptr, nullptr,
                            nullptr, 0);
}

// The namespace-level alternatives, in the order they are offered each declaration.
using UnitAlternative = ParseOutcome (*)(SymbolRecord*, ErrorRecord&);
const UnitAlternative UnitAlternatives[] = {
    ParseNamespaceDefinition,     ParseExternCBlock,   ParseClassDefinitionStatement,
    ParseTemplateDeclaration,     ParseClassDeclaration, ParseEnumDefinitionStatement,
    ParseEnumDeclaration,         ParseTypedef,        ParseUsing,
    ParseTypenameDeclaration,     ParseUnitDeclaration,
};

// How the unit goes on after one declaration.
enum class UnitStep { Next, EndOfInput, Ended, Stopped };

// Diagnostic 193 at the last token delivered; the unit ends.
UnitStep ReportCutOff() {
    ErrorRecord error;
    SetErrorAtPosition(error, kFileMustNotEndHere, CurrentTokenPosition);
    ReportDiagnostic(error);
    return UnitStep::Ended;
}

UnitStep StepOfOutcome(ParseOutcome outcome) {
    if (outcome == ParseStop) return UnitStep::Stopped;
    if (outcome == ParseEnd) return ReportCutOff();
    return UnitStep::EndOfInput;
}

// One parameter of a built-in function type.
ParamDesc UnnamedParameter(TypeDesc type) {
    ParamDesc p;
    p.type = std::move(type);
    p.position = 1;
    return p;
}

// A never-defined _cdecl function of the global space taking `parameter`.
SymbolRecord* DeclareBuiltInFunction(const char* name, TypeDesc parameter, bool returnsPointer) {
    SymbolRecord& r = AppendChildRecord(GlobalSpace, SymVariable, name);
    r.access = GlobalSpace.defaultAccess;
    r.defaultAccess = AccessPublic;
    r.definitionFile = 0;
    r.definitionLine = 0;
    r.state = StateDeclared;
    r.flags = 0;
    r.address = -1;
    r.type = MakeFundamentalType(KindVoid);
    TypeModifier function(ModFunction, CallCdecl);
    function.parameters.push_back(UnnamedParameter(std::move(parameter)));
    r.type.modifiers.push_back(std::move(function));
    if (returnsPointer) r.type.modifiers.emplace_back(ModPointer);
    EnterChildName(GlobalSpace, r);
    return &r;
}

void DeclareBuiltInAllocationFunctions() {
    CurrentCompile.DefaultNewFunction =
        DeclareBuiltInFunction("`默認new函數", MakeFundamentalType(KindUnsignedInt), true);
    TypeDesc pointer = MakeFundamentalType(KindVoid);
    pointer.modifiers.emplace_back(ModPointer);
    CurrentCompile.DefaultDeleteFunction =
        DeclareBuiltInFunction("`默認delete函數", std::move(pointer), false);
}

// Lets the #include of the configured precompiled header load while the
// first token is read. False when the input has no token at all.
bool PeekForPrecompiledHeader() {
    CurrentCompile.PchIncludeAllowed = 1;
    Token first;
    bool any = ReadTokenInto(first);
    if (any) UnreadTokens(1, &first);
    CurrentCompile.PchIncludeAllowed = 0;
    return any;
}

// No alternative took the declaration: skip to the recovery point and report
// the error of the alternative that got furthest.
UnitStep RecoverFrom(const ErrorRecord& best) {
    Token next;
    if (!ReadTokenInto(next)) return ReportCutOff();
    // A closing brace without an open block is dropped.
    if (next.kind != PunctCloseBrace) {
        UnreadTokens(1, &next);
        ParseOutcome skipped = SkipToRecoveryPoint();
        if (skipped != ParseParsed) return StepOfOutcome(skipped);
    }
    return ReportDiagnostic(best) ? UnitStep::Ended : UnitStep::Next;
}

UnitStep CompileOneDeclaration() {
    Token first;
    if (!ReadTokenInto(first)) return UnitStep::EndOfInput;
    UnreadTokens(1, &first);
    ErrorRecord current, best;
    ParseOutcome furthest = 0;
    for (UnitAlternative alternative : UnitAlternatives) {
        ParseOutcome outcome = alternative(&GlobalSpace, current);
        if (outcome == ParseParsed) return UnitStep::Next;
        if (outcome < 0) return StepOfOutcome(outcome);
        KeepFurthestError(outcome, current, furthest, best);
    }
    return RecoverFrom(best);
}

// The end of the input: the precompiled header in create mode, else the code.
bool FinishUnit() {
    if (PchCreateMode) {
        ErrorRecord error;
        WritePrecompiledHeader(error);
        return true;
    }
    return RunEndOfUnitSteps();
}

}  // namespace

bool CompileTranslationUnit() {
    CurrentCompile.PchLoaded = 0;
    if (PchHeaderName && !PeekForPrecompiledHeader()) return FinishUnit();
    if (!CurrentCompile.PchLoaded) DeclareBuiltInAllocationFunctions();
    for (;;) {
        switch (CompileOneDeclaration()) {
        case UnitStep::Next: continue;
        case UnitStep::EndOfInput: return FinishUnit();
        case UnitStep::Ended: return true;
        case UnitStep::Stopped: return false;
        }
    }
}
