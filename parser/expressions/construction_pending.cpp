// Temporary body until constructor choice is built: an object without "("
// gets no constructor and no arguments; "(" reads the arguments of an object
// that is neither a class object nor a reference, and refuses the others with
// diagnostic 1 at the "(" (no constructor can be chosen yet).
#include "core/diagnostic_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "preprocessor/token_stream.h"

namespace {

// expression {"," expression} ")"
ParseOutcome ReadArguments(SymbolRecord* scope, ErrorRecord& error,
                           std::vector<ExprNode>& arguments, std::vector<Token>& consumed) {
    for (;;) {
        ExprNode argument;
        ParseOutcome r = ParseExpression(scope, error, argument, 0, 1, 0, consumed, 0, nullptr);
        if (r > 0) return ParseWrong;
        if (r < 0) return r;
        arguments.push_back(std::move(argument));
        Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        if (t->kind == PunctCloseParen) return ParseParsed;
        if (t->kind != PunctComma) {
            SetErrorAtToken(error, kExpectedOtherToken, *t);
            error.secondText = ")";
            return ParseWrong;
        }
    }
}

}  // namespace

ParseOutcome ResolveConstruction(const TypeDesc& type, SymbolRecord* scope, ErrorRecord& error,
                                 SymbolRecord** constructor, std::vector<ExprNode>& arguments,
                                 std::vector<Token>& consumed) {
    if (constructor) *constructor = nullptr;
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctOpenParen) {
        GiveBackTokensSince(consumed, mark);
        return ParseParsed;
    }
    if (GetClassOfType(type) || IsReferenceType(type)) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return ParseWrong;
    }
    return ReadArguments(scope, error, arguments, consumed);
}
