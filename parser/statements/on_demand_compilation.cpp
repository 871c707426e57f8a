// On-demand compilation: code is made only for the functions something
// reaches. Reaching a function parses its saved body tokens when they are
// still saved, generates and assembles its pending body at the current code
// position, then reaches every function the body refers to.
//
// The order of the code is depth first: each function before the functions it
// reaches, the callees of one function in the order they are first referred
// to, a callee's own callees before the next callee. The functions still to
// be reached are kept on a work list rather than on the machine stack, so a
// chain of any length of functions each calling the next is reached in the
// same order without exhausting the stack.
#include <unordered_set>

#include "codegen/codegen_services.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_source.h"

namespace {

// Parses a body whose tokens were saved, emptying them first so that the
// replay is never started twice. Negative outcomes are the body's.
ParseOutcome ParseSavedBody(SymbolRecord& f) {
    std::vector<Token> tokens = std::move(f.savedTokens);
    f.savedTokens.clear();
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    ParseOutcome r = CompileFunctionBody(&f);
    EndTokenReplay(saved);
    return r;
}

// Assembles a generated list, unless its generation failed (`generated`
// false), which fails the same way: the function keeps no code position, no
// relocation or line record of its partial code is left and 191 is reported.
bool AssembleFunction(SymbolRecord& f, InstrList& code, bool generated) {
    size_t relocations = RelocationRecords.size(), lines = LineRecords.size();
    f.address = static_cast<int32_t>(CurrentCompile.CodePosition);
    bool assembled = generated && AssembleInstructionList(code);
    ClearInstrList(code);
    if (assembled) {
        CodeSize(f) = CurrentCompile.CodePosition - static_cast<uint32_t>(f.address);
        return true;
    }
    RelocationRecords.resize(relocations);
    LineRecords.resize(lines);
    f.address = -1;
    ErrorRecord error;
    error.code = kTempFileWrite;
    error.file = -1;
    error.line = static_cast<uint32_t>(-1);
    error.column = static_cast<uint32_t>(-1);
    ReportDiagnostic(error);
    return false;
}

// Generates and assembles the pending body of `f`, collecting its callees.
bool GenerateAndAssemble(SymbolRecord& f, std::vector<SymbolRecord*>& callees) {
    FunctionBodyRecord& body = *f.pendingBody;
    TypeDesc returnType = f.type;
    if (!returnType.modifiers.empty()) returnType.modifiers.erase(returnType.modifiers.begin());
    InstrList code;
    bool generated = GenerateFunctionBody(
        body.statements, code, body.frameSize, body.poppedBytes, body.hasThis,
        body.keepReturnValue, returnType, body.epilogueKind, body.classSize,
        body.positions[BodyStartFile], body.positions[BodyStartLine],
        body.positions[BodyEndFile], body.positions[BodyEndLine]);
    CollectCalledFunctions(body.statements, callees);
    DeleteFunctionBodyRecord(f.pendingBody);
    return AssembleFunction(f, code, generated);
}

// Reaches one function: 0 (its callees in `callees`), or a negative outcome.
int32_t ReachOne(SymbolRecord& f, std::vector<SymbolRecord*>& callees) {
    if (f.kind == SymVariable && !f.savedTokens.empty()) {
        ParseOutcome r = ParseSavedBody(f);
        if (r < 0) return r;
    }
    f.flags |= FlagReached;
    if (!f.pendingBody) return 0;
    // Bodies made before the first error (or by the class parser) get no code
    // after it: the compile keeps no half-made code.
    if (DiagnosticReports.ErrorCount != 0) {
        DeleteFunctionBodyRecord(f.pendingBody);
        return 0;
    }
    return GenerateAndAssemble(f, callees) ? 0 : ParseEnd;
}

}  // namespace

void CollectCalledFunctions(const std::vector<ExprNode>& nodes,
                            std::vector<SymbolRecord*>& callees) {
    std::unordered_set<SymbolRecord*> seen(callees.begin(), callees.end());
    // Depth first in tree order, without recursion: trees may be very deep.
    std::vector<const ExprNode*> pending;
    for (size_t i = nodes.size(); i-- > 0;) pending.push_back(&nodes[i]);
    while (!pending.empty()) {
        const ExprNode& n = *pending.back();
        pending.pop_back();
        bool refers = n.valueClass == ValueNamed || n.valueClass == ValueNew ||
                      n.valueClass == ValueDelete;
        if (n.kind == NodeExpression && refers && n.value.symbol &&
            seen.insert(n.value.symbol).second)
            callees.push_back(n.value.symbol);
        for (size_t i = n.children.size(); i-- > 0;) pending.push_back(&n.children[i]);
    }
}

int32_t CompileFunctionOnDemand(SymbolRecord* function) {
    if (!function) return 0;
    // The top of the list is reached next; a function's callees go on in
    // reverse so that its first callee comes first.
    std::vector<SymbolRecord*> work{function};
    std::vector<SymbolRecord*> callees;
    while (!work.empty()) {
        SymbolRecord* f = work.back();
        work.pop_back();
        callees.clear();
        int32_t r = ReachOne(*f, callees);
        if (r != 0) return r;
        work.insert(work.end(), callees.rbegin(), callees.rend());
    }
    return 0;
}
