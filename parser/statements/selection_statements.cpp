// if and switch statements with the case and default labels of a switch's block.
#include <utility>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/type_queries.h"
#include "parser/statements/statement_helpers.h"
#include "preprocessor/token_stream.h"

namespace {

// A selector of a floating type is refused although it would convert.
bool IsFloating(const TypeDesc& type) {
    uint32_t basic = GetBasicTypeCode(type);
    return basic == KindFloat || basic == KindDouble;
}

// A selector ")" after its "(": into `node`, converted to int (refused with
// 160 at the "(" when it cannot be), positioned at the ")". True when parsed,
// else false with `r` the outcome to return.
bool ParseSelector(const StatementContext& c, ExprNode& node, const Token& open,
                   ParseOutcome& r) {
    if (!ParseStatementExpression(c, node, r)) return false;
    if (IsFloating(node.type) || !ConvertToFundamental(node, KindInt, c.scope)) {
        r = ReportAtToken(*c.error, kSwitchValueNotInt, open, "(");
        return false;
    }
    Token close;
    if (!ExpectToken(*c.error, PunctCloseParen, ")", &close, r)) return false;
    SetTreePosition(node, close);
    return true;
}

// A case value: a constant of an integral kind, converted to int.
bool ReadCaseValue(ExprNode& value, SymbolRecord* scope, int32_t& out) {
    if (value.valueClass != ValueConstant || IsFloating(value.type)) return false;
    if (!ConvertToFundamental(value, KindInt, scope) || value.valueClass != ValueConstant)
        return false;
    out = value.value.i32;
    return true;
}

// The position of the last of a node's own words that a child set.
void TakePosition(ExprNode& node, const ExprNode& from) {
    node.file = from.file;
    node.line = from.line;
}

}  // namespace

// "if" "(" condition ")" statement [ "else" statement ]
ParseOutcome ParseIfStatement(const StatementContext& c) {
    if (NestingGuard()) return ParseEnd;
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwIf, keyword);
    if (r != ParseParsed) return r;
    c.statements->push_back(MakeStatementNode(StmtIf));
    ExprNode& node = c.statements->back();
    node.children.emplace_back();
    if (!ParseCondition(c, node.children[IfCondition], kIfConditionNotBool, r)) return r;
    if (!ParseSubStatement(c, node.children, r)) return r;
    TakePosition(node, node.children[IfThen]);
    Token next;
    if (!ReadTokenInto(next)) return ParseEnd;
    if (next.kind != KwElse) {
        UnreadTokens(1, &next);
        return ParseParsed;
    }
    if (!ParseSubStatement(c, node.children, r)) return r;
    TakePosition(node, node.children[IfElse]);
    return ParseParsed;
}

// "switch" "(" selector ")" block
ParseOutcome ParseSwitchStatement(const StatementContext& c) {
    if (NestingGuard()) return ParseEnd;
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwSwitch, keyword);
    if (r != ParseParsed) return r;
    const uint32_t breakLabel = ++CurrentCompile.LabelCounter;
    Token open;
    if (!ExpectToken(*c.error, PunctOpenParen, "(", &open, r)) return r;
    c.statements->push_back(MakeStatementNode(StmtSwitch));
    ExprNode& node = c.statements->back();
    node.children.emplace_back();
    if (!ParseSelector(c, node.children[SwitchSelector], open, r)) return r;
    node.caseTable.push_back(CaseEntry{0, 0});

    // A continue in the switch belongs to the enclosing loop.
    StatementContext body = c;
    body.statements = &node.children;
    body.breakLabel = breakLabel;
    body.caseTable = &node.caseTable;
    r = ParseCompoundStatement(body);
    if (r != ParseParsed) return SettleSubParse(r, *c.error);
    TakePosition(node, node.children[SwitchBody]);
    PlaceLabel(c, node.children, breakLabel);
    return ParseParsed;
}

// "case" constant ":"
ParseOutcome ParseCaseLabel(const StatementContext& c) {
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwCase, keyword);
    if (r != ParseParsed) return r;
    ExprNode value;
    if (!ParseStatementExpression(c, value, r)) return r;
    int32_t number = 0;
    if (!ReadCaseValue(value, c.scope, number))
        return ReportAtToken(*c.error, kCaseNotConstant, keyword, "case");
    std::vector<CaseEntry>& cases = *c.caseTable;
    for (size_t i = 1; i < cases.size(); ++i) {
        if (cases[i].value != number) continue;
        SetErrorAtToken(*c.error, kDuplicateCase, keyword);
        c.error->number = static_cast<uint32_t>(number);
        return ReportStatementError(*c.error);
    }
    if (!ExpectToken(*c.error, PunctColon, ":", nullptr, r)) return r;
    const uint32_t label = ++CurrentCompile.LabelCounter;
    cases.push_back(CaseEntry{number, label});
    PlaceLabel(c, *c.statements, label);
    return ParseParsed;
}

// "default" ":"
ParseOutcome ParseDefaultLabel(const StatementContext& c) {
    Token keyword;
    ParseOutcome r = ReadLeadingToken(*c.error, KwDefault, keyword);
    if (r != ParseParsed) return r;
    std::vector<CaseEntry>& cases = *c.caseTable;
    if (cases.front().label != 0)
        return ReportAtToken(*c.error, kDuplicateDefault, keyword, "default");
    if (!ExpectToken(*c.error, PunctColon, ":", nullptr, r)) return r;
    cases.front().label = ++CurrentCompile.LabelCounter;
    PlaceLabel(c, *c.statements, cases.front().label);
    return ParseParsed;
}
