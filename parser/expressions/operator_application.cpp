/*
 * Applies an operator to up to three operand nodes and produces the result node. ApplyOperator
 * copies the operands and hands them to ApplyOperatorTaking, which may consume them: it runs
 * preliminary checks, tries an operator function for class operands, and otherwise sends the code
 * to a built-in rule through ApplyRule. A null error record does more than silence messages,
 * because it also skips the preliminary checks, the operator-function step and the change of
 * enumerations to int. The rules answer with a RuleResult that tells a failure from a finished
 * node and from an operator node whose reference type must still be removed.
 */
#include "parser/expressions/operator_application.h"

#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/arithmetic_operators.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_rules.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

bool IsCastCode(uint32_t code) {
    // The named casts are tested as a range, so their codes must stay next to each other.
    return code == OpCast || (code >= OpStaticCast && code <= OpReinterpretCast);
}

uint32_t ModeOfCast(uint32_t code) {
    switch (code) {
    case OpStaticCast: return ConvertStatic;
    case OpDynamicCast: return ConvertDynamic;
    case OpConstCast: return ConvertConst;
    case OpReinterpretCast: return ConvertReinterpret;
    default: return ConvertCStyle;
    }
}

bool StartsWithMemberEntry(const TypeDesc& t) {
    // Matches a member that has not been combined with an object. A pointer to member does not
    // match, because ApplyAddressOf puts a pointer entry in front of the member entry.
    return !t.modifiers.empty() && t.modifiers[0].kind == ModClassMember;
}

// Diagnostic 6 for a bare template name as an operand.
bool IsTemplateName(const ExprNode* n) {
    return n && n->type.category == CategoryTemplateName && n->type.modifiers.empty();
}

// The checks that run before any rule when an error record is given.
bool PassesPreliminaryChecks(ExprNode* left, uint32_t code, ExprNode* right, ExprNode* third,
                             bool prefix, ErrorRecord* error) {
    // A prefix operator has its operand in right and a null left. Null entries are passed over by
    // IsTemplateName.
    ExprNode* checked[] = {prefix ? right : left, prefix ? nullptr : right, third};
    for (ExprNode* n : checked)
        if (IsTemplateName(n)) {
            SymbolRecord* tmpl = n->type.base.record;
            StoreOperatorError(error, kTemplateNeedsArguments, tmpl ? tmpl->name : std::string(),
                               tmpl);
            return false;
        }
    bool memberWithoutObject;
    if (prefix) {
        // Taking the address is the one prefix use of a bare member, since that is how a pointer
        // to member is formed.
        memberWithoutObject = code != OpBitAnd && StartsWithMemberEntry(right->type);
    } else {
        memberWithoutObject = StartsWithMemberEntry(left->type) ||
                              (right && code != OpDot && StartsWithMemberEntry(right->type)) ||
                              (third && StartsWithMemberEntry(third->type));
    }
    if (memberWithoutObject) {
        StoreOperatorError(error, kMemberOutsideSelection);
        return false;
    }
    return true;
}

}  // namespace

