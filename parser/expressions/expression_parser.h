// The expression parser: tokens at the current position into one typed tree.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"

struct SymbolRecord;

// Parses one expression into `result` (kind 9). `scope` is null in a
// preprocessor condition (no names, types or casts). allowComma 0: "," ends the
// expression; allowGreater 0: ">" ends it. An operator below minPrecedence ends
// it (equal too, unless the minimum is 2 or 3). Tokens read are appended to
// `consumed`. contextOperator is the OperatorCode whose operand this is (0 at
// the top); qualifyingClass is the class whose bases may qualify names here.
ParseOutcome ParseExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                             uint8_t allowComma, uint8_t allowGreater, int32_t minPrecedence,
                             std::vector<Token>& consumed, uint32_t contextOperator,
                             SymbolRecord* qualifyingClass);
