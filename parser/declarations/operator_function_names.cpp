// The name after "operator" (an operator token, "()", "[]", "new", "delete",
// "new[]", "delete[]" or a conversion function's type string) and the
// parameter and return-type rules of operator and conversion functions.
#include "parser/declarations/operator_function_names.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostic_codes.h"
#include "core/internal_names.h"
#include "core/param_desc.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/parameter_lists.h"
#include "preprocessor/token_stream.h"

namespace {

// The operator tokens that name an operator function as they stand.
const TokenKind OperatorNameTokens[] = {
    PunctPlus,        PunctMinus,         PunctStar,          PunctSlash,
    PunctPercent,     PunctCaret,         PunctAmp,           PunctPipe,
    PunctTilde,       PunctExclaim,       PunctAssign,        PunctLess,
    PunctGreater,     PunctPlusAssign,    PunctMinusAssign,   PunctStarAssign,
    PunctSlashAssign, PunctPercentAssign, PunctCaretAssign,   PunctAmpAssign,
    PunctPipeAssign,  PunctShiftLeft,     PunctShiftRight,    PunctShiftLeftAssign,
    PunctShiftRightAssign, PunctEqual,    PunctNotEqual,      PunctLessEqual,
    PunctGreaterEqual, PunctAmpAmp,       PunctPipePipe,      PunctPlusPlus,
    PunctMinusMinus,  PunctComma,         PunctArrowStar,     PunctArrow,
};

// "(", "[", "new" and "delete" are not in the list because further tokens can belong to their
// names; ReadOperatorFunctionName deals with them before it calls this.
bool IsOperatorNameToken(TokenKind kind) {
    for (TokenKind k : OperatorNameTokens)
        if (k == kind) return true;
    return false;
}

// Reads the token that must close a bracket pair: 0, -2 with error 5 naming it,
// or -3 at the end of input.
ParseOutcome ExpectClosing(std::vector<Token>& consumed, ErrorRecord& error, TokenKind kind,
                           const char* text) {
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == kind) return ParseParsed;
    SetErrorAtToken(error, kExpectedOtherToken, *t);
    error.secondText = text;
    return ParseWrong;
}

// "new" or "delete", optionally followed by "[" "]".
ParseOutcome ReadAllocationName(std::vector<Token>& consumed, ErrorRecord& error, Token& name) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    // In "operator new(unsigned int)" the "(" read here belongs to the parameter list, so it goes
    // back; the mark stands after "new", which stays consumed.
    if (t->kind != PunctOpenBracket) {
        GiveBackTokensSince(consumed, mark);
        return ParseParsed;
    }
    ParseOutcome r = ExpectClosing(consumed, error, PunctCloseBracket, "]");
    if (r != ParseParsed) return r;
    // The keyword's text grows to "new[]" or "delete[]", the spellings held in OperatorGroups, so
    // the array forms are found there by name.
    SetTokenText(name, name.text + "[]");
    return ParseParsed;
}

// A conversion function's target type-id; the name becomes its type string.
ParseOutcome ReadConversionName(std::vector<Token>& consumed, ErrorRecord& error,
                                SymbolRecord* scope, Token& name) {
    TypeDesc type;
    // emptyListFlag 0 keeps the "()" of "operator int()" out of the type-id, so it is left for the
    // function's own parameter list. incompleteFlag 0 leaves the kUndefinedClass check of
    // ReadTypeId on.
    ParseOutcome r = ReadTypeId(scope, error, type, consumed, 0, 0, nullptr);
    if (r < 0) return r;
    // A count of 1 is reported against the token after "operator", which name still holds; a
    // higher count ends in ParseWrong below with the error ReadTypeId wrote.
    if (r == 1) {
        SetErrorAtToken(error, kNotOverloadableOperator, name);
        error.firstText = name.text;
        return ParseWrong;
    }
    if (r > 1) return ParseWrong;
    std::string text;
    // The type string equals no entry of OperatorGroups, which is how GroupOfName comes to sort
    // the function under GroupConversion.
    TypeToExternalName(text, type, GetClassOfType(type) != nullptr);
    SetTokenText(name, text);
    return ParseParsed;
}

