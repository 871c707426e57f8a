// Template argument lists: "<" argument {"," argument} ">", each argument a
// type-id or, when it is none, a constant expression in which ">" is no operator.
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/stage_seam.h"
#include "core/template_list_memory.h"
#include "core/templates.h"

namespace {

// What follows a read argument.
enum class ArgumentEnd { Last, Next, Other, End };

// Reads the token after an argument: ">" the last, "," another follows;
// any other token is error 5 at it (expected ">") and stays consumed.
ArgumentEnd ReadArgumentEnd(ErrorRecord& error, std::vector<Token>& consumed) {
    Token* t = NextParserToken(consumed);
    if (!t) return ArgumentEnd::End;
    if (t->kind == PunctGreater) return ArgumentEnd::Last;
    if (t->kind == PunctComma) return ArgumentEnd::Next;
    SetErrorAtToken(error, kExpectedOtherToken, *t);
    error.secondText = ">";
    return ArgumentEnd::Other;
}

// argument-value: constant-expression (no ",", no ">") into `node`, after a
// type-id that read `typeCount` tokens before failing (0 when it was withdrawn).
ParseOutcome ReadValueArgument(SymbolRecord* scope, ErrorRecord& error, ExprNode& node,
                               std::vector<Token>& consumed, ParseOutcome typeCount) {
    ErrorRecord scratch;
    ParseOutcome r = ParseExpression(scope, scratch, node, 0, 0, 0, consumed, 0, nullptr);
    if (r < 0 || (r > 0 && r > typeCount)) error = scratch;
    return r > 0 ? ParseWrong : r;
}

// One argument into `node` (NodeTypeArgument while it is a type); 0 with `end` set.
ParseOutcome ReadTemplateArgument(SymbolRecord* scope, ErrorRecord& error, ExprNode& node,
                                  std::vector<Token>& consumed, ArgumentEnd& end) {
    node.kind = NodeTypeArgument;
    size_t mark = consumed.size();
    ParseOutcome r = ReadTypeId(scope, error, node.type, consumed, 1, 1, nullptr);
    if (r < 0) return r;
    ParseOutcome typeCount = r;
    if (r == ParseParsed) {
        end = ReadArgumentEnd(error, consumed);
        if (end == ArgumentEnd::End) return ParseEnd;
        if (end != ArgumentEnd::Other) return ParseParsed;
        // A type followed by anything else is read again as an expression.
        GiveBackTokensSince(consumed, mark);
        typeCount = 0;
    }
    node = ExprNode();
    r = ReadValueArgument(scope, error, node, consumed, typeCount);
    if (r != ParseParsed) return r;
    end = ReadArgumentEnd(error, consumed);
    if (end == ArgumentEnd::End) return ParseEnd;
    return end == ArgumentEnd::Other ? ParseWrong : ParseParsed;
}

// template-argument-list: "<" argument {"," argument} ">"
ParseOutcome ReadTemplateArgumentList(ListReading& l) {
    Token* t = NextParserToken(l.consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctLess) {
        SetErrorAtToken(l.error, kUnexpectedToken, *t);
        return GiveBackTokensSince(l.consumed, l.mark);
    }
    l.arguments.clear();
    for (;;) {
        l.arguments.emplace_back();
        ArgumentEnd end = ArgumentEnd::Other;
        ParseOutcome r = ReadTemplateArgument(l.scope, l.error, l.arguments.back(), l.consumed, end);
        if (r != ParseParsed) return r;
        if (end == ArgumentEnd::Last) return ParseParsed;
    }
}

}  // namespace

// The list read once per place while the outermost list is read (see
// template_list_memory.h): later readings of the same tokens take the result.
ParseOutcome ParseTemplateArgumentList(SymbolRecord* scope, ErrorRecord& error,
                                       std::vector<Token>& consumed,
                                       std::vector<ExprNode>& arguments) {
    TemplateListMemory memory(scope);
    ListReading l{scope, error, consumed, arguments, consumed.size()};
    ParseOutcome r = ParseParsed;
    if (TakeRememberedList(l, r)) return r;
    ErrorRecord before = error;
    uint32_t reportsBefore = DiagnosticReports.ReportsMade;
    r = ReadTemplateArgumentList(l);
    RememberList(l, before, reportsBefore, r);
    return r;
}