// Builds the call in a fixed child order: function, object or empty node, then the arguments. It
// appends to result, which therefore has to arrive empty.
bool BuildOperatorCall(SymbolRecord* function, uint32_t code, ExprNode* left, ExprNode* right,
                       ExprNode& result, ErrorRecord* error, SymbolRecord* scope) {
    result.kind = NodeExpression;
    result.valueClass = ValueCall;
    result.type = function->type;
    // Drops the leading function entry, which leaves the return type as the type of the call.
    if (!result.type.modifiers.empty()) result.type.modifiers.erase(result.type.modifiers.begin());
    result.lvalue = 0;
    ExprNode functionNode = MakeFunctionNode(function);
    result.children.push_back(functionNode);
    // A function outside a class has no object, so an empty node holds that place and both
    // operands become arguments.
    if (!function->parent || function->parent->kind != SymClass) {
        functionNode.kind = NodeEmpty;
        result.children.push_back(std::move(functionNode));
    }
    if (left) result.children.push_back(*left);
    // Postfix "++" and "--" pass no second operand. In the prefix form left is null and the
    // operand itself is in right, so it must be added.
    if (right && ((code != OpIncrement && code != OpDecrement) || !left)) result.children.push_back(*right);
    // The function and the object place are not counted. For a + b a member gives 3 children and a
    // count of 1, a free function 4 children and a count of 2. The subtraction needs at least one
    // operand when the function is a member. It comes before the destructor call is added, which
    // keeps that out of the count.
    result.count.word = static_cast<uint32_t>(result.children.size() - 2);

    SymbolRecord* undefined = nullptr;
    if (IsClassObjectType(result.type, &undefined)) {
        StoreOperatorError(error, kUndefinedClass, undefined ? undefined->name : std::string());
        return false;
    }
    // A returned class object is a temporary that is destroyed after use.
    if (GetClassOfType(result.type) && !IsReferenceType(result.type)) {
        ExprNode returned = MakePlaceholder(PlaceholderObject, result.type, true);
        ErrorRecord scratch;
        if (!BuildDestructorCall(returned, error ? *error : scratch, result.children, scope, 1, 0))
            return false;
    }
    BindVirtualCallStatically(result);
    if (IsReferenceType(result.type)) {
        result.lvalue = 0;
        // A returned reference is dereferenced so that the caller sees the object it refers to;
        // this is why a finished call needs no further reference handling.
        WrapInDereference(result);
    } else {
        // A class object returned by value is marked as an lvalue, which lets ConvertClassObject
        // accept it for a reference.
        result.lvalue = GetClassOfType(result.type) ? 1 : 0;
    }
    return true;
}

