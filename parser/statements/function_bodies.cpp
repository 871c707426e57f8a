// Function definitions: a body is parsed into the FunctionBodyRecord its
// function holds while it waits for code. The statement list of a finished
// body is: a constructor's construction of its parts, the body's own nodes,
// for each function-level object (the last first) a label and a destruction
// marker, the exit label, the destruction of the parameters, and a
// destructor's destruction of its parts.
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/statements/function_arguments.h"
#include "parser/expressions/primary_expressions.h"
#include "parser/statements/goto_checks.h"
#include "parser/statements/statement_helpers.h"
#include "parser/statements/statement_parsers.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

// One body being compiled.
struct BodyCompile {
    BodyCompile(SymbolRecord& function, FunctionBodyRecord& record) : f(function), body(record) {}
    SymbolRecord& f;
    FunctionBodyRecord& body;
    ArgumentFrame frame;
    ScopeEventList events;
    ConstructorInitialisers initialisers;
    ErrorRecord error;
    uint32_t returnLabel = 0;
    size_t bodyCount = 0;  // statements up to the body's "}"
};

void DropBody(SymbolRecord& f) { DeleteFunctionBodyRecord(f.pendingBody); }

// Reports `error` and drops the body: -1 when the host said stop, else the
// outcome of `recover` (0 when there is nothing to skip).
ParseOutcome DropAndReport(BodyCompile& b, const ErrorRecord& error, ParseOutcome (*recover)()) {
    DropBody(b.f);
    if (ReportDiagnostic(error)) return ParseStop;
    return recover ? recover() : ParseParsed;
}

// The rest of a body whose "{" was read, through its "}".
ParseOutcome SkipRestOfBody() {
    int32_t depth = 1;
    Token t;
    while (ReadTokenInto(t)) {
        if (t.kind == PunctOpenBrace) ++depth;
        else if (t.kind == PunctCloseBrace && --depth == 0) return ParseParsed;
    }
    return ParseEnd;
}

// The statement context of the body's own level.
StatementContext BodyContext(BodyCompile& b, ErrorRecord& error) {
    StatementContext c;
    c.scope = &b.f;
    c.error = &error;
    c.statements = &b.body.statements;
    c.events = &b.events;
    c.returnLabel = b.returnLabel;
    c.resultSlotOffset = b.frame.resultSlotOffset;
    return c;
}

// [":" initialiser-list] "{" — `next` is the token after the declarator; on
// success it is the "{". `done` is set when the outcome ends the definition.
ParseOutcome ReadBodyStart(BodyCompile& b, Token& next, bool& done) {
    done = true;
    if (!ReadTokenInto(next)) return ParseEnd;
    if (b.frame.constructor && next.kind == PunctColon) {
        ParseOutcome r = ParseConstructorInitialiserList(&b.f, b.frame.thisObject, b.error,
                                                         b.initialisers);
        if (r > 0 || r == ParseWrong) return DropAndReport(b, b.error, SkipToRecoveryPoint);
        if (r != ParseParsed) return r;
        if (!ReadTokenInto(next)) return ParseEnd;
    }
    if (next.kind != PunctOpenBrace) {
        SetErrorAtToken(b.error, kExpectedOtherToken, next);
        b.error.firstText = next.text;
        b.error.secondText = "{";
        UnreadTokens(1, &next);
        return DropAndReport(b, b.error, SkipToRecoveryPoint);
    }
    done = false;
    return ParseParsed;
}

// A constructor builds its virtual bases, bases and members before its body.
bool ConstructParts(BodyCompile& b, ParseOutcome& r) {
    if (!b.frame.constructor) return true;
    ConstructorInitialisers& lists = b.initialisers;
    if (InitialiseVariable(b.frame.thisObject, b.error, b.body.statements, &lists.virtualBaseInits,
                           &lists.baseInits, &lists.memberInits, &lists.namedBases,
                           &lists.namedMembers, &b.f, 1))
        return true;
    PlaceAtDefinition(b.error, b.f);
    r = DropAndReport(b, b.error, SkipRestOfBody);
    return false;
}

