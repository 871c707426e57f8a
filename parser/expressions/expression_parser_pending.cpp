// Temporary bodies until member selection, new, delete and temporary
// construction are built: each refuses its construct with diagnostic 1 at the
// token that introduced it (recognised but wrong), never builds a node.
#include "core/diagnostic_codes.h"
#include "parser/expressions/expression_constructs.h"

namespace {

ParseOutcome Refuse(ErrorRecord& error, const Token& at) {
    SetErrorAtToken(error, kUnexpectedToken, at);
    return ParseWrong;
}

}  // namespace

ParseOutcome ParseMemberSelection(SymbolRecord*, ErrorRecord& error, ExprNode&, uint32_t,
                                  const Token& op, std::vector<Token>&) {
    return Refuse(error, op);
}

ParseOutcome ParseNewExpression(SymbolRecord*, ErrorRecord& error, ExprNode&, const Token& keyword,
                                std::vector<Token>&) {
    return Refuse(error, keyword);
}

ParseOutcome ParseDeleteExpression(SymbolRecord*, ErrorRecord& error, ExprNode&,
                                   const Token& keyword, std::vector<Token>&) {
    return Refuse(error, keyword);
}

ParseOutcome ParseTemporaryConstruction(SymbolRecord*, ErrorRecord& error, const TypeDesc&,
                                        ExprNode&, const Token& open, std::vector<Token>&) {
    return Refuse(error, open);
}