namespace {

// -1: no operator function applies; 0: the call was built; 1: failed.
int32_t TryOperatorFunction(uint32_t code, const TypeDesc* castTarget, ExprNode* left,
                            ExprNode* right, ExprNode& result, ErrorRecord* error,
                            SymbolRecord* scope) {
    // The search works on copies, so when no function applies the built-in rule still finds the
    // operands as they were.
    ExprNode leftCopy, rightCopy;
    ExprNode* l = left ? &(leftCopy = *left) : nullptr;
    ExprNode* r = right ? &(rightCopy = *right) : nullptr;
    SymbolRecord* function = nullptr;
    // Both cast spellings are looked up under the static cast code; BuildOperatorCall still gets
    // the original one.
    uint32_t searched = code == OpCast ? OpStaticCast : code;
    int32_t found = FindOperatorFunction(searched, castTarget, l, r, &function, scope);
    if (found == NoOperatorFunction) return -1;
    // A search that found candidates but chose none is an error and does not fall back to the
    // built-in rule.
    if (found != OperatorFunctionChosen || !function) {
        StoreOperatorError(error, kOperandTypeMismatch);
        return 1;
    }
    return BuildOperatorCall(function, code, l, r, result, error, scope) ? 0 : 1;
}

// Whether the operator-function step runs for these operands.
bool WantsOperatorFunction(uint32_t code, ExprNode* left, ExprNode* right, bool prefix) {
    // These codes go straight to their built-in rules, even for class operands.
    if (code == OpConditional || code == OpDotStar || code == OpSizeof) return false;
    if (code == OpDynamicCast || code == OpConstCast || code == OpReinterpretCast) return false;
    bool leftClass = left && GetClassOfType(left->type);
    bool rightClass = right && GetClassOfType(right->type);
    // This also covers C-style and static casts, whose operand is in right, so a class source can
    // be converted by its own function.
    if (prefix) return rightClass;
    // For assignments and subscripts a class on the right side alone does not start the search.
    if (IsAssignmentOperator(code) || code == OpSubscript) return leftClass;
    return leftClass || rightClass;
}

// Codes whose enumeration operands stay enumerations.
bool KeepsEnumerations(uint32_t code, bool prefix) {
    // The range tests depend on the numeric order of the operator codes, so a new code placed
    // inside a range changes how its enumeration operands are treated.
    return (code >= OpComma && code <= OpConditional) || code == OpCast || code == OpIncrement ||
           code == OpDecrement || (code >= OpStaticCast && code <= OpModAssign) ||
           (prefix && code == OpBitAnd);
}

void EnumerationAsInt(ExprNode* n) {
    if (n && GetEnumOfType(n->type)) {
        // Only the type is rewritten; no cast node is added and the value stays as it is.
        n->type.category = CategoryFundamental;
        n->type.base.word = KindInt;
    }
}

bool IsPointerOrArray(const ExprNode& n) {
    return ClassifyPointerType(n.type) != NotAPointer || IsArrayType(n.type);
}

RuleResult Comma(ExprNode& left, ExprNode& right, ExprNode& result) {
    // Two constants fold to the right one, so the result remains a constant.
    if (left.valueClass == ValueConstant && right.valueClass == ValueConstant) {
        result = std::move(right);
        return RuleFinished;
    }
    // Type and lvalue mark are read before right is moved into the children.
    result.type = right.type;
    result.lvalue = right.lvalue;
    result.children.push_back(std::move(left));
    result.children.push_back(std::move(right));
    return FinishAsOperatorNode(result, OpComma);
}

RuleResult Cast(uint32_t code, const TypeDesc* target, ExprNode& operand, ExprNode& result,
                ErrorRecord* error, SymbolRecord* scope) {
    uint32_t failure = code == OpCast ? kBadCStyleCast : kBadNamedCast;
    // ConvertOperand rewrites the operand in place and builds any cast node itself, so the operand
    // is the finished result and no operator node is wrapped around it.
    if (!target || !ConvertOperand(operand, *target, nullptr, ModeOfCast(code), scope))
        return StoreOperatorError(error, failure);
    result = std::move(operand);
    return RuleFinished;
}

// The rule of the code over the (copied) operands.
RuleResult ApplyRule(ExprNode* left, uint32_t code, const TypeDesc* castTarget, ExprNode* right,
                     ExprNode* third, ExprNode& result, ErrorRecord* error, SymbolRecord* scope) {
    bool prefix = !left;
    if (IsCastCode(code)) {
        if (!right)
            return StoreOperatorError(error, code == OpCast ? kBadCStyleCast : kBadNamedCast);
        return Cast(code, castTarget, *right, result, error, scope);
    }
    if (code == OpComma) {
        if (!left || !right) return StoreOperatorError(error, kOperandTypeMismatch);
        return Comma(*left, *right, result);
    }
    if (IsAssignmentOperator(code)) {
        if (!left || !right) return StoreOperatorError(error, kOperandTypeMismatch);
        return ApplyAssignmentRule(code, *left, *right, result, error, scope);
    }
    // Prefix "&" is taken out before the arithmetic test below, so the same code with two operands
    // is not mistaken for it.
    if (prefix && code == OpBitAnd) {
        if (!right) return StoreOperatorError(error, kAddressOfNonLvalue);
        return ApplyAddressOf(*right, result, error, scope);
    }
    // Addition takes a pointer or array on either side, subtraction only on the left. An integer
    // minus a pointer therefore goes to the arithmetic rule.
    bool pointerArithmetic = !prefix && right &&
                             ((code == OpAdd && (IsPointerOrArray(*left) || IsPointerOrArray(*right))) ||
                              (code == OpSub && IsPointerOrArray(*left)));
    bool arithmetic = (code >= OpConditional && code <= OpMod) || code == OpNot || code == OpBitNot;
    // The last condition sends prefix "*" to the pointer rule as a dereference.
    if (arithmetic && !pointerArithmetic && !(prefix && code == OpMul))
        return ApplyArithmeticRule(code, left, right, third, result, error, scope);
    // Dereference, subscript, increments, pointer arithmetic and members; any
    // other code takes the "++"/"--" rule there.
    return ApplyPointerRule(code, left, right, result, error, scope);
}

}  // namespace

RuleResult StoreOperatorError(ErrorRecord* error, uint32_t code, const std::string& name,
                              SymbolRecord* related) {
    // Returns RuleFailed with or without a record, so a rule can store its error and leave in one
    // statement. The name goes into the second text and the first is emptied.
    if (error) {
        error->code = code;
        error->firstText.clear();
        error->secondText = name;
        error->relatedSymbol = related;
    }
    return RuleFailed;
}