// The rule groups of operator-function names.
enum OperatorGroup {
    GroupAssignmentLike,
    GroupIncrement,
    // "-" is both negation and subtraction: a member takes zero or one parameter, a non-member one
    // or two, since the member's object is not in the parameter list.
    GroupUnaryOrBinary,
    GroupUnary,
    GroupBinary,
    GroupCall,
    GroupMemberAccess,
    GroupAllocation,
    GroupDeallocation,
    GroupConversion,  // every name not in the table
};

struct GroupEntry {
    const char* name;
    OperatorGroup group;
};

// A name accepted by ReadOperatorFunctionName but absent here would be judged as a conversion
// function, so a token added to OperatorNameTokens needs its entry here too. The spelling must be
// that of the name text, as strcmp compares it.
const GroupEntry OperatorGroups[] = {
    {"=", GroupAssignmentLike},   {"[]", GroupAssignmentLike},  {"+=", GroupAssignmentLike},
    {"-=", GroupAssignmentLike},  {"*=", GroupAssignmentLike},  {"/=", GroupAssignmentLike},
    {"%=", GroupAssignmentLike},  {"^=", GroupAssignmentLike},  {"&=", GroupAssignmentLike},
    {"|=", GroupAssignmentLike},  {"<<=", GroupAssignmentLike}, {">>=", GroupAssignmentLike},
    {"++", GroupIncrement},       {"--", GroupIncrement},
    {"+", GroupUnaryOrBinary},    {"-", GroupUnaryOrBinary},    {"*", GroupUnaryOrBinary},
    {"&", GroupUnaryOrBinary},
    {"!", GroupUnary},            {"~", GroupUnary},
    {"->*", GroupBinary},         {"/", GroupBinary},           {"%", GroupBinary},
    {"^", GroupBinary},           {"|", GroupBinary},           {"&&", GroupBinary},
    {"||", GroupBinary},          {"==", GroupBinary},          {"!=", GroupBinary},
    {"<", GroupBinary},           {"<=", GroupBinary},          {">", GroupBinary},
    {">=", GroupBinary},          {"<<", GroupBinary},          {">>", GroupBinary},
    {",", GroupBinary},
    {"()", GroupCall},            {"->", GroupMemberAccess},
    {"new", GroupAllocation},     {"new[]", GroupAllocation},
    {"delete", GroupDeallocation}, {"delete[]", GroupDeallocation},
};

OperatorGroup GroupOfName(const char* name) {
    for (const GroupEntry& e : OperatorGroups)
        if (std::strcmp(e.name, name) == 0) return e.group;
    return GroupConversion;
}

// What a check reads of the declaration.
struct OperatorDeclaration {
    // Both references point at objects that CheckOperatorFunctionDeclaration keeps alive during
    // the check; an OperatorDeclaration must not outlive them.
    const std::vector<ParamDesc>& parameters;
    const TypeDesc& returnType;
    bool member;
};

// An ellipsis is an ordinary entry of the list, told apart by its name, and ReadOneParameter
// leaves its type unset. It therefore counts as one parameter, and the checks test for it before
// they look at the type.
bool IsEllipsis(const ParamDesc& p) { return p.name == EllipsisParamName; }

bool AnyEllipsis(const std::vector<ParamDesc>& parameters) {
    for (const ParamDesc& p : parameters)
        if (IsEllipsis(p)) return true;
    return false;
}

bool IsUserDefinedOperand(const ParamDesc& p) {
    return !IsEllipsis(p) && IsClassOrClassReference(p.type);
}

bool IsIntParameter(const ParamDesc& p) {
    return !IsEllipsis(p) && GetBasicTypeCode(p.type) == KindInt;
}

// Exactly `void *` (with `pointer`) or `void` (without).
bool IsExactlyVoid(const TypeDesc& t, bool pointer) {
    if (t.category != CategoryFundamental || t.base.word != KindVoid) return false;
    if (!pointer) return t.modifiers.empty();
    // The modifiers must match exactly: "void **" has two and is refused, and so is "const void
    // *", whose const is a modifier beside the pointer.
    return t.modifiers.size() == 1 && t.modifiers[0].kind == ModPointer;
}

// `code` when the condition holds, else 0 (accepted).
uint32_t RefusedIf(bool condition, uint32_t code) { return condition ? code : 0u; }

// The code of the count rule: 210 below `fewest`, 209 above `most`, else 0.
uint32_t CountRefusal(size_t count, size_t fewest, size_t most) {
    if (count < fewest) return kOperatorTooFewParameters;
    if (count > most) return kOperatorTooManyParameters;
    return 0;
}

