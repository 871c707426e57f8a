// Default arguments compiled on first use from their saved tokens, and the
// resolvers that find a class's constructors or its "=" member for arguments.
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/error_record.h"
#include "core/name_lookup.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/expressions/primary_expressions.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"

namespace {

// A default counts in either state, compiled node or saved tokens. While CompileDefaultArgument is
// parsing one, the parameter has neither, so this returns false.
bool HasDefault(const ParamDesc& p) {
    return p.defaultArgument.kind != NodeEmpty || !p.defaultTokens.empty();
}

}  // namespace

// Whatever the outcome, defaultArgument is filled and defaultTokens is empty afterwards, so a bad
// default is diagnosed once and later calls take the stored node.
bool CompileDefaultArgument(ParamDesc& parameter) {
    // The tokens leave the parameter before parsing, so a constructor lookup made by the default
    // itself cannot start compiling it again.
    std::vector<Token> tokens = std::move(parameter.defaultTokens);
    parameter.defaultTokens.clear();
    // Diagnostics of the default are placed where the call is being read.
    SourcePosition callerPosition = CurrentTokenPosition;
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    ErrorRecord error;
    std::vector<Token> consumed;
    ExprNode compiled;
    ParseOutcome r = ParseAssignmentExpression(parameter.defaultScope, error, compiled, consumed);
    EndTokenReplay(saved);
    CurrentTokenPosition = callerPosition;
    if (r != 0) {
        // An int constant stands for the failed default: it is not compiled again.
        parameter.defaultArgument = MakeConstantNode(KindInt, 0);
        // A wrong expression's error is stored, not yet reported.
        if (r > 0 || r == ParseWrong) ReportDiagnostic(error);
        return false;
    }
    // The default keeps its converted form: calls append copies of it.
    parameter.defaultArgument = std::move(compiled);
    // Ranking also converts the node in place, so it must run on the stored argument and not on a
    // copy.
    if (RankArgumentConversion(parameter.type, parameter.defaultArgument, 0, parameter.defaultScope, 0) !=
        RankImpossible)
        return true;
    ErrorRecord mismatch;
    SetErrorAtPosition(mismatch, kDefaultArgumentTypeMismatch, CurrentTokenPosition);
    mismatch.number = parameter.position;
    ReportDiagnostic(mismatch);
    return false;
}

// Returns the head of a chain of same-named members; callers reach the other constructors from it.
SymbolRecord* FirstConstructorOf(SymbolRecord* cls) {
    if (!cls) return nullptr;
    std::string name = GetTemplateBaseName(cls->name);
    return LookupOwnName(name.c_str(), cls);
}

// Finds a constructor callable with no arguments and appends its defaults to `arguments`. A null
// result with found = 0 means the class has no constructor; with found = 1, none fits or a default
// failed to compile. An empty parameter list fits at once.
SymbolRecord* ResolveNameForCall(SymbolRecord* cls, std::vector<ExprNode>& arguments,
                                 uint8_t& found) {
    arguments.clear();
    found = 0;
    SymbolRecord* c = FirstConstructorOf(cls);
    if (!c) return nullptr;
    found = 1;
    for (; c; c = FindMemberNodeByName(*c)) {
        std::vector<ParamDesc>* parameters = c->kind == SymVariable ? ParametersOf(*c) : nullptr;
        if (!parameters) continue;
        bool allDefaulted = true;
        // All parameters are checked before any is compiled, so a constructor that is passed over
        // reports nothing about its defaults.
        for (const ParamDesc& p : *parameters) allDefaulted = allDefaulted && HasDefault(p);
        if (!allDefaulted) continue;
        for (ParamDesc& p : *parameters) {
            if (p.defaultArgument.kind == NodeEmpty && !CompileDefaultArgument(p)) {
                // Drops the defaults already appended, so a failure leaves no partial list.
                arguments.clear();
                return nullptr;
            }
            arguments.push_back(p.defaultArgument);
        }
        return c;
    }
    return nullptr;
}

int32_t LookupAndResolveCall(SymbolRecord* cls, std::vector<ExprNode>& arguments,
                             SymbolRecord** constructor, SymbolRecord* scope) {
    if (constructor) *constructor = nullptr;
    SymbolRecord* first = FirstConstructorOf(cls);
    // -1 tells the caller that there was nothing to resolve, as opposed to a failed resolution.
    if (!first) return -1;
    return ResolveOverload(first, PlainObject, arguments, AllArguments, constructor,
                           ExplicitAllowed, scope, ByOwnName);
}

int32_t LookupOperatorAndResolve(SymbolRecord* cls, ExprNode& argument, SymbolRecord** function,
                                 SymbolRecord* scope) {
    if (function) *function = nullptr;
    SymbolRecord* first = cls ? LookupOwnName("=", cls) : nullptr;
    if (!first) return -1;
    // Resolution works on a copy; the caller's argument takes the converted form only when a
    // function was chosen.
    std::vector<ExprNode> arguments{argument};
    int32_t r = ResolveOverload(first, PlainObject, arguments, AllArguments, function,
                                ExplicitAllowed, scope, ByTemplateName);
    if (r == OverloadChosen) argument = std::move(arguments[0]);
    return r;
}
