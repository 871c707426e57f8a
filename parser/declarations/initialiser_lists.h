// Braced initialiser lists of arrays and aggregate class objects turned into
// initialisation entries: element assignments, string copies and zero fills.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"

struct SymbolRecord;

// Reads the list for `target` (an lvalue of array or aggregate class type),
// appending its entries to `entries`.
//   braced    1 when this level's "{" has been read (it then ends with "}");
//             0 for elided braces: the elements come from the enclosing list
//   zeroFill  1 when the parts the list leaves out must be cleared
// Result: for an array the element count (the declared one, or the number read
// for "[]"), for a class 0; -2 with the error stored, -3 at the end of input.
// Entries appended before a failure stay in the list.
int32_t ReadInitializer(const ExprNode& target, SymbolRecord* scope, ErrorRecord& error,
                        std::vector<ExprNode>& entries, uint8_t braced,
                        std::vector<Token>& consumed, uint8_t zeroFill);

// The decoded bytes of the string literal `first` and of every literal that
// follows it directly, into `bytes`; the first other token is given back.
// `last` is the last literal read. -2 with the decoder's error placed at the
// literal, -3 at the end of input.
ParseOutcome ReadJoinedStringLiterals(const Token& first, std::vector<uint8_t>& bytes,
                                      Token& last, ErrorRecord& error,
                                      std::vector<Token>& consumed);