// The refusal of a parameter-count rule, then of a "..." among the parameters.
uint32_t CountOrEllipsisRefusal(const std::vector<ParamDesc>& parameters, size_t fewest,
                                size_t most) {
    // The count is judged first, so "(X, ...)" where one parameter is allowed is reported as too
    // many, while "(...)" passes the count and is refused for its ellipsis.
    if (uint32_t code = CountRefusal(parameters.size(), fewest, most)) return code;
    return RefusedIf(AnyEllipsis(parameters), kOperatorEllipsis);
}

// A refused declaration: the code, and for the typed tests the parameter's
// number and the expected type's text.
struct Refusal {
    // 0 means accepted, so "return {}" in the checks below is the passing result.
    uint32_t code = 0;
    // Counted from 1; 0 when the refusal concerns no single parameter.
    uint32_t number = 0;
    const char* expected = nullptr;
};

Refusal WrongParameter(uint32_t number, const char* expected) {
    return {kOperatorParameterType, number, expected};
}

Refusal CheckIncrement(const OperatorDeclaration& d) {
    const std::vector<ParamDesc>& p = d.parameters;
    if (d.member) {
        // No parameter is the prefix form, one int the postfix form.
        if (uint32_t code = CountOrEllipsisRefusal(p, 0, 1)) return {code};
        if (!p.empty() && !IsIntParameter(p[0])) return WrongParameter(1, "signed int");
        return {};
    }
    if (uint32_t code = CountOrEllipsisRefusal(p, 1, 2)) return {code};
    // The count check has ensured that p[0] exists. The class operand must come first here, unlike
    // in CheckOperands, where it may stand in either place.
    if (!IsUserDefinedOperand(p[0])) return {kOperatorParameterNotClass, 1};
    if (p.size() == 2 && !IsIntParameter(p[1])) return WrongParameter(2, "signed int");
    return {};
}

// The non-member forms with one or two operands, at least one user-defined.
Refusal CheckOperands(const std::vector<ParamDesc>& p, size_t fewest, size_t most) {
    if (uint32_t code = CountOrEllipsisRefusal(p, fewest, most)) return {code};
    for (const ParamDesc& parameter : p)
        if (IsUserDefinedOperand(parameter)) return {};
    // "operator+(int, int)" ends up here, whereas "operator+(int, X)" with a class X has returned
    // from the loop at its second parameter.
    return {kOperatorWithoutClassParameter};
}

Refusal CheckAllocation(const OperatorDeclaration& d) {
    // member is true whenever a class was passed to CheckOperatorFunctionDeclaration, so an
    // allocation function can pass only when cls is null.
    if (d.member) return {kOperatorMustBeStatic};
    const std::vector<ParamDesc>& p = d.parameters;
    // There is no upper limit: after the first parameter any others, a "..." included, are
    // accepted, as placement forms need.
    if (p.empty()) return {kOperatorTooFewParameters};
    if (IsEllipsis(p[0]) || GetBasicTypeCode(p[0].type) != KindUnsignedInt)
        return WrongParameter(1, "unsigned int");
    if (!IsExactlyVoid(d.returnType, true)) return {kOperatorReturnType, 0, "void *"};
    return {};
}

Refusal CheckDeallocation(const OperatorDeclaration& d) {
    if (d.member) return {kOperatorMustBeStatic};
    const std::vector<ParamDesc>& p = d.parameters;
    // CountRefusal is used without the ellipsis test, so a lone "..." counts as one parameter and
    // is refused on the next line as not being "void *".
    if (uint32_t code = CountRefusal(p.size(), 1, 1)) return {code};
    if (IsEllipsis(p[0]) || !IsExactlyVoid(p[0].type, true)) return WrongParameter(1, "void *");
    if (!IsExactlyVoid(d.returnType, false)) return {kOperatorReturnType, 0, "void"};
    return {};
}