RuleResult FinishAsOperatorNode(ExprNode& result, uint32_t code) {
    result.kind = NodeExpression;
    result.valueClass = ValueOperator;
    // The whole value is cleared before the narrower code is written, so no bits of an earlier
    // value remain.
    result.value.bits = 0;
    result.value.u32 = code;
    // This result makes ApplyOperatorTaking turn a reference type into the plain type plus an
    // lvalue mark; RuleFinished leaves the node alone.
    return RuleOperatorNode;
}

RuleResult BuildBinaryNode(uint32_t code, const TypeDesc& type, ExprNode& left, ExprNode& right,
                           ExprNode& result, bool lvalue) {
    result.type = type;  // copied first: it may be one of the operands' types
    result.children.push_back(std::move(left));
    result.children.push_back(std::move(right));
    result.lvalue = lvalue ? 1 : 0;
    return FinishAsOperatorNode(result, code);
}

ExprNode MakeOperatorNode(uint32_t code, const TypeDesc& type, bool lvalue) {
    ExprNode n;
    n.type = type;
    n.lvalue = lvalue ? 1 : 0;
    FinishAsOperatorNode(n, code);
    return n;
}

ExprNode MakeFunctionNode(SymbolRecord* function) {
    ExprNode n;
    n.kind = NodeExpression;
    n.valueClass = ValueNamed;
    n.value.symbol = function;
    // A null function is allowed and gives a named node with an empty type.
    if (function) n.type = function->type;
    return n;
}

ExprNode MakePlaceholder(uint32_t which, const TypeDesc& type, bool lvalue) {
    ExprNode n;
    n.kind = NodeExpression;
    n.valueClass = ValuePlaceholder;
    n.value.u32 = which;
    n.type = type;
    n.lvalue = lvalue ? 1 : 0;
    return n;
}

RuleResult ApplyAddressOf(ExprNode& operand, ExprNode& result, ErrorRecord* error,
                          SymbolRecord* scope) {
    const TypeDesc& t = operand.type;
    bool function = IsFunctionType(t);
    // Functions, arrays and bare members are exempt from the lvalue and bit-field checks.
    if (!function && !IsArrayType(t) && !StartsWithMemberEntry(t)) {
        if (!operand.lvalue) return StoreOperatorError(error, kAddressOfNonLvalue);
        if (GetBitFieldWidth(t) != 0) return StoreOperatorError(error, kAddressOfBitField);
    }
    result.type = t;
    // A function selected as a member may need a member entry in its type; the second child is the
    // member that was selected.
    if (function && operand.valueClass == ValueMemberSelection && operand.children.size() >= 2) {
        const ExprNode& member = operand.children[1];
        SymbolRecord* symbol = member.value.symbol;
        bool memberEntry = true;
        if (member.valueClass == ValueNamed && symbol) {
            BasePath path;
            if (StartsWithMemberEntry(member.type)) path = member.type.modifiers[0].memberPath;
            if (!path.empty()) {
                // The last path entry is the class the member was named through. It is taken off,
                // and the rest is the path given to the access check.
                SymbolRecord* naming = path.back();
                path.pop_back();
                if (!CheckMemberAccess(naming, symbol, path, scope)) {
                    // Reported at once; the address is still built.
                    ErrorRecord denied;
                    SetErrorAt(denied, kInaccessibleMember, CurrentTokenPosition.file,
                               static_cast<uint32_t>(CurrentTokenPosition.line),
                               static_cast<uint32_t>(CurrentTokenPosition.column));
                    denied.secondText = symbol->name;
                    ReportDiagnostic(denied);
                }
            }
            // The address of a static member function is an ordinary function pointer, so it gets
            // no member entry.
            if (symbol->flags & FlagStatic) memberEntry = false;
        }
        if (memberEntry && symbol && symbol->parent) {
            TypeModifier entry(ModClassMember);
            entry.argument.record = symbol->parent;
            // The member entry goes in before the pointer entry below. A non-static function of
            // class C ends up as pointer, member of C, function; a static one as pointer,
            // function.
            result.type.modifiers.insert(result.type.modifiers.begin(), entry);
        }
    }
    result.type.modifiers.insert(result.type.modifiers.begin(), TypeModifier(ModPointer));
    result.children.push_back(std::move(operand));
    result.lvalue = 0;
    return FinishAsOperatorNode(result, OpBitAnd);
}

