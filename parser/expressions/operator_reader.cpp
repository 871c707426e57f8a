#include "parser/expressions/operator_reader.h"

#include <cstring>
#include <map>
#include <utility>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/qualified_names.h"
#include "core/symbol_record.h"
#include "parser/declarations/parameter_lists.h"
#include "parser/expressions/expression_parser.h"
#include "preprocessor/token_stream.h"

namespace {

// The plain operator tokens, in the order they are compared.
const uint32_t PlainOperators[] = {
    OpComma,      OpAssign,     OpAddAssign,  OpSubAssign,  OpShlAssign,    OpShrAssign,
    OpAndAssign,  OpXorAssign,  OpOrAssign,   OpMulAssign,  OpDivAssign,    OpModAssign,
    OpConditional, OpLogicalOr, OpLogicalAnd, OpBitOr,      OpBitXor,       OpBitAnd,
    OpEqual,      OpNotEqual,   OpLess,       OpGreater,    OpLessEqual,    OpGreaterEqual,
    OpShr,        OpShl,        OpAdd,        OpSub,        OpMul,          OpDiv,
    OpMod,        OpDotStar,    OpArrowStar,  OpNew,        OpDelete,       OpSizeof,
    OpNot,        OpBitNot,     OpSubscript,  OpIncrement,  OpDecrement,    OpDot,
    OpArrow,
};

// The plain operator code of each token kind (0: none), from the operator texts;
// where two codes share a text the first in PlainOperators wins.
struct PlainOperatorTable {
    uint32_t codes[TokenKindCount] = {};
    PlainOperatorTable() {
        for (uint32_t c : PlainOperators) {
            uint32_t& slot = codes[ClassifyTokenText(OperatorText(c))];
            if (slot == 0) slot = c;
        }
    }
};

uint32_t PlainOperatorOf(TokenKind kind) {
    static const PlainOperatorTable table;
    return IsKeywordKind(kind) || kind >= PunctOpenParen ? table.codes[kind] : 0;
}

struct NamedCast {
    TokenKind keyword;
    uint32_t code;
};
const NamedCast NamedCasts[] = {
    {KwStaticCast, OpStaticCast},
    {KwDynamicCast, OpDynamicCast},
    {KwConstCast, OpConstCast},
    {KwReinterpretCast, OpReinterpretCast},
};

const NamedCast* FindNamedCast(TokenKind kind) {
    for (const NamedCast& cast : NamedCasts)
        if (kind == cast.keyword) return &cast;
    return nullptr;
}

// The expression found by the last lookahead of "(". When it stopped at a ","
// it serves only a call's first argument (the parenthesised operand, which
// allows commas, goes on there).
struct ParenthesisedProbe {
    bool valid = false;
    bool atComma = false;  // the expression stopped at ","
    Token open;
    SymbolRecord* scope = nullptr;
    uint32_t context = 0;
    std::vector<Token> tokens;  // what the expression consumed after "("
    ExprNode result;
    std::vector<ErrorRecord> held;  // reports made while it was parsed
};
ParenthesisedProbe LastProbe;

// A lookahead of "(" that found neither an expression nor a type-id. When an
// operand ends at such a "(", every enclosing operand meets the same "(" next;
// its outcome is taken from here instead of parsing what follows again.
struct FailedProbe {
    Token open;
    SymbolRecord* scope = nullptr;
    uint32_t context = 0;
    ParseOutcome outcome = 0;  // the positive count
    ErrorRecord error;
    TypeDesc castTarget;
    std::vector<ErrorRecord> delivered;  // reports made on the way, made again
};
// The "(" is named by the consumed-token vector and its index there, which
// stand for one place of the input while an outermost expression is parsed.
using ProbePlace = std::pair<const std::vector<Token>*, size_t>;
std::map<ProbePlace, FailedProbe> FailedProbes;
uint32_t ProbeMemoryHolders = 0;

// Only a valid probe holds anything: dropping an invalid one is free.
void DropProbe() {
    if (!LastProbe.valid) return;
    LastProbe.valid = false;
    LastProbe.atComma = false;
    LastProbe.tokens.clear();
    LastProbe.held.clear();
    LastProbe.result = ExprNode();
}

bool SameToken(const Token& a, const Token& b) {
    return a.text == b.text && a.file == b.file && a.line == b.line && a.column == b.column;
}

bool FirstModifierIsArray(const TypeDesc& t) {
    return !t.modifiers.empty() && t.modifiers[0].kind == ModArray;
}

void SetExpected(ErrorRecord& error, const Token& at, const char* expected) {
    SetErrorAtToken(error, kExpectedOtherToken, at);
    error.secondText = expected;
}

// Reads the next token; true when it is of `kind`. `at` receives the token (or
// stays unchanged at the end of input, *end set).
bool ReadExpected(std::vector<Token>& consumed, TokenKind kind, Token& at, bool& end) {
    Token* t = NextParserToken(consumed);
    end = t == nullptr;
    if (!t) return false;
    at = *t;
    return t->kind == kind;
}

// "<" type-id ">" "(" after a named cast keyword.
ParseOutcome ReadNamedCast(SymbolRecord* scope, ErrorRecord& error, TypeDesc& castTarget,
                           std::vector<Token>& consumed) {
    Token at;
    bool end = false;
    if (!ReadExpected(consumed, PunctLess, at, end)) {
        if (end) return ParseEnd;
        SetExpected(error, at, "<");
        return ParseWrong;
    }
    ParseOutcome r = ReadTypeId(scope, error, castTarget, consumed, 1, 0, nullptr);
    if (r < 0) return r;
    if (r > 0) return ParseWrong;
    if (!ReadExpected(consumed, PunctGreater, at, end)) {
        if (end) return ParseEnd;
        SetExpected(error, at, ">");
        return ParseWrong;
    }
    if (FirstModifierIsArray(castTarget)) {
        SetErrorAtToken(error, kCastToArray, at);
        return ParseWrong;
    }
    if (!ReadExpected(consumed, PunctOpenParen, at, end)) {
        if (end) return ParseEnd;
        SetExpected(error, at, "(");
        return ParseWrong;
    }
    return ParseParsed;
}

// One lookahead of "(" in a scope: the reader's outputs and where it stands.
struct ParenthesisLookahead {
    SymbolRecord* scope;
    ErrorRecord& error;
    uint32_t& code;
    int32_t& precedence;
    TypeDesc& castTarget;
    const Token& open;
    std::vector<Token>& consumed;
    size_t mark;       // where the "(" stands in `consumed`
    uint32_t context;
    std::vector<ErrorRecord> delivered;  // reports of a type-id that ")" did not close
};

// Remembers the expression the lookahead parsed, and whether it stopped at ",".
void RememberProbe(ParenthesisLookahead& a, size_t inside, ExprNode& probe,
                   std::vector<ErrorRecord>& held) {
    Token after;
    bool more = ReadTokenInto(after);
    if (more) UnreadTokens(1, &after);
    DropProbe();
    LastProbe.valid = true;
    LastProbe.atComma = more && after.kind == PunctComma;
    LastProbe.open = a.open;
    LastProbe.scope = a.scope;
    LastProbe.context = a.context;
    LastProbe.tokens.assign(a.consumed.begin() + static_cast<std::ptrdiff_t>(inside),
                            a.consumed.end());
    LastProbe.result = std::move(probe);
    LastProbe.held = std::move(held);
}

// "(" type-id ")": a C-style cast (36); after a failed expression `e`.
ParseOutcome ProbeCast(ParenthesisLookahead& a, ParseOutcome e) {
    ErrorRecord typeError;
    DiagnosticHold typeHold;
    ParseOutcome t = ReadTypeId(a.scope, typeError, a.castTarget, a.consumed, 0, 0, nullptr);
    typeHold.Release();
    if (t < 0) {
        AssignErrorRecord(a.error, typeError);
        return DeliverHeldDiagnostics(typeHold.held) ? ParseStop : t;
    }
    if (t > 0) {
        ParseOutcome best = e;
        if (t > e) {
            AssignErrorRecord(a.error, typeError);
            best = t;
        }
        return best + GiveBackTokensSince(a.consumed, a.mark);
    }
    a.delivered = typeHold.held;
    if (DeliverHeldDiagnostics(typeHold.held)) return ParseStop;
    Token* close = NextParserToken(a.consumed);
    if (!close) return ParseEnd;
    if (close->kind != PunctCloseParen) {
        SetExpected(a.error, *close, ")");
        return GiveBackTokensSince(a.consumed, a.mark);
    }
    if (FirstModifierIsArray(a.castTarget)) {
        SetErrorAtToken(a.error, kCastToArray, *close);
        return GiveBackTokensSince(a.consumed, a.mark);
    }
    a.code = OpCast;
    a.precedence = OperatorPrecedence[OpCast];
    return ParseParsed;
}

// The lookahead of "(": a call or parenthesised expression (37), or a
// C-style cast (36). The "(" is consumed.
ParseOutcome ProbeParenthesis(ParenthesisLookahead& a) {
    Token next;
    if (!ReadTokenInto(next)) return ParseEnd;
    UnreadTokens(1, &next);
    if (next.kind != PunctCloseParen) {
        size_t inside = a.consumed.size();
        ErrorRecord expressionError;
        ExprNode probe;
        DiagnosticHold expressionHold;
        ParseOutcome e = ParseExpression(a.scope, expressionError, probe, 0, 1, 0, a.consumed,
                                         a.context, nullptr);
        expressionHold.Release();
        if (e < 0) {
            AssignErrorRecord(a.error, expressionError);
            return DeliverHeldDiagnostics(expressionHold.held) ? ParseStop : e;
        }
        if (e > 0) {
            AssignErrorRecord(a.error, expressionError);
            return ProbeCast(a, e);
        }
        RememberProbe(a, inside, probe, expressionHold.held);
        GiveBackTokensSince(a.consumed, inside);
    }
    a.code = OpParen;
    a.precedence = OperatorPrecedence[OpParen];
    return ParseParsed;
}

// ProbeParenthesis, answered from FailedProbes when this "(" failed before:
// its error, cast target and delivered reports again, and its count.
ParseOutcome ReadParenthesis(ParenthesisLookahead& a) {
    ProbePlace place(&a.consumed, a.mark);
    auto found = FailedProbes.find(place);
    if (found != FailedProbes.end()) {
        FailedProbe& failed = found->second;
        if (SameToken(failed.open, a.open) && failed.scope == a.scope &&
            failed.context == a.context) {
            AssignErrorRecord(a.error, failed.error);
            a.castTarget = failed.castTarget;
            GiveBackTokensSince(a.consumed, a.mark);
            std::vector<ErrorRecord> reports = failed.delivered;
            return DeliverHeldDiagnostics(reports) ? ParseStop : failed.outcome;
        }
    }
    ParseOutcome r = ProbeParenthesis(a);
    if (r > 0 && ProbeMemoryHolders > 0) {
        FailedProbe& failed = FailedProbes[place];
        failed.open = a.open;
        failed.scope = a.scope;
        failed.context = a.context;
        failed.outcome = r;
        AssignErrorRecord(failed.error, a.error);
        failed.castTarget = a.castTarget;
        failed.delivered = std::move(a.delivered);
    }
    return r;
}

bool IsLiteralKind(TokenKind kind) {
    return kind == TokenNumber || kind == TokenCharLiteral || kind == TokenStringLiteral;
}

// What the type-id and name look-aheads end with at a literal, which starts
// neither: the type-id fails at the literal itself with an empty type, and no
// name is read. The nesting check of the class specifier it would have tried
// is made here.
ParseOutcome LiteralIsNoTypeId(ErrorRecord& error, TypeDesc& castTarget, const Token& literal) {
    if (NestingGuard()) return ParseEnd;
    SetErrorAtToken(error, kUnexpectedToken, literal);
    castTarget.modifiers.clear();
    castTarget.templateArgs.clear();
    castTarget.category = CategoryNone;
    castTarget.base.record = nullptr;
    return 1;
}

// In a scope, what else may begin at `first`, a token that is no operator and
// is still unread: a type-id (52), a base-qualified name (44) or a qualified
// name (43).
ParseOutcome ReadOperandLookahead(SymbolRecord* scope, ErrorRecord& error, uint32_t& code,
                                  int32_t& precedence, TypeDesc& castTarget,
                                  SymbolRecord*& qualifier, SymbolRecord* baseClass,
                                  const Token& first, std::vector<Token>& consumed) {
    // the position and text of the token, for an error the type-id leaves unset
    error.file = first.file;
    error.line = static_cast<uint32_t>(first.line);
    error.column = static_cast<uint32_t>(first.column);
    error.firstText = first.text;
    size_t mark = consumed.size();
    if (IsLiteralKind(first.kind)) return LiteralIsNoTypeId(error, castTarget, first);

    DiagnosticHold typeHold;
    ParseOutcome t = ReadTypeId(scope, error, castTarget, consumed, 0, 0, nullptr);
    typeHold.Release();
    if (t <= 0) {
        if (DeliverHeldDiagnostics(typeHold.held)) return ParseStop;
        if (t < 0) return t;
        code = OpTypeId;
        return ParseParsed;
    }

    // Only looked at: the parser reads the name itself.
    DiagnosticHold nameHold;
    SymbolRecord* base = ParseQualifiedNameFrom(consumed, baseClass, scope, nullptr);
    GiveBackTokensSince(consumed, mark);
    SymbolRecord* named = base ? nullptr : ParseQualifiedName(consumed, scope);
    GiveBackTokensSince(consumed, mark);
    if (base || named) {
        qualifier = base ? base : named;
        code = base ? OpBaseQualifiedName : OpQualifiedName;
        precedence = OperatorPrecedence[code];
        return ParseParsed;
    }
    return t;
}

}  // namespace