Refusal CheckGroup(OperatorGroup group, const OperatorDeclaration& d) {
    const std::vector<ParamDesc>& p = d.parameters;
    switch (group) {
    case GroupAssignmentLike:
        if (!d.member) return {kOperatorMustBeMember};
        return {CountOrEllipsisRefusal(p, 1, 1)};
    case GroupIncrement:
        return CheckIncrement(d);
    case GroupUnaryOrBinary:
        // The object itself is the user-defined operand, so a member's parameter may have any
        // type; CheckOperands has to look for one.
        if (d.member) return {CountOrEllipsisRefusal(p, 0, 1)};
        return CheckOperands(p, 1, 2);
    case GroupUnary:
        if (d.member) return {RefusedIf(!p.empty(), kOperatorTooManyParameters)};
        if (uint32_t code = CountOrEllipsisRefusal(p, 1, 1)) return {code};
        if (!IsUserDefinedOperand(p[0])) return {kOperatorParameterNotClass, 1};
        return {};
    case GroupBinary:
        if (d.member) return {CountOrEllipsisRefusal(p, 1, 1)};
        return CheckOperands(p, 2, 2);
    case GroupCall:
        // The one group with no rule on its parameters: their number, their types and a "..." are
        // left open.
        return {RefusedIf(!d.member, kOperatorMustBeMember)};
    case GroupMemberAccess:
        // Whatever a member "->" returns is accepted: a class object returned
        // by value applies its own "->" in turn.
        if (!d.member) return {kOperatorMustBeMember};
        return {RefusedIf(!p.empty(), kOperatorTooManyParameters)};
    case GroupAllocation:
        return CheckAllocation(d);
    case GroupDeallocation:
        return CheckDeallocation(d);
    case GroupConversion:
        if (!d.member) return {kConversionNotMember};
        return {RefusedIf(!p.empty(), kConversionWithParameters)};
    }
    return {};
}

}  // namespace

bool IsClassOrClassReference(const TypeDesc& type) {
    if (GetClassOfType(type)) return true;
    return GetRecordBehindOneLevel(type) != nullptr;
}

// "operator" followed by an operator token, "(" ")", "[" "]", "new" ["[" "]"],
// "delete" ["[" "]"] or a conversion type-id.
ParseOutcome ReadOperatorFunctionName(std::vector<Token>& consumed, ErrorRecord& error,
                                      SymbolRecord* scope, Token& nameToken) {
    // The token is peeked at, not consumed, so a declarator that is not an operator name can be
    // read another way from the same place.
    const Token* next = PeekParserToken();
    if (!next) return ParseEnd;
    if (next->kind != KwOperator) {
        SetErrorAtToken(error, kUnexpectedToken, *next);
        return 1;  // left unread
    }
    NextParserToken(consumed);
    // Taken after "operator", so the give-back below returns the first token of a conversion type
    // and leaves the keyword consumed.
    size_t nameMark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    nameToken = *t;
    switch (t->kind) {
    case KwNew:
    case KwDelete:
        return ReadAllocationName(consumed, error, nameToken);
    case PunctOpenParen:
    case PunctOpenBracket: {
        bool call = t->kind == PunctOpenParen;
        // In "operator()(int)" the first pair is the name and the second the parameter list, so a
        // "(" here is not tried as the start of a type.
        ParseOutcome r = call ? ExpectClosing(consumed, error, PunctCloseParen, ")")
                              : ExpectClosing(consumed, error, PunctCloseBracket, "]");
        if (r != ParseParsed) return r;
        SetTokenText(nameToken, call ? "()" : "[]");
        return ParseParsed;
    }
    default:
        break;
    }
    if (IsOperatorNameToken(t->kind)) return ParseParsed;
    GiveBackTokensSince(consumed, nameMark);
    return ReadConversionName(consumed, error, scope, nameToken);
}

bool CheckOperatorFunctionDeclaration(const TypeDesc& type, ErrorRecord& error, const char* name,
                                      SymbolRecord* cls) {
    static const std::vector<ParamDesc> NoParameters;
    bool function = !type.modifiers.empty() && type.modifiers[0].kind == ModFunction;
    TypeDesc returnType = type;
    // The function modifier is the first one, so removing it leaves the return type: function,
    // pointer over void becomes pointer over void, which IsExactlyVoid accepts for "new".
    if (function) returnType.modifiers.erase(returnType.modifiers.begin());
    OperatorDeclaration d{function ? type.modifiers[0].parameters : NoParameters, returnType,
                          cls != nullptr};
    Refusal refusal = CheckGroup(GroupOfName(name), d);
    if (refusal.code == 0) return true;
    error.code = refusal.code;
    error.firstText = name;
    // expected is null for refusals without a type text, and a null pointer must not be assigned
    // to a string.
    error.secondText = refusal.expected ? refusal.expected : "";
    error.number = refusal.number;
    return false;
}