bool ApplyOperator(const ExprNode* leftIn, uint32_t code, const TypeDesc* castTarget,
                   const ExprNode* rightIn, const ExprNode* thirdIn, ExprNode& result,
                   ErrorRecord* error, SymbolRecord* scope) {
    // The rules rewrite copies; the result may be one of the operands.
    bool prefix = !leftIn;
    bool postfix = !prefix && (code == OpIncrement || code == OpDecrement);
    ExprNode leftCopy, rightCopy, thirdCopy;
    ExprNode* left = leftIn ? &(leftCopy = *leftIn) : nullptr;
    // Operands the operator does not use are not copied: the right one of a postfix "++" or "--",
    // and a third one outside the conditional operator.
    ExprNode* right = rightIn && !postfix ? &(rightCopy = *rightIn) : nullptr;
    ExprNode* third = thirdIn && code == OpConditional ? &(thirdCopy = *thirdIn) : nullptr;
    return ApplyOperatorTaking(left, code, castTarget, right, third, result, error, scope);
}

bool ApplyCast(const TypeDesc& target, const ExprNode& operand, ExprNode& result,
               ErrorRecord* error, SymbolRecord* scope) {
    // A cast is applied in prefix form, with the operand on the right and no left operand.
    return ApplyOperator(nullptr, OpCast, &target, &operand, nullptr, result, error, scope);
}

// Works directly on the given operands and may move from them, so the caller must not rely on
// their contents afterwards. None of them may be the result node, which is reset before they are
// used.
bool ApplyOperatorTaking(ExprNode* left, uint32_t code, const TypeDesc* castTarget,
                         ExprNode* right, ExprNode* third, ExprNode& result, ErrorRecord* error,
                         SymbolRecord* scope) {
    bool prefix = !left;
    bool postfix = !prefix && (code == OpIncrement || code == OpDecrement);
    if (postfix) right = nullptr;
    if (code != OpConditional) third = nullptr;
    TypeDesc target;
    // Copied before the reset below, because the cast target may be a type held inside result.
    if (castTarget) target = *castTarget;
    result = ExprNode();
    if (prefix && !right) {
        StoreOperatorError(error, kOperandTypeMismatch);
        return false;
    }

    bool operatorFunctionStep = false;
    if (error) {
        if (!PassesPreliminaryChecks(left, code, right, third, prefix, error)) return false;
        // Member selection bypasses the operator-function step and the enumeration change, and
        // goes to the pointer rule once the left side is known to be a class object.
        if (code == OpDot) {
            if (!right || !GetClassOfType(left->type)) {
                StoreOperatorError(error, kDotOnNonClass);
                return false;
            }
            return ApplyPointerRule(code, left, right, result, error, scope) != RuleFailed;
        }
    }
    if (error && WantsOperatorFunction(code, left, right, prefix)) {
        operatorFunctionStep = true;
        int32_t tried = TryOperatorFunction(code, castTarget ? &target : nullptr, left, right, result,
                                            error, scope);
        if (tried == 1) return false;
        if (tried == 0) return true;  // the call is complete and carries no reference type
    }
    // Enumerations turn into int only when no operator function was searched for, so operands seen
    // by that search keep their enumeration type for the rule that follows.
    if (error && !operatorFunctionStep && !KeepsEnumerations(code, prefix)) {
        EnumerationAsInt(left);
        EnumerationAsInt(right);
    }
    RuleResult r = ApplyRule(left, code, castTarget ? &target : nullptr, right, third, result,
                             error, scope);
    if (r == RuleFailed) return false;
    // An expression node carries no reference type: an operator node of type int reference becomes
    // int with the lvalue mark set.
    if (r == RuleOperatorNode && IsReferenceType(result.type)) {
        result.type.modifiers.erase(result.type.modifiers.begin());
        result.lvalue = 1;
    }
    return true;
}