ParseOutcome ReadOperatorToken(SymbolRecord* scope, ErrorRecord& error, uint32_t& code,
                               int32_t& precedence, TypeDesc& castTarget, SymbolRecord*& qualifier,
                               Token& token, SymbolRecord* baseClass, std::vector<Token>& consumed,
                               uint32_t context) {
    DropProbe();
    size_t mark = consumed.size();
    const Token* next = PeekParserToken();
    if (!next) return ParseEnd;
    token = *next;
    const NamedCast* cast = FindNamedCast(token.kind);
    if (!PlainOperatorOf(token.kind) && token.kind != PunctOpenParen && !cast) {
        // the token is left unread: the operand's own parse reads it
        if (scope)
            return ReadOperandLookahead(scope, error, code, precedence, castTarget, qualifier,
                                        baseClass, token, consumed);
        SetErrorAtToken(error, kUnexpectedToken, token);
        return 1;
    }
    NextParserToken(consumed);
    if (uint32_t c = PlainOperatorOf(token.kind)) {
        code = c;
        if (OperatorPrecedence[c] != NoPrecedence) precedence = OperatorPrecedence[c];
        return ParseParsed;
    }

    if (token.kind == PunctOpenParen) {
        if (!scope) {
            code = OpParen;
            precedence = OperatorPrecedence[OpParen];
            return ParseParsed;
        }
        ParenthesisLookahead lookahead{scope, error,    code, precedence, castTarget,
                                       token, consumed, mark, context,    {}};
        return ReadParenthesis(lookahead);
    }

    if (cast->code == OpDynamicCast) {
        SetErrorAtToken(error, kNoRttiOrExceptions, token);
        error.secondText = "<";
        return ParseWrong;
    }
    code = cast->code;
    return ReadNamedCast(scope, error, castTarget, consumed);
}

