// break, continue, goto and return. What a jump has to destroy, and where a
// goto lands, is settled by the goto checks once the whole body is read.
#include <utility>

#include "core/diagnostic_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/statements/statement_helpers.h"
#include "preprocessor/token_stream.h"

namespace {

// keyword ";" as a StmtJump to `label`.
ParseOutcome ParseLoopJump(const StatementContext& c, TokenKind keyword, uint32_t label) {
    // The label is known already, so the node is complete once ";" is read, and it joins the list
    // only then; a failed parse adds nothing.
    Token first, semicolon;
    ParseOutcome r = ReadLeadingToken(*c.error, keyword, first);
    if (r != ParseParsed) return r;
    if (!ExpectToken(*c.error, PunctSemicolon, ";", &semicolon, r)) return r;
    ExprNode jump = MakeStatementNode(StmtJump);
    jump.count.word = label;
    // The goto checks need to know where among the scope events the jump stands, so the count is
    // taken here, before later statements can add events.
    jump.value.u32 = ScopeEventCount(c);
    SetOwnPosition(jump, semicolon);
    c.statements->push_back(std::move(jump));
    return ParseParsed;
}

// The type a return converts to: the function's type without its function modifier.
TypeDesc ReturnTypeOf(SymbolRecord* scope) {
    // Climbs out of nested blocks to the first symbol that is not a block.
    SymbolRecord* function = scope;
    while (function->parent && function->kind == SymBlock) function = function->parent;
    TypeDesc type = function->type;
    // The function modifier comes first: function, pointer becomes pointer. Only the local copy is
    // changed, so the symbol keeps its full type.
    if (!type.modifiers.empty()) type.modifiers.erase(type.modifiers.begin());
    return type;
}

}  // namespace

// "break" ";"
ParseOutcome ParseBreakStatement(const StatementContext& c) {
    // Each loop parses its body with its own copy of the context, so this is the innermost loop's
    // label: with the counter at 7 on entry, continue gets 8 and break 9.
    return ParseLoopJump(c, KwBreak, c.breakLabel);
}

// "continue" ";"
ParseOutcome ParseContinueStatement(const StatementContext& c) {
    return ParseLoopJump(c, KwContinue, c.continueLabel);
}

// "goto" identifier ";"
ParseOutcome ParseGotoStatement(const StatementContext& c) {
    Token keyword, name;
    ParseOutcome r = ReadLeadingToken(*c.error, KwGoto, keyword);
    if (r != ParseParsed) return r;
    c.statements->push_back(MakeStatementNode(StmtJump));
    ExprNode& jump = c.statements->back();
    if (!ReadTokenInto(name)) return ParseEnd;
    if (name.kind != TokenIdentifier) {
        // The wrong token goes back so that whoever handles the error reads on from it.
        UnreadTokens(1, &name);
        return ReportAtToken(*c.error, kInvalidIdentifier, name, name.text.c_str());
    }
    // The label may be defined further down, so only its name is kept; CheckGotoTargets fills in
    // the number later.
    jump.text = name.text;
    // The position is the name's, not that of ";" as in the other jumps, because an unknown label
    // is reported at the name.
    SetOwnPosition(jump, name);
    jump.column = static_cast<uint32_t>(name.column);
    if (!ExpectToken(*c.error, PunctSemicolon, ";", nullptr, r)) return r;
    jump.value.u32 = ScopeEventCount(c);
    return ParseParsed;
}

// "return" [expression] ";"
ParseOutcome ParseReturnStatement(const StatementContext& c) {
    Token keyword, next;
    ParseOutcome r = ReadLeadingToken(*c.error, KwReturn, keyword);
    if (r != ParseParsed) return r;
    const TypeDesc type = ReturnTypeOf(c.scope);
    const bool returnsVoid = GetBasicTypeCode(type) == KindVoid;
    c.statements->push_back(MakeStatementNode(StmtReturn));
    ExprNode& node = c.statements->back();
    node.value.u32 = ScopeEventCount(c);
    node.count.word = c.returnLabel;
    // The value child exists even for a bare return, which gives it a position and no expression.
    node.children.emplace_back();
    ExprNode& value = node.children[ReturnValue];

    if (!ReadTokenInto(next)) return ParseEnd;
    if (next.kind == PunctSemicolon) {
        if (!returnsVoid) {
            // Recovery ends at this statement's own ";".
            UnreadTokens(1, &next);
            return ReportAtToken(*c.error, kMissingReturnValue, keyword, "return");
        }
        SetOwnPosition(value, next);
        SetOwnPosition(node, next);
        return ParseParsed;
    }
    UnreadTokens(1, &next);
    if (!ParseStatementExpression(c, value, r)) return r;
    // Tested after the expression is parsed, so an error inside the expression is reported first.
    if (returnsVoid) return ReportAtToken(*c.error, kUnexpectedReturnValue, keyword, "return");
    // The value is ranked like an argument for a parameter of the return type, and only an
    // impossible conversion is refused.
    if (RankArgumentConversion(type, value, 0, c.scope, c.resultSlotOffset) == RankImpossible)
        return ReportAtToken(*c.error, kReturnValueMismatch, keyword, "return");
    if (!ExpectToken(*c.error, PunctSemicolon, ";", &next, r)) return r;
    SetTreePosition(value, next);
    SetOwnPosition(node, next);
    return ParseParsed;
}
