// Calls of named functions and member functions (chosen by overload
// resolution), of function pointers and function-typed expressions (arguments
// matched against the one parameter list), of pointers to member functions
// (the selected object passed as `this`) and of class objects with an
// "operator()". The call node replaces the operand.
#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/name_lookup.h"
#include "core/operator_codes.h"
#include "core/readable_names.h"
#include "core/templates.h"
#include "core/token_kinds.h"
#include "core/type_queries.h"
#include "parser/expressions/calls.h"
#include "parser/expressions/expression_constructs.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/operator_reader.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

// One call being built.
struct CallBuild {
    SymbolRecord* scope;
    ErrorRecord& error;
    const Token& open;
    std::vector<Token>& consumed;
    size_t entry;  // consumed tokens before the arguments
    ExprNode call;
};

// Stores the diagnostic at the "(" and gives back what the call read: a
// positive count (the "(" counted too).
ParseOutcome Fail(CallBuild& b, uint32_t code, const std::string& firstText = std::string(),
                  const std::string& secondText = std::string(), SymbolRecord* related = nullptr) {
    SetErrorAtToken(b.error, code, b.open);
    if (!firstText.empty()) b.error.firstText = firstText;
    b.error.secondText = secondText;
    b.error.relatedSymbol = related;
    return 1 + GiveBackTokensSince(b.consumed, b.entry);
}

std::string ReadableName(const SymbolRecord& r) {
    std::string out;
    return PrintSymbolName(out, r.name.c_str());
}

int32_t ObjectState(const ExprNode& object) {
    if (object.kind == NodeEmpty) return NoObject;
    return GetObjectCvQualifier(object.type) == 1 ? ConstObject : PlainObject;
}

// The overload result, with -3 for a const object whose only viable
// candidates are non-const members.
int32_t Resolve(SymbolRecord* first, int32_t state, std::vector<ExprNode>& arguments,
                SymbolRecord** chosen, SymbolRecord* scope, uint8_t byTemplateName) {
    int32_t r = ResolveOverload(first, state, arguments, CallNodeArguments, chosen, ExplicitAllowed,
                                scope, byTemplateName);
    if (r != OverloadNoneViable || state != ConstObject) return r;
    std::vector<ExprNode> probe = arguments;
    SymbolRecord* ignored = nullptr;
    return ResolveOverload(first, PlainObject, probe, CallNodeArguments, &ignored, ExplicitAllowed,
                           scope, byTemplateName) == 0
               ? -3
               : r;
}

ExprNode EmptyNode() { return ExprNode(); }

// The function's return type: its type without a leading cv, pointer and the
// function entry.
TypeDesc ReturnType(const TypeDesc& functionType) {
    TypeDesc t = functionType;
    auto& m = t.modifiers;
    if (!m.empty() && (m[0].kind == ModConst || m[0].kind == ModVolatile)) m.erase(m.begin());
    if (!m.empty() && m[0].kind == ModPointer) m.erase(m.begin());
    if (!m.empty() && m[0].kind == ModFunction) m.erase(m.begin());
    return t;
}

// Types the finished call node: return type, count word, the destruction of a
// returned class object, virtual dispatch and a reference result's indirection.
ParseOutcome Finish(CallBuild& b, ExprNode& operand) {
    ExprNode& call = b.call;
    call.kind = NodeExpression;
    call.valueClass = ValueCall;
    call.type = ReturnType(call.children[0].type);
    call.count.word = static_cast<uint32_t>(call.children.size() - 2);
    call.file = b.open.file;
    call.line = static_cast<uint32_t>(b.open.line);
    call.column = static_cast<uint32_t>(b.open.column);
    SymbolRecord* cls = GetClassOfType(call.type);
    bool reference = IsReferenceType(call.type);
    call.lvalue = cls && !reference ? 1 : 0;
    if (cls && !reference) {
        if (cls->state == StateDeclared) return Fail(b, kUndefinedClass, "", ReadableName(*cls));
        if (cls->flags & FlagAbstract) return Fail(b, kAbstractReturnType, "", ReadableName(*cls));
        // The returned temporary's destruction; a refusal without a
        // diagnostic leaves the call without destruction work.
        ExprNode returned = MakePlaceholder(PlaceholderObject, call.type, true);
        ErrorRecord scratch;
        if (!BuildDestructorCall(returned, scratch, call.children, b.scope, 1, 0) && scratch.code) {
            b.error = scratch;
            if (b.error.file < 0) {
                b.error.file = b.open.file;
                b.error.line = static_cast<uint32_t>(b.open.line);
                b.error.column = static_cast<uint32_t>(b.open.column);
            }
            return 1 + GiveBackTokensSince(b.consumed, b.entry);
        }
    }
    BindVirtualCallStatically(call);
    if (reference) WrapInDereference(call);
    operand = std::move(call);
    return ParseParsed;
}

