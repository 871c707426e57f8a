// Operator-function lookup: the user-declared operator or conversion function
// an operator application with class operands stands for. Members of the
// object operand's class come first, then non-members from the namespace of an
// operand's class outwards; overload resolution chooses.
#include <string>

#include "core/class_relations.h"
#include "core/internal_names.h"
#include "core/name_lookup.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/expressions/primary_expressions.h"

namespace {

struct CodeName {
    uint32_t code;
    const char* name;
};

const CodeName OperatorNames[] = {
    {OpComma, ","},        {OpAssign, "="},        {OpAddAssign, "+="},  {OpSubAssign, "-="},
    {OpShlAssign, "<<="},  {OpShrAssign, ">>="},   {OpAndAssign, "&="},  {OpXorAssign, "^="},
    {OpOrAssign, "|="},    {OpLogicalOr, "||"},    {OpLogicalAnd, "&&"}, {OpBitOr, "|"},
    {OpBitXor, "^"},       {OpBitAnd, "&"},        {OpEqual, "=="},      {OpNotEqual, "!="},
    {OpLess, "<"},         {OpGreater, ">"},       {OpLessEqual, "<="},  {OpGreaterEqual, ">="},
    {OpShr, ">>"},         {OpShl, "<<"},          {OpAdd, "+"},         {OpSub, "-"},
    {OpMul, "*"},          {OpDiv, "/"},           {OpMod, "%"},         {OpArrowStar, "->*"},
    {OpNot, "!"},          {OpBitNot, "~"},        {OpSubscript, "[]"},  {OpIncrement, "++"},
    {OpDecrement, "--"},   {OpArrow, "->"},        {OpMulAssign, "*="},  {OpDivAssign, "/="},
};
// The name of every code without an entry of its own.
const char* const OtherOperatorName = "%=";

bool IsConversionCode(uint32_t code) { return code == OpCast || code == OpStaticCast; }

// The function name looked up for the code; for a cast, the conversion
// function's name for the target (without its leading cv when asked).
std::string OperatorName(uint32_t code, const TypeDesc* target, bool withoutCv) {
    if (IsConversionCode(code)) {
        std::string name;
        if (!target) return name;
        if (withoutCv)
            MakeConversionTypeName(name, *target);
        else
            TypeToExternalName(name, *target, GetClassOfType(*target) != nullptr);
        return name;
    }
    for (const CodeName& c : OperatorNames)
        if (c.code == code) return c.name;
    return OtherOperatorName;
}

// The namespace (or the global space) around a class.
SymbolRecord* EnclosingNamespace(SymbolRecord* cls) {
    SymbolRecord* s = cls ? cls->parent : nullptr;
    while (s && s->kind != SymNamespace && s->kind != SymGlobalSpace) s = s->parent;
    return s;
}

// One search of FindOperatorFunction.
struct OperatorSearch {
    uint32_t code;
    ExprNode* left;
    ExprNode* right;
    SymbolRecord* scope;
    bool postfix;  // "++" or "--" after its operand: an int 0 distinguishes it
};

// The operands as the arguments of a non-member.
std::vector<ExprNode> OperandArguments(const OperatorSearch& s) {
    std::vector<ExprNode> arguments;
    if (s.left) arguments.push_back(*s.left);
    if (s.right && !s.postfix) arguments.push_back(*s.right);
    if (s.postfix) arguments.push_back(MakeConstantNode(KindInt, 0));
    return arguments;
}

// Writes the chosen non-member's converted arguments back into the operands.
void WriteBackOperands(const OperatorSearch& s, std::vector<ExprNode>& arguments) {
    size_t i = 0;
    if (s.left) *s.left = std::move(arguments[i++]);
    if (s.right && !s.postfix) *s.right = std::move(arguments[i]);
}

// Resolves the name scope by scope outwards from `start` with the operands as
// arguments: 0 chosen (operands written back), -2 ambiguous, -1 none.
int32_t ResolveOutwards(const OperatorSearch& s, const std::string& name, SymbolRecord* start,
                        SymbolRecord** function) {
    for (SymbolRecord* at = start; at; at = at->parent) {
        SymbolRecord* first = LookupOwnName(name.c_str(), at);
        if (!first) continue;
        std::vector<ExprNode> arguments = OperandArguments(s);
        int32_t r = ResolveOverload(first, NoObject, arguments, AllArguments, function,
                                    ExplicitAllowed, s.scope, ByOwnName);
        if (r == OverloadAmbiguous) return OperatorFunctionAmbiguous;
        if (r == OverloadChosen) {
            WriteBackOperands(s, arguments);
            return OperatorFunctionChosen;
        }
    }
    return NoOperatorFunction;
}

// Non-member candidates from the namespace of the left (else the right)
// operand's class, else from the global space.
int32_t FindNonMember(const OperatorSearch& s, const std::string& name, SymbolRecord** function) {
    SymbolRecord* start = &GlobalSpace;
    for (ExprNode* operand : {s.left, s.right}) {
        SymbolRecord* ns = operand ? EnclosingNamespace(GetClassOfType(operand->type)) : nullptr;
        if (ns && ns != &GlobalSpace) {
            start = ns;
            break;
        }
    }
    return ResolveOutwards(s, name, start, function);
}

// 1 when no member of the name exists; otherwise the lookup's result, with
// `outward` set when no member was viable and the search goes on outwards.
int32_t FindMember(const OperatorSearch& s, const std::string& name, SymbolRecord** function,
                   bool& outward) {
    outward = false;
    ExprNode* objectOperand = s.left ? s.left : s.right;
    SymbolRecord* cls = objectOperand ? GetClassOfType(objectOperand->type) : nullptr;
    if (!cls) return 1;
    BasePath path;
    uint8_t ambiguous = 0;
    SymbolRecord* first = LookupName(name.c_str(), cls, LookupInherited, nullptr, &path, &ambiguous);
    if (ambiguous) return OperatorNameInTwoBases;
    if (!first) return 1;
    SymbolRecord* memberClass = first->parent;
    ExprNode object = *objectOperand;
    uint32_t cv = GetObjectCvQualifier(object.type);
    if (memberClass && memberClass != cls) {
        TypeDesc target = MakeRecordType(memberClass);
        if (cv == 1) target.modifiers.emplace_back(ModConst);
        if (cv == 2) target.modifiers.emplace_back(ModVolatile);
        if (!ConvertOperand(object, target, &path, ConvertToBaseAlongPath, s.scope))
            return NoOperatorFunction;
    }
    std::vector<ExprNode> arguments;
    if (s.left && s.right && !s.postfix) arguments.push_back(*s.right);
    if (s.postfix) arguments.push_back(MakeConstantNode(KindInt, 0));
    int32_t state = cv == 1 ? ConstObject : PlainObject;
    int32_t r = ResolveOverload(first, state, arguments, AllArguments, function, ExplicitAllowed,
                                s.scope, ByOwnName);
    if (r == OverloadAmbiguous) return OperatorFunctionAmbiguous;
    if (r != OverloadChosen) {
        outward = true;
        return NoOperatorFunction;
    }
    if (!CheckMemberAccess(cls, *function, path, s.scope)) return OperatorFunctionInaccessible;
    *objectOperand = std::move(object);
    if (s.left && s.right && !s.postfix) *s.right = std::move(arguments[0]);
    return OperatorFunctionChosen;
}

int32_t FindByName(const OperatorSearch& s, const std::string& name, SymbolRecord** function,
                   bool& retryable) {
    bool outward = false;
    int32_t r = FindMember(s, name, function, outward);
    if (r <= 0 && !outward) return r;
    if (r == 1) {
        r = FindNonMember(s, name, function);
        retryable = r == NoOperatorFunction;
        return r;
    }
    // No viable member: ordinary functions from the scope around the class outwards.
    retryable = true;
    ExprNode* objectOperand = s.left ? s.left : s.right;
    SymbolRecord* cls = GetClassOfType(objectOperand->type);
    return ResolveOutwards(s, name, cls->parent, function);
}

}  // namespace

int32_t FindOperatorFunction(uint32_t code, const TypeDesc* castTarget, ExprNode* left,
                             ExprNode* right, SymbolRecord** function, SymbolRecord* scope) {
    SymbolRecord* chosen = nullptr;
    if (function) *function = nullptr;
    OperatorSearch s{code, left, right, scope, left && (code == OpIncrement || code == OpDecrement)};
    std::string name = OperatorName(code, castTarget, false);
    if (name.empty()) return NoOperatorFunction;
    bool retryable = false;
    int32_t r = FindByName(s, name, &chosen, retryable);
    if (r == NoOperatorFunction && retryable && code == OpCast) {
        std::string plain = OperatorName(code, castTarget, true);
        if (plain != name) r = FindByName(s, plain, &chosen, retryable);
    }
    if (r == OperatorFunctionChosen && function) *function = chosen;
    return r;
}
