// The expression query: the host's text tokenised, parsed in the scope of a
// code address over the loaded records, its type described and its value
// computed against the debugged process.
#include <utility>
#include <vector>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "debugger/debug_tables.h"
#include "debugger/debugger_services.h"
#include "debugger/expression_evaluator.h"
#include "parser/expressions/expression_services.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"

namespace {

// The reporter's state for the length of one query: no callback of an earlier
// compile (whose host context may be gone), nothing stopped, held or
// speculative; the compile's state comes back afterwards.
class QueryReportingScope {
public:
    // The initialiser list copies the old state before the body overwrites it, so each field to be
    // reset must also be saved there and put back in the destructor.
    explicit QueryReportingScope(uintptr_t guardBase)
        : callback_(DiagnosticCallback),
          errorCount_(DiagnosticReports.ErrorCount),
          stopped_(DiagnosticReports.ReportingStopped),
          held_(DiagnosticReports.HeldDiagnostics),
          guardBase_(NestingGuardBase) {
        // `speculation_` is still empty here, so the swap saves the stack and leaves an empty one
        // in its place without copying. The destructor's swap reverses this and frees whatever the
        // query left behind.
        speculation_.swap(DiagnosticReports.SpeculationErrorStack);
        DiagnosticCallback = nullptr;
        DiagnosticReports.ErrorCount = 0;
        DiagnosticReports.ReportingStopped = 0;
        DiagnosticReports.HeldDiagnostics = nullptr;
        NestingGuardBase = guardBase;
    }
    ~QueryReportingScope() {
        DiagnosticCallback = callback_;
        DiagnosticReports.ErrorCount = errorCount_;
        DiagnosticReports.ReportingStopped = stopped_;
        DiagnosticReports.HeldDiagnostics = held_;
        NestingGuardBase = guardBase_;
        speculation_.swap(DiagnosticReports.SpeculationErrorStack);
    }
    // A copy would restore the same state a second time, and its swap would work on a separate
    // copy of the stack.
    QueryReportingScope(const QueryReportingScope&) = delete;
    QueryReportingScope& operator=(const QueryReportingScope&) = delete;

private:
    DiagnosticCallbackFn callback_;
    int32_t errorCount_;
    uint8_t stopped_;
    std::vector<ErrorRecord>* held_;
    uintptr_t guardBase_;
    std::vector<int32_t> speculation_;
};

// Replays the expression's tokens as the parser's input while it lives.
class ExpressionReplay {
public:
    // The value returned by BeginTokenReplay must go back to EndTokenReplay, which the destructor
    // ensures on early exits and exceptions too. The token vector has to outlive this object.
    explicit ExpressionReplay(const std::vector<Token>& tokens) : saved_(BeginTokenReplay(tokens)) {}
    ~ExpressionReplay() { EndTokenReplay(saved_); }
    ExpressionReplay(const ExpressionReplay&) = delete;
    ExpressionReplay& operator=(const ExpressionReplay&) = delete;

private:
    SavedTokenReplay saved_;
};

// The host type code of a fundamental kind (void 0 ... double 11).
uint32_t HostTypeCodeOfKind(uint32_t kind) {
    // Indexed by kind: kind 3 gives 10 and kind 5 gives 2. A new kind needs its entry at the
    // matching position, since the assertion checks only the number of entries.
    static const uint32_t codes[] = {0, 0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9};
    static_assert(sizeof codes / sizeof codes[0] == KindUnsignedLong + 1,
                  "one code per fundamental kind");
    return kind < sizeof codes / sizeof codes[0] ? codes[kind] : 0;
}

// Host words of a type, outermost declarator first, then its base.
std::vector<uint32_t> DescribeType(const TypeDesc& type) {
    std::vector<uint32_t> words;
    for (const TypeModifier& m : type.modifiers) {
        // `continue` moves on to the next modifier, so a pointer adds one word, while `break`
        // leads to the push below that adds the argument. An array with argument 4, then a
        // pointer, on base kind 3 gives 14, 4, 12, 10. Any other modifier, such as a reference or
        // const, ends the description with 0, and the base is not written.
        switch (m.kind) {
        case ModPointer: words.push_back(12); continue;
        case ModArray: words.push_back(14); break;
        case ModBitField: words.push_back(15); break;
        default: words.push_back(0); return words;
        }
        words.push_back(m.argument.word);
    }
    // A record type whose record is null falls through to the final 0. Every path pushes at least
    // one word, so the description is never empty.
    if (type.category == CategoryRecord && type.base.record)
        words.push_back(TypeHandleOfRecord(type.base.record));
    else if (type.category == CategoryFundamental)
        words.push_back(HostTypeCodeOfKind(type.base.word));
    else
        words.push_back(0);
    return words;
}

// Tokenises and parses the text in the scope; false with the error set.
bool ParseDebuggerExpression(const char* text, SymbolRecord* scope, ErrorRecord& error,
                             ExprNode& result) {
    std::vector<Token> tokens;
    if (!TokenizeExpressionText(tokens, error, text)) return false;
    ParseOutcome outcome;
    Token extra;
    bool tokenLeft = false;
    {
        // `tokens` is declared outside this block so that it outlives the replay. The check for a
        // leftover token must also happen inside the block, while the expression's tokens are
        // still the input.
        ExpressionReplay replay(tokens);
        std::vector<Token> consumed;
        outcome = ParseCommaExpression(scope, error, result, consumed);
        tokenLeft = ReadTokenInto(extra);
    }
    // A parse can succeed on just the front of the text: in "a b" the parser stops after a, and b
    // is reported as unexpected.
    if (outcome == ParseParsed && tokenLeft) {
        SetErrorAtToken(error, kUnexpectedToken, extra);
        return false;
    }
    // There is no token to point at when the text runs out, so the error gets -1, 0, 0 instead of
    // a token's position.
    if (outcome == ParseEnd) SetErrorAt(error, kUnfinishedExpression, -1, 0, 0);
    return outcome == ParseParsed;
}

// The first line of the error's message as a fresh array.
char* ErrorText(const ErrorRecord& error) {
    std::vector<std::string> lines;
    // ComposeDiagnostic needs these arrays, but the positions are discarded, as only the message
    // text goes to the host.
    int32_t files[5], lineNumbers[5], columns[5];
    ComposeDiagnostic(error, lines, files, lineNumbers, columns);
    return CopyToHostText(lines.empty() ? std::string() : lines[0]);
}

uint32_t* CopyWords(const std::vector<uint32_t>& words) {
    uint32_t* copy = new uint32_t[words.size()];
    for (size_t i = 0; i < words.size(); ++i) copy[i] = words[i];
    return copy;
}

// Each pointer comes from the host and may be null, so StoreAnswer tests each one before writing
// through it.
struct ExpressionAnswer {
    uint32_t** typeDescription;
    uint32_t* typeLength;
    uint32_t* value;
    double* floatValue;
    uint32_t* bitMask;
};

// Stores a successful evaluation: 1 with the value, 2 with the object's address.
int32_t StoreAnswer(const ExprNode& result, const EvaluatorValue& v, const ExpressionAnswer& out) {
    std::vector<uint32_t> words = DescribeType(result.type);
    // Ownership passes to the host only if it gave a place for the pointer; otherwise the array is
    // freed at once.
    uint32_t* description = CopyWords(words);
    if (out.typeDescription) *out.typeDescription = description;
    else delete[] description;
    if (out.typeLength) *out.typeLength = static_cast<uint32_t>(words.size());
    if (v.state == StateValue) {
        uint32_t kind = GetBasicTypeCode(result.type);
        // A float or double goes only to `floatValue`, with a float widened to double, and
        // `*value` stays untouched. Other kinds do the reverse.
        if (kind == KindFloat || kind == KindDouble) {
            if (out.floatValue) *out.floatValue = kind == KindFloat ? v.value.f32 : v.value.f64;
        } else if (out.value) {
            *out.value = v.value.u32;
        }
        return 1;
    }
    // Here `value` carries the address, not the contents, and this is the only path that writes
    // `bitMask`.
    if (out.value) *out.value = v.value.u32;
    if (out.bitMask) *out.bitMask = v.mask;
    return 2;
}

int32_t RunExpressionQuery(uint32_t codeAddress, const char* expression,
                           const ExpressionAnswer& out, char** errorText) {
    ErrorRecord error;
    ExprNode result;
    SymbolRecord* scope = FindScopeAtAddress(codeAddress);
    // An address outside all loaded code still allows a query, with names looked up from the
    // global space.
    if (ParseDebuggerExpression(expression, scope ? scope : &GlobalSpace, error, result)) {
        EvaluatorValue v;
        int32_t r = EvaluateExpressionTree(result, v);
        if (r == EvaluationDone) return StoreAnswer(result, v, out);
        // Other evaluation failures return their code with no text. Division by zero instead joins
        // the parse errors below, which return 0 with a message.
        if (r != EvaluationDivisionByZero) return r;
        SetErrorAt(error, kDivisionByZero, -1, 0, 0);
    }
    char* text = ErrorText(error);
    if (errorText) *errorText = text;
    else delete[] text;
    return 0;
}

}  // namespace