// Reads the arguments into the call node; a positive count is the failure.
ParseOutcome ReadArguments(CallBuild& b) {
    ParseOutcome r = ReadCallArguments(b.scope, b.error, b.call.children, b.consumed, &b.open);
    if (r > 0) return r + 1 + GiveBackTokensSince(b.consumed, b.entry);
    return r;
}

// A named function or member function: overload resolution among its name.
ParseOutcome CallNamed(CallBuild& b, ExprNode& function, ExprNode& object,
                       SymbolRecord* throughClass, const BasePath& path) {
    SymbolRecord* named = function.value.symbol;
    b.call.children.push_back(function);
    b.call.children.push_back(object);
    if (ParseOutcome r = ReadArguments(b)) return r;
    SymbolRecord* chosen = nullptr;
    // A name with explicit template arguments names its instance alone; the
    // other instances of the template are no candidates for it.
    uint8_t byTemplateName = GetTemplateOfInstance(named) ? 0 : 1;
    int32_t r = Resolve(named, ObjectState(object), b.call.children, &chosen, b.scope,
                        byTemplateName);
    std::string name = ReadableName(*named);
    if (r == OverloadNoneViable) return Fail(b, kNoMatchingOverload, name);
    if (r == OverloadAmbiguous) return Fail(b, kAmbiguousOverload, name);
    if (r != OverloadChosen) return Fail(b, kNonConstCallOnConst, name);
    if (throughClass && !CheckMemberAccess(throughClass, chosen, path, b.scope))
        return Fail(b, kInaccessibleMember, "", name);
    b.call.children[0] = MakeFunctionNode(chosen);
    if (chosen->flags & FlagStatic) b.call.children[1] = EmptyNode();
    return ParseParsed;
}

// The function entry of a callee's type and its parameters.
std::vector<ParamDesc>* CalleeParameters(TypeDesc& type) {
    for (TypeModifier& m : type.modifiers)
        if (m.kind == ModFunction) return &m.parameters;
    return nullptr;
}

// A function pointer or function-typed expression: the arguments are matched
// against its one parameter list.
ParseOutcome CallThroughType(CallBuild& b, ExprNode& callee, ExprNode& object) {
    b.call.children.push_back(callee);
    b.call.children.push_back(object);
    if (ParseOutcome r = ReadArguments(b)) return r;
    std::vector<ParamDesc>* parameters = CalleeParameters(b.call.children[0].type);
    uint32_t e = 0, s = 0, q = 0;
    if (!parameters || !MatchArguments(*parameters, b.call.children, 2, 0, e, s, q, b.scope))
        return Fail(b, kFunctionPointerArgumentMismatch, "");
    return ParseParsed;
}

// A class object with an "operator()".
ParseOutcome CallObject(CallBuild& b, ExprNode& object) {
    SymbolRecord* cls = GetClassOfType(object.type);
    b.call.children.push_back(ExprNode());
    b.call.children.push_back(object);
    if (ParseOutcome r = ReadArguments(b)) return r;
    BasePath path;
    uint8_t ambiguous = 0;
    SymbolRecord* first = LookupName("()", cls, LookupInherited, nullptr, &path, &ambiguous);
    if (ambiguous) return Fail(b, kOperatorInSeveralBases, "", "()", cls);
    if (!first) return Fail(b, kNoCallOperator, "", "", cls);
    ExprNode& self = b.call.children[1];
    uint32_t cv = GetObjectCvQualifier(self.type);
    if (first->parent && first->parent != cls) {
        TypeDesc target = MakeRecordType(first->parent);
        if (cv == 1) target.modifiers.emplace_back(ModConst);
        if (cv == 2) target.modifiers.emplace_back(ModVolatile);
        if (!ConvertOperand(self, target, &path, ConvertToBaseAlongPath, b.scope))
            return Fail(b, kNoMatchingOperator, "()");
    }
    SymbolRecord* chosen = nullptr;
    int32_t r = Resolve(first, ObjectState(self), b.call.children, &chosen, b.scope, 0);
    if (r == OverloadNoneViable) return Fail(b, kNoMatchingOperator, "()");
    if (r == OverloadAmbiguous) return Fail(b, kAmbiguousOperator, "()");
    if (r != OverloadChosen) return Fail(b, kNonConstCallOnConst, "()");
    if (!CheckMemberAccess(cls, chosen, path, b.scope))
        return Fail(b, kInaccessibleMember, "", "()");
    b.call.children[0] = MakeFunctionNode(chosen);
    return ParseParsed;
}