// { label | statement | declaration } "}" — `close` receives the "}".
ParseOutcome ParseBodyItems(BodyCompile& b, Token& close) {
    for (;;) {
        ErrorRecord best;
        ParseOutcome r = ParseBlockItem(BodyContext(b, best), best);
        if (r < 0) return r;
        if (r == 0) continue;
        if (!ReadTokenInto(close)) return ParseEnd;
        if (close.kind == PunctCloseBrace) return ParseParsed;
        if (ReportDiagnostic(best)) return ParseStop;
        UnreadTokens(1, &close);
        if (SkipToRecoveryPoint() != ParseParsed) return ParseEnd;
    }
}

// Reaching the closing brace of main returns 0, as a "return 0;" there would:
// only the paths that fall off the end run it. A body whose last statement
// is a return needs none. Other functions return what EAX holds.
void AppendMainImplicitReturn(BodyCompile& b, const Token& close) {
    if (&b.f != CurrentCompile.MainFunctionSymbol ||
        GetBasicTypeCode(b.frame.returnType) == KindVoid)
        return;
    std::vector<ExprNode>& statements = b.body.statements;
    if (!statements.empty() && statements.back().kind == StmtReturn) return;
    ErrorRecord unused;
    ExprNode node = MakeStatementNode(StmtReturn);
    node.value.u32 = ScopeEventCount(BodyContext(b, unused));
    node.count.word = b.returnLabel;
    node.children.push_back(MakeConstantNode(KindInt, 0));
    SetTreePosition(node, close);
    statements.push_back(std::move(node));
}

// Labels and destruction markers of the function-level objects, the last
// first, then the exit label. Keeps the return value on the stack when any of
// them destroys something.
void EndFunctionLevelLives(BodyCompile& b) {
    ErrorRecord unused;
    EndObjectLives(BodyContext(b, unused), 0);
    b.body.keepReturnValue = 0;
    for (const ScopeEvent& e : b.events)
        if (e.kind == EventObjectDefined && e.value.record && e.value.record->parent == &b.f &&
            !e.destruction.empty())
            b.body.keepReturnValue = 1;
    CreateLabelSymbol(b.body.statements, b.events, &b.f, nullptr, b.returnLabel, -1, -1);
}

// The parameters: SymVariable children that are objects already placed above EBP.
bool IsParameter(const SymbolRecord& child) {
    return child.kind == SymVariable && !(child.flags & FlagStatic) &&
           !IsFunctionType(child.type) && child.address >= 0;
}

// Destruction of the parameters after the exit label, then a destructor's parts.
bool DestroyAfterExit(BodyCompile& b, ParseOutcome& r) {
    std::vector<ExprNode>& statements = b.body.statements;
    size_t afterExit = statements.size();
    for (SymbolRecord& child : b.f.children) {
        if (!IsParameter(child)) continue;
        ExprNode object;
        object.kind = NodeExpression;
        object.valueClass = ValueNamed;
        object.lvalue = 1;
        object.type = child.type;
        object.value.symbol = &child;
        if (!BuildDestructorCall(object, b.error, statements, &b.f, 1, 0)) {
            PlaceAtDefinition(b.error, b.f);
            r = DropAndReport(b, b.error, nullptr);
            return false;
        }
    }
    if (b.frame.destructor && !BuildDestructorEpilogue(&b.f, b.error, b.body)) {
        PlaceAtDefinition(b.error, b.f);
        r = DropAndReport(b, b.error, nullptr);
        return false;
    }
    if (statements.size() > afterExit) b.body.keepReturnValue = 1;
    return true;
}

// No code is made for any body once the compile has errors, nor for a body
// of a speculative template instance that had some.
bool CompileHasErrors() {
    const std::vector<int32_t>& speculations = DiagnosticReports.SpeculationErrorStack;
    return DiagnosticReports.ErrorCount != 0 || (!speculations.empty() && speculations.back() != 0);
}