int32_t CompileDebuggerExpression(uint32_t codeAddress, const char* expression,
                                  uint32_t frameBase, uint32_t** typeDescription,
                                  uint32_t* typeLength, uint32_t* value, double* floatValue,
                                  uint32_t* bitMask, char** errorText,
                                  ReadMemoryCallbackFn readMemory,
                                  NumberValueCallbackFn numberValue) {
    // Only the address of this local matters: it gives the nesting guard a base on the current
    // call's stack.
    char guardBase = 0;
    // Cleared before anything can throw, because the handler below deletes whatever non-null
    // pointers it finds, and a leftover host value must not be taken for an array of this query.
    if (errorText) *errorText = nullptr;
    if (typeDescription) *typeDescription = nullptr;
    Debugger.DebuggedFrameBase = frameBase;
    Debugger.DebuggedMemoryReader = readMemory;
    NumberValueCallback = numberValue;
    DebuggerExpressionMode = 1;
    ExpressionAnswer out{typeDescription, typeLength, value, floatValue, bitMask};
    try {
        // Declared inside the try block so that its destructor has restored the reporter's state
        // before the handler runs. A null expression is treated as empty text.
        QueryReportingScope reporting(reinterpret_cast<uintptr_t>(&guardBase));
        return RunExpressionQuery(codeAddress, expression ? expression : "", out, errorText);
    } catch (...) {
        // out of memory part-way: nothing allocated for the host survives
        if (typeDescription && *typeDescription) {
            delete[] *typeDescription;
            *typeDescription = nullptr;
        }
        if (errorText && *errorText) {
            delete[] *errorText;
            *errorText = nullptr;
        }
        return EvaluationNotEvaluable;
    }
}