// Takes a leading pointer-to-member entry (with its pointer) off a member's type.
void DropMemberEntry(TypeDesc& t) {
    auto& m = t.modifiers;
    if (m.size() >= 2 && m[0].kind == ModPointer && m[1].kind == ModClassMember)
        m.erase(m.begin(), m.begin() + 2);
    else if (!m.empty() && m[0].kind == ModClassMember)
        m.erase(m.begin());
}

ParseOutcome CallOperand(CallBuild& b, ExprNode& operand) {
    if (GetClassOfType(operand.type)) return CallObject(b, operand);
    uint32_t level = GetFunctionTypeLevel(operand.type);
    // A function template, also a member template named through its class.
    const std::vector<TypeModifier>& entries = operand.type.modifiers;
    bool templateName = operand.type.category == CategoryTemplateName &&
                        (entries.empty() || (entries.size() == 1 && entries[0].kind == ModClassMember));
    if (level == 0 && !templateName) return Fail(b, kCallOfNonFunction);
    ExprNode object;
    ExprNode function;
    SymbolRecord* throughClass = nullptr;
    BasePath path;
    if (operand.valueClass == ValueMemberSelection && (level == 1 || templateName) &&
        operand.children.size() == 2) {
        // The selected object is passed as `this`, already converted to the
        // member's class; a pointer to member is called through its indirection.
        object = operand.children[0];
        function = operand.children[1];
        DropMemberEntry(function.type);
        if (function.valueClass == ValueNamed && function.value.symbol) {
            throughClass = GetClassOfType(object.type);
            return CallNamed(b, function, object, throughClass, path);
        }
        return CallThroughType(b, function, object);
    }
    if (operand.valueClass == ValueNamed && operand.value.symbol && (level == 1 || templateName))
        return CallNamed(b, operand, object, nullptr, path);
    if (level == 2) {
        ExprNode pointer = operand;
        if (!ApplyPrefixOperator(OpMul, pointer, function, nullptr, b.scope))
            return Fail(b, kCallOfNonFunction);
        return CallThroughType(b, function, object);
    }
    return CallThroughType(b, operand, object);
}

}  // namespace

// argument-list: [ assignment-expression { "," assignment-expression } ] ")"
ParseOutcome ReadCallArguments(SymbolRecord* scope, ErrorRecord& error,
                               std::vector<ExprNode>& arguments, std::vector<Token>& consumed,
                               const Token* open) {
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctCloseParen) return ParseParsed;
    GiveBackTokensSince(consumed, mark);
    for (;;) {
        ExprNode argument;
        ParseOutcome r = ParseParsed;
        bool taken = open && TakeArgumentProbe(*open, scope, argument, consumed, r);
        open = nullptr;
        if (!taken) r = ParseAssignmentExpression(scope, error, argument, consumed);
        if (r < 0) return r;
        if (r > 0) return r + GiveBackTokensSince(consumed, mark);
        if (!argument.type.modifiers.empty() && argument.type.modifiers[0].kind == ModFunction) {
            ExprNode address;
            if (ApplyPrefixOperator(OpBitAnd, argument, address, nullptr, scope))
                argument = std::move(address);
        }
        arguments.push_back(std::move(argument));
        t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        if (t->kind == PunctCloseParen) return ParseParsed;
        if (t->kind == PunctComma) continue;
        SetErrorAtToken(error, kExpectedOtherToken, *t);
        error.secondText = ")";
        return GiveBackTokensSince(consumed, mark);
    }
}

// call: operand "(" argument-list
ParseOutcome ParseCallAfterOperand(SymbolRecord* scope, ErrorRecord& error, ExprNode& operand,
                                   const Token& open, std::vector<Token>& consumed) {
    CallBuild b{scope, error, open, consumed, consumed.size(), ExprNode()};
    ParseOutcome r = CallOperand(b, operand);
    if (r != ParseParsed) return r;
    return Finish(b, operand);
}
