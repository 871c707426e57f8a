// The first bound of a new-expression's array type: any expression, converted
// to unsigned int, since the element count is known only when the expression
// runs.
#include "core/diagnostic_codes.h"
#include "parser/declarations/declaration_services.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/operand_conversion.h"
#include "preprocessor/token_stream.h"

// expression (before the "]")
ParseOutcome ReadFirstArrayBound(SymbolRecord* scope, ErrorRecord& error, ExprNode& bound,
                                 std::vector<Token>& consumed) {
    size_t mark = consumed.size();
    ParseOutcome r = ParseCommaExpression(scope, error, bound, consumed);
    if (r != ParseParsed) return r;
    const Token first = consumed[mark];
    if (!ConvertOperand(bound, MakeFundamentalType(KindUnsignedInt), nullptr, ConvertImplicit,
                        scope)) {
        SetErrorAtToken(error, kArrayBoundNotInteger, first);
        return GiveBackTokensSince(consumed, mark);
    }
    bound.file = static_cast<uint32_t>(first.file);
    bound.line = static_cast<uint32_t>(first.line);
    bound.column = static_cast<uint32_t>(first.column);
    return ParseParsed;
}
