// Temporary body until calls are built: it refuses the call with diagnostic 1
// at its "(" (recognised but wrong), never builds a node.
#include "core/diagnostic_codes.h"
#include "parser/expressions/expression_constructs.h"

namespace {

ParseOutcome Refuse(ErrorRecord& error, const Token& at) {
    SetErrorAtToken(error, kUnexpectedToken, at);
    return ParseWrong;
}

}  // namespace

ParseOutcome ParseCallAfterOperand(SymbolRecord*, ErrorRecord& error, ExprNode&, const Token& open,
                                   std::vector<Token>&) {
    return Refuse(error, open);
}
