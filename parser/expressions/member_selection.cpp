// Member selection after an operand: "." and "->" with the member's name,
// destructor names, operator-function names and base-qualified members.
// "->" is "." on the indirection of its operand, reached through the class's
// own operator-> when the operand is a class object. The semantic step is the
// "." rule of operator application.
#include <algorithm>

#include "core/class_relations.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/operator_codes.h"
#include "core/qualified_names.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/expressions/expression_constructs.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/primary_expressions.h"
#include "preprocessor/token_stream.h"

namespace {

// The state of one selection.
struct Selection {
    SymbolRecord* scope;
    ErrorRecord& error;
    ExprNode& operand;
    const Token& op;
    std::vector<Token>& consumed;

    // Diagnostic `code` at `at`: a failure with every token consumed here given back.
    ParseOutcome FailAt(uint32_t code, const Token& at) {
        SetErrorAtToken(error, code, at);
        return ParseOutcome(1);
    }
    // A diagnostic reported at once: -1 when the host says stop, else -2.
    static ParseOutcome ReportNow(const ErrorRecord& e) {
        return ReportDiagnostic(e) ? ParseStop : ParseWrong;
    }
    // Places the error of an application at `at`, its text as first text.
    void PlaceAt(const Token& at) {
        error.file = at.file;
        error.line = static_cast<uint32_t>(at.line);
        error.column = static_cast<uint32_t>(at.column);
        error.firstText = at.text;
    }
};

// The member operator-> of `cls` that "->" on an object of it calls, or 0 with
// the diagnostic stored (169 reported at once: -1 or -2).
ParseOutcome FindArrowFunction(Selection& s, SymbolRecord* cls, SymbolRecord** function,
                               BasePath& path) {
    uint8_t ambiguous = 0;
    SymbolRecord* found = LookupName("->", cls, LookupInherited, nullptr, &path, &ambiguous);
    if (ambiguous) {
        ErrorRecord e;
        SetErrorAtToken(e, kOperatorInSeveralBases, s.op);
        e.firstText = e.secondText = "->";
        e.relatedSymbol = cls;
        return Selection::ReportNow(e);
    }
    if (!found) {
        s.FailAt(kOperatorNotAMember, s.op);
        s.error.relatedSymbol = cls;
        return 1;
    }
    BasePath accessPath = path;
    if (!CheckMemberAccess(cls, found, accessPath, s.scope)) {
        s.FailAt(kInaccessibleMember, s.op);
        s.error.secondText = "->";
        return 1;
    }
    *function = found;
    return ParseParsed;
}

// operand -> : the call of the class's operator-> on the operand, whose
// result must be a pointer.
ParseOutcome CallArrowOperator(Selection& s, SymbolRecord* cls) {
    SymbolRecord* function = nullptr;
    BasePath path;
    ParseOutcome r = FindArrowFunction(s, cls, &function, path);
    if (r != ParseParsed) return r;
    ExprNode object = std::move(s.operand);
    if (function->parent != cls && function->parent && function->parent->kind == SymClass) {
        TypeDesc target = MakeRecordType(function->parent);
        uint32_t qualifier = GetObjectCvQualifier(object.type);
        if (qualifier == 1) target.modifiers.emplace_back(ModConst);
        if (qualifier == 2) target.modifiers.emplace_back(ModVolatile);
        ConvertOperand(object, target, &path, ConvertToBaseAlongPath, s.scope);
    }
    TypeDesc returned = function->type;
    if (!returned.modifiers.empty()) returned.modifiers.erase(returned.modifiers.begin());
    if (ClassifyPointerType(returned) == NotAPointer) {
        s.FailAt(kArrowOperatorReturnsNonPointer, s.op);
        s.error.relatedSymbol = function;
        return 1;
    }
    ExprNode call;
    call.kind = NodeExpression;
    call.valueClass = ValueCall;
    call.type = returned;
    ExprNode callee = MakeNamedEntity(function);
    callee.lvalue = 0;
    call.children.push_back(std::move(callee));
    call.children.push_back(std::move(object));
    call.count.word = 0;
    BindVirtualCallStatically(call);
    s.operand = std::move(call);
    return ParseParsed;
}

// "->" made "." : the operand becomes its indirection.
ParseOutcome ReduceArrow(Selection& s) {
    if (SymbolRecord* cls = GetClassOfType(s.operand.type)) {
        ParseOutcome r = CallArrowOperator(s, cls);
        if (r != ParseParsed) return r;
    } else if (ClassifyPointerType(s.operand.type) == NotAPointer && !IsArrayType(s.operand.type)) {
        Token* next = NextParserToken(s.consumed);
        if (!next) return ParseEnd;
        bool tilde = next->kind == PunctTilde;
        GiveBackTokensSince(s.consumed, s.consumed.size() - 1);
        if (!tilde) return s.FailAt(kArrowOnNonClass, s.op);
    }
    ExprNode pointer = std::move(s.operand);
    if (!ApplyPrefixOperatorTaking(OpMul, pointer, s.operand, &s.error, s.scope)) {
        s.PlaceAt(s.op);
        return 1;
    }
    return ParseParsed;
}

// The member found (through the bases on `path`), selected from the operand
// by operator application.
ParseOutcome SelectMember(Selection& s, SymbolRecord* member, const Token& name,
                          const BasePath& path) {
    ExprNode right = MakeMemberEntity(member);
    right.type.modifiers[0].memberPath = path;
    ExprNode object = std::move(s.operand);
    if (!ApplyOperatorTaking(&object, OpDot, nullptr, &right, nullptr, s.operand, &s.error,
                             s.scope)) {
        uint32_t code = s.error.code;
        std::string second = s.error.secondText;
        SetErrorAtToken(s.error, code, name);
        s.error.secondText = second;
        return 1;
    }
    return ParseParsed;
}

// "~" name after ".": the class's destructor, or on a class without one an
// empty operation when "(" ")" follows.
ParseOutcome SelectDestructor(Selection& s, SymbolRecord* cls) {
    Token name;
    ErrorRecord nameError;
    ParseOutcome r = ReadNameAndLookup(nullptr, LookupMembers, s.scope, nameError, name,
                                       s.consumed, nullptr, nullptr, nullptr, nullptr);
    if (r < 0) return r;
    if (r > 0) return Selection::ReportNow(nameError);
    if (cls) {
        if (SymbolRecord* destructor = FindChildRecordInList(*cls))
            return SelectMember(s, destructor, name, BasePath());
    }
    for (TokenKind expected : {PunctOpenParen, PunctCloseParen}) {
        Token* t = NextParserToken(s.consumed);
        if (!t) return ParseEnd;
        if (t->kind != expected) {
            s.FailAt(kExpectedOtherToken, *t);
            s.error.secondText = expected == PunctOpenParen ? "(" : ")";
            return 1;
        }
    }
    s.operand = ExprNode();
    s.operand.kind = NodeExpression;
    s.operand.type = MakeFundamentalType(KindVoid);
    return ParseParsed;
}

// An enumerator named through an object: the enumerator's constant.
void SelectEnumerator(Selection& s, const EnumeratorEntry& enumerator) {
    s.operand = MakeConstantNode(KindInt, static_cast<uint32_t>(enumerator.value));
    s.operand.type = MakeRecordType(enumerator.owningEnum);
}

// A member name that no lookup read: an operator-function name of the class,
// or else a right operand such as Base::m parsed by the expression parser.
ParseOutcome SelectUnnamedMember(Selection& s, SymbolRecord* cls, ParseOutcome nameCount) {
    Token operatorName;
    ErrorRecord local;
    ParseOutcome o = ReadOperatorFunctionName(s.consumed, local, s.scope, operatorName);
    if (o < 0) {
        AssignErrorRecord(s.error, local);
        return o;
    }
    if (o == 0) {
        uint8_t ambiguous = 0;
        BasePath path;
        SymbolRecord* found = LookupName(operatorName.text.c_str(), cls, LookupInherited, nullptr,
                                         &path, &ambiguous);
        if (ambiguous) {
            ErrorRecord e;
            SetErrorAtToken(e, kOperatorInSeveralBases, operatorName);
            e.relatedSymbol = cls;
            return Selection::ReportNow(e);
        }
        if (!found) {
            s.FailAt(kOperatorNotAMember, operatorName);
            s.error.relatedSymbol = cls;
            return 1;
        }
        return SelectMember(s, found, operatorName, path);
    }
    if (o > nameCount) AssignErrorRecord(s.error, local);
    ExprNode right;
    ErrorRecord operandError;
    ParseOutcome r = ParseExpression(s.scope, operandError, right, 1, 1, 18, s.consumed, OpDot, cls);
    if (r != ParseParsed) {
        if (r < 0 || r > std::max(o, nameCount)) AssignErrorRecord(s.error, operandError);
        return r < 0 ? r : std::max(r, std::max(o, nameCount));
    }
    ExprNode object = std::move(s.operand);
    if (!ApplyOperatorTaking(&object, OpDot, nullptr, &right, nullptr, s.operand, &s.error,
                             s.scope)) {
        s.PlaceAt(s.op);
        return 1;
    }
    CallNamedMemberDirectly(s.operand);
    return ParseParsed;
}

// Whether the next token is "::" (only looked at).
bool NextIsScope(std::vector<Token>& consumed) {
    Token* next = NextParserToken(consumed);
    if (!next) return false;
    bool scope = next->kind == PunctScope;
    GiveBackTokensSince(consumed, consumed.size() - 1);
    return scope;
}

// The number N of a numbered member token: "成員號_" followed by decimal digits.
bool NumberedMemberIndex(const Token& t, uint32_t& n) {
    static const std::string prefix = "成員號_";
    if (t.kind != TokenIdentifier || t.text.size() <= prefix.size() ||
        t.text.compare(0, prefix.size(), prefix) != 0)
        return false;
    uint64_t value = 0;
    for (size_t i = prefix.size(); i < t.text.size(); ++i) {
        char c = t.text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint32_t(c - '0');
        if (value > UINT32_MAX) return false;
    }
    n = static_cast<uint32_t>(value);
    return true;
}

// The debugger's numbered member token after ".": the N-th base of the class
// (the operand retyped as that base) or its N-th data member. 1 with nothing
// consumed when the next token is none, or its number names nothing.
ParseOutcome SelectNumberedMember(Selection& s, SymbolRecord& cls) {
    Token* t = NextParserToken(s.consumed);
    if (!t) return ParseEnd;
    const Token token = *t;
    uint32_t n = 0;
    TypeDesc base;
    SymbolRecord* member = nullptr;
    int32_t found = NumberedMemberIndex(token, n) ? FindClassMemberByIndex(cls, n, &base, &member)
                                                  : -1;
    if (found == -2) {
        ConvertOperand(s.operand, base, nullptr, ConvertRetype, s.scope);
        return ParseParsed;
    }
    if (found == 0) return SelectMember(s, member, token, BasePath());
    GiveBackTokensSince(s.consumed, s.consumed.size() - 1);
    return 1;
}

// operand "." member.
ParseOutcome SelectAfterDot(Selection& s) {
    SymbolRecord* cls = GetClassOfType(s.operand.type);
    Token* t = NextParserToken(s.consumed);
    if (!t) return ParseEnd;
    // The debugger's expressions have no destructor names: there "~" is a complement.
    if (t->kind == PunctTilde && !DebuggerExpressionMode) return SelectDestructor(s, cls);
    GiveBackTokensSince(s.consumed, s.consumed.size() - 1);
    if (!cls) return s.FailAt(kDotOnNonClass, s.op);
    if (DebuggerExpressionMode) {
        ParseOutcome numbered = SelectNumberedMember(s, *cls);
        if (numbered <= 0) return numbered;
    }

    Token name;
    SymbolRecord* found = nullptr;
    const EnumeratorEntry* enumerator = nullptr;
    BasePath path;
    ErrorRecord nameError;
    size_t mark = s.consumed.size();
    ParseOutcome r = ReadNameAndLookup(cls, LookupInherited, s.scope, nameError, name, s.consumed,
                                       &found, &enumerator, &path, nullptr);
    if (r < 0) {
        AssignErrorRecord(s.error, nameError);
        return r;
    }
    if (r == 0 && NextIsScope(s.consumed)) {
        // Class::member: the class named is the qualifier, not the member
        GiveBackTokensSince(s.consumed, mark);
        return SelectUnnamedMember(s, cls, 0);
    }
    if (r > 0) {
        AssignErrorRecord(s.error, nameError);
        return SelectUnnamedMember(s, cls, r);
    }
    if (enumerator) {
        SelectEnumerator(s, *enumerator);
        return ParseParsed;
    }
    if (found->kind == SymUsingDeclaration && UsingTarget(*found))
        found = UsingTarget(*found);
    if (found->kind != SymVariable && found->kind != SymFunctionTemplate) {
        s.FailAt(kNotADataOrFunctionMember, name);
        s.error.secondText = cls->name;
        s.error.relatedSymbol = found;
        return 1;
    }
    if (found->parent && NamesMatchIgnoringTilde(found->name, found->parent->name))
        return s.FailAt(kExplicitConstructorCall, name);
    return SelectMember(s, found, name, path);
}

}  // namespace

void CallNamedMemberDirectly(ExprNode& selection) {
    if (selection.valueClass != ValueMemberSelection || selection.children.size() < 2 ||
        !IsFunctionType(selection.type))
        return;
    ExprNode& object = selection.children[0];
    if (object.valueClass == ValueOperator && object.value.u32 == OpCast) {
        object.count.word &= ~0xFFu;
        return;
    }
    ExprNode cast = MakeOperatorNode(OpCast, object.type, object.lvalue != 0);
    cast.children.push_back(std::move(object));
    object = std::move(cast);
}

ParseOutcome ParseMemberSelection(SymbolRecord* scope, ErrorRecord& error, ExprNode& operand,
                                  uint32_t code, const Token& op, std::vector<Token>& consumed) {
    Selection s{scope, error, operand, op, consumed};
    if (code == OpArrow) {
        ParseOutcome r = ReduceArrow(s);
        if (r != ParseParsed) return r;
    }
    return SelectAfterDot(s);
}