// The goto checks and the check of the return type: false when the body is
// done with (`r` its outcome), dropped when they found errors.
bool CheckBody(BodyCompile& b, ParseOutcome& r) {
    std::vector<ExprNode>& statements = b.body.statements;
    r = ParseParsed;
    if (!CheckGotoTargets(statements, b.events)) return (r = ParseStop), false;
    if (DiagnosticReports.ErrorCount != 0) return DropBody(b.f), false;
    SymbolRecord* undefined = nullptr;
    if (IsClassObjectType(b.frame.returnType, &undefined)) {
        ErrorRecord error;
        error.code = kUndefinedClass;
        error.secondText = undefined ? undefined->name : std::string();
        PlaceAtDefinition(error, b.f);
        r = DropAndReport(b, error, nullptr);
        return false;
    }
    bool returnMayUseChain = b.body.keepReturnValue || GetClassOfType(b.frame.returnType) ||
                             GetBasicTypeCode(b.frame.returnType) == KindVoid;
    if (!CheckGotoSkipsInitialisation(statements, b.events, returnMayUseChain))
        return (r = ParseStop), false;
    if (DiagnosticReports.ErrorCount != 0) return DropBody(b.f), false;
    return true;
}

// The words the code generator needs besides the statements.
void FillFrameWords(BodyCompile& b) {
    FunctionBodyRecord& body = b.body;
    SymbolRecord* parent = b.f.parent;
    bool member = parent && parent->kind == SymClass;
    uint32_t convention = b.f.type.modifiers.empty() ? 0 : b.f.type.modifiers[0].argument.word;
    body.frameSize = static_cast<uint32_t>(AssignLocalVariableOffsets(&b.f, DebugInfoSwitch ? 4 : 0));
    body.poppedBytes = (convention & CallStdcall)
                           ? static_cast<int32_t>(b.frame.argumentEnd - 8)
                           : -1;
    body.epilogueKind = b.frame.destructor ? EpilogueDestructor : EpilogueReturn;
    body.classSize = member ? static_cast<uint32_t>(parent->address) : 0;
    body.hasThis = member && !(b.f.flags & FlagStatic);
}

// The body after its "{": items, lives, exit, checks and frame. `done` with
// the outcome when the definition ends before it is complete.
ParseOutcome BuildBody(BodyCompile& b, const Token& open, bool& done) {
    done = true;
    ParseOutcome r = ParseParsed;
    b.body.positions[BodyStartFile] = static_cast<uint32_t>(open.file);
    b.body.positions[BodyStartLine] = static_cast<uint32_t>(open.line);
    if (!ConstructParts(b, r)) return r;
    for (ExprNode& node : b.body.statements)
        SetNodePosition(node, static_cast<uint32_t>(open.file), static_cast<uint32_t>(open.line));
    b.returnLabel = ++CurrentCompile.LabelCounter;
    Token close;
    if ((r = ParseBodyItems(b, close)) != ParseParsed) return r;
    AppendMainImplicitReturn(b, close);
    b.body.positions[BodyEndFile] = static_cast<uint32_t>(close.file);
    b.body.positions[BodyEndLine] = static_cast<uint32_t>(close.line);
    b.f.usingDirectives.clear();
    b.f.recordList.clear();
    b.bodyCount = b.body.statements.size();
    EndFunctionLevelLives(b);
    if (!DestroyAfterExit(b, r)) return r;
    if (CompileHasErrors()) return DropBody(b.f), ParseParsed;
    for (size_t i = b.bodyCount; i < b.body.statements.size(); ++i)
        SetNodePosition(b.body.statements[i], static_cast<uint32_t>(close.file),
                        static_cast<uint32_t>(close.line));
    if (!CheckBody(b, r)) return r;
    FillFrameWords(b);
    done = false;
    return ParseParsed;
}

}  // namespace

// [":" initialiser-list] "{" { label | statement | declaration } "}"
ParseOutcome CompileFunctionBody(SymbolRecord* function) {
    if (NestingGuard()) return ParseEnd;
    if (!function) return ParseEnd;
    SymbolRecord& f = *function;
    NewFunctionBodyRecord(f.pendingBody);
    BodyCompile b(f, *f.pendingBody);
    ParseOutcome r = EnterParameters(f, b.frame);
    if (r != ParseParsed) return r;
    Token open;
    bool done = false;
    r = ReadBodyStart(b, open, done);
    if (done) return r;
    r = BuildBody(b, open, done);
    if (done) return r;
    if ((f.flags & FlagInline) && !(f.flags & FlagReached)) {
        f.address = -1;
        return ParseParsed;
    }
    r = CompileFunctionOnDemand(&f);
    return r < 0 ? r : ParseParsed;
}