void ResetOperatorReader() { DropProbe(); }

ProbeMemory::ProbeMemory() { ++ProbeMemoryHolders; }

ProbeMemory::~ProbeMemory() {
    if (--ProbeMemoryHolders == 0) FailedProbes.clear();
}

namespace {

// The remembered expression after `open`, when `applies`: see TakeParenthesisedProbe.
bool TakeProbe(bool applies, const Token& open, SymbolRecord* scope, uint32_t context,
               ExprNode& result, std::vector<Token>& consumed, ParseOutcome& outcome) {
    applies = applies && LastProbe.valid && SameToken(LastProbe.open, open) &&
              LastProbe.scope == scope && LastProbe.context == context;
    if (!applies) {
        DropProbe();
        return false;
    }
    size_t mark = consumed.size();
    for (const Token& expected : LastProbe.tokens) {
        Token* t = NextParserToken(consumed);
        if (!t || !SameToken(*t, expected)) {
            GiveBackTokensSince(consumed, mark);
            DropProbe();
            return false;
        }
    }
    result = std::move(LastProbe.result);
    std::vector<ErrorRecord> held = std::move(LastProbe.held);
    DropProbe();
    outcome = DeliverHeldDiagnostics(held) ? ParseStop : ParseParsed;
    return true;
}

}  // namespace

bool TakeParenthesisedProbe(bool use, const Token& open, SymbolRecord* scope, uint32_t context,
                            ExprNode& result, std::vector<Token>& consumed, ParseOutcome& outcome) {
    return TakeProbe(use && !LastProbe.atComma, open, scope, context, result, consumed, outcome);
}

bool TakeArgumentProbe(const Token& open, SymbolRecord* scope, ExprNode& result,
                       std::vector<Token>& consumed, ParseOutcome& outcome) {
    return TakeProbe(true, open, scope, 0, result, consumed, outcome);
}
