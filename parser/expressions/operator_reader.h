// The tokeniser of the expression parser: what stands at the current position,
// as one OperatorCode with its precedence.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"
#include "core/type_desc.h"

struct SymbolRecord;

// Reads one operator, a named cast with its target, a C-style cast, or (in a
// scope) looks ahead for a type-id (52), a qualified name (43) or a name
// qualified by a base of `baseClass` (44; null: the class around the scope).
// On 0 `code`, `precedence` (untouched for codes without one), `castTarget`,
// `qualifier` and `token` (the first token read) are set. Positive: nothing of
// this kind stands here, every token given back, `error` says why. -2: a
// malformed named cast or dynamic_cast. -3: end of input. `context` is the
// operator whose operand starts here; it is passed to the lookahead of "(".
ParseOutcome ReadOperatorToken(SymbolRecord* scope, ErrorRecord& error, uint32_t& code,
                               int32_t& precedence, TypeDesc& castTarget, SymbolRecord*& qualifier,
                               Token& token, SymbolRecord* baseClass, std::vector<Token>& consumed,
                               uint32_t context = 0);

// The lookahead of "(" parses what follows as an expression and gives it back;
// it is remembered, so that the parse of the parenthesised operand that
// follows (unless the expression stopped at ",") or of a call's first argument
// (TakeArgumentProbe) takes it instead of parsing the same tokens again. Called right after ReadOperatorToken returned code 37:
// with `use`, when the remembered expression starts after `open` in `scope`
// for `context`, its tokens are consumed (checked against the stream), the
// tree copied into `result` and the reports made while it was parsed are
// delivered; true then, with `outcome` 0 or -1 (host said stop). Otherwise, or
// without `use`, the memory is dropped and false returned.
bool TakeParenthesisedProbe(bool use, const Token& open, SymbolRecord* scope, uint32_t context,
                            ExprNode& result, std::vector<Token>& consumed, ParseOutcome& outcome);
// TakeParenthesisedProbe with `use` for a call's first argument after `open`
// (read by ReadOperatorToken in context 0), also when it stopped at ",".
bool TakeArgumentProbe(const Token& open, SymbolRecord* scope, ExprNode& result,
                       std::vector<Token>& consumed, ParseOutcome& outcome);
// Forgets the remembered lookahead, whose tree names records of the compile
// that made it: the reset of the operator reader between compiles.
void ResetOperatorReader();

// While one of these exists, a lookahead of "(" that failed is remembered, so
// that the same "(" met again (by each operand that ends there) is answered
// without parsing what follows once more. ParseExpression holds one; the memory
// is forgotten when the last holder goes.
struct ProbeMemory {
    ProbeMemory();
    ~ProbeMemory();
    ProbeMemory(const ProbeMemory&) = delete;
    ProbeMemory& operator=(const ProbeMemory&) = delete;
};
