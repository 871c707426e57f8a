/*
 * Applies the built-in operators to operand nodes that are already parsed, with
 * ApplyArithmeticRule as the way in that picks one rule per operator group. A rule checks the
 * operand types, folds constant operands, converts what is left to the types the operator needs
 * and then builds an operator node or hands back one operand when the operation changes nothing.
 * Operands are modified and moved from on the way, so a caller must not use them afterwards.
 * Failures are stored through StoreOperatorError, whose result the rule returns.
 */
#include "parser/expressions/arithmetic_operators.h"

#include "core/class_relations.h"
#include "core/conversion_checks.h"
#include "core/diagnostic_codes.h"
#include "core/internal_names.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/constant_folding.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/statements/statement_services.h"

namespace {

bool IsConstant(const ExprNode& n) { return n.valueClass == ValueConstant; }

// Weaker than PassesArithmeticCheck: a type without a basic type code gets through here.
bool IsVoidOrFloating(const TypeDesc& t) {
    uint32_t kind = GetBasicTypeCode(t);
    return kind == KindVoid || IsFloatingKind(kind);
}

// The FundamentalKind a result's constants are read by (0: unsigned 32 bits).
uint32_t ResultBaseKind(const TypeDesc& t) {
    return t.category == CategoryFundamental ? t.base.word : 0;
}

bool ConvertToBool(ExprNode& n, SymbolRecord* scope) {
    return ConvertOperand(n, MakeFundamentalType(KindBool), nullptr, ConvertImplicit, scope);
}

// Brings the operands to one type: the right one to the left's when the check
// allows it (in `rightMode`), else the left one to the right's.
bool Balance(ExprNode& left, ExprNode& right, TypeDesc& common, SymbolRecord* scope,
             uint32_t rightMode = ConvertImplicit) {
    // The left type is tried first, so when both directions are allowed the order of the operands
    // decides the common type. It is copied out because callers go on to move the operands.
    if (CheckImplicitConversion(left.type, right.type, scope) >= 0) {
        common = left.type;
        return ConvertOperand(right, left.type, nullptr, rightMode, scope);
    }
    common = right.type;
    ConvertOperand(left, right.type, nullptr, ConvertImplicit, scope);
    return true;
}

RuleResult FoldBoth(const ExprNode& left, uint32_t code, const ExprNode& right, ExprNode& result,
                    ErrorRecord* error, SymbolRecord* scope) {
    return FoldBinaryConstants(left, code, right, result, error, scope) ? RuleFinished : RuleFailed;
}

RuleResult FoldOne(uint32_t code, const ExprNode& operand, ExprNode& result, ErrorRecord* error) {
    return FoldPrefixConstant(code, operand, result, error) ? RuleFinished : RuleFailed;
}

// The result is the operand itself, not an lvalue.
RuleResult CopyOf(ExprNode& operand, ExprNode& result) {
    result = std::move(operand);
    // Without this, x + 0 would stay assignable whenever x is.
    result.lvalue = 0;
    return RuleFinished;
}

// Run-time negation. A bool's negation is nonzero exactly when the bool is, so
// it is the bool itself; a "-" node would store 0xFF in it.
RuleResult Negation(ExprNode& operand, ExprNode& result) {
    if (GetBasicTypeCode(operand.type) == KindBool) return CopyOf(operand, result);
    // The type has to be copied before the operand is moved into the children.
    result.type = operand.type;
    result.children.push_back(std::move(operand));
    result.lvalue = 0;
    return FinishAsOperatorNode(result, OpSub);
}

// The class temporary that holds the chosen value of a class-typed "?:".
bool AppendConditionalTemporary(ExprNode& result, SymbolRecord* scope) {
    // Needs result.type to be set to a class type already. The temporary is added as a fourth
    // child after the condition and the two values, and holds its own construction and destruction
    // statements.
    SymbolRecord* cls = GetClassOfType(result.type);
    ExprNode temporary;
    temporary.kind = NodeExpression;
    temporary.valueClass = ValueTemporary;
    temporary.type = result.type;
    temporary.lvalue = 1;
    ExprNode object = MakePlaceholder(PlaceholderObject, result.type, true);
    // The chosen value is an object in memory: as an lvalue it binds to the
    // reference parameter of a user copy constructor.
    ExprNode source = MakePlaceholder(PlaceholderSource, result.type, true);
    AppendHiddenPointerStores(object, temporary.children);
    std::vector<ExprNode> arguments{source};
    SymbolRecord* constructor = nullptr;
    int32_t found = LookupAndResolveCall(cls, arguments, &constructor, scope);
    // A result of -2 ends the attempt; the other outcomes without a constructor go on to
    // BuildConstructorCall, which appends the copying itself.
    if (found == -2) return false;
    if (found == 0 && constructor) {
        if (!CheckMemberAccess(cls, constructor, BasePath{}, scope)) return false;
        temporary.children.push_back(MakeConstructorCall(constructor, object, arguments));
    } else {
        ErrorRecord scratch;
        if (!BuildConstructorCall(object, source, &scratch, temporary.children, scope, 1))
            return false;
    }
    // Taken between the two steps, so that the count covers the construction statements and leaves
    // out the destructor call appended next.
    temporary.count.word = static_cast<uint32_t>(temporary.children.size());
    ErrorRecord scratch;
    if (!BuildDestructorCall(object, scratch, temporary.children, scope, 1, 0)) return false;
    result.children.push_back(std::move(temporary));
    return true;
}

RuleResult Conditional(ExprNode& condition, ExprNode& whenTrue, ExprNode& whenFalse,
                       ExprNode& result, ErrorRecord* error, SymbolRecord* scope) {
    if (IsConstant(condition) && IsConstant(whenTrue) && IsConstant(whenFalse)) {
        if (!ConvertToBool(condition, scope)) return StoreOperatorError(error, kConditionNotBool);
        // The chosen value is a copy because `type` below refers into the original operands and
        // must not change while the copy is converted. For 1 ? 2 : 3 the condition converts to a
        // bool of 1 and the copy is the 2.
        ExprNode chosen = condition.value.u8 ? whenTrue : whenFalse;
        // The type is settled from both values, not just the chosen one, so it does not depend on
        // how the condition turns out.
        const TypeDesc& type = CheckImplicitConversion(whenTrue.type, whenFalse.type, scope) >= 0
                                   ? whenTrue.type
                                   : whenFalse.type;
        if (!ConvertOperand(chosen, type, nullptr, ConvertImplicit, scope))
            return StoreOperatorError(error, kOperandTypeMismatch);
        result = std::move(chosen);
        return RuleFinished;
    }
    if (!ConvertToBool(condition, scope)) return StoreOperatorError(error, kConditionNotBool);
    // Arrays decay before the types are compared; otherwise two strings of different length, such
    // as char[2] and char[3], would meet as unrelated array types instead of as pointers.
    for (ExprNode* value : {&whenTrue, &whenFalse})
        if (IsArrayType(value->type))
            ConvertOperand(*value, DecayedArrayType(value->type), nullptr, ConvertImplicit, scope);
    TypeDesc type;
    bool converted;
    // A literal zero takes the pointer's type whichever side it is on. Left to Balance, c ? 0 : p
    // would first try to bring p to int, the type of the left value.
    if (ClassifyPointerType(whenTrue.type) != NotAPointer && IsIntZeroConstant(whenFalse)) {
        type = whenTrue.type;
        converted = ConvertOperand(whenFalse, type, nullptr, ConvertImplicit, scope);
    } else if (ClassifyPointerType(whenFalse.type) != NotAPointer && IsIntZeroConstant(whenTrue)) {
        type = whenFalse.type;
        converted = ConvertOperand(whenTrue, type, nullptr, ConvertImplicit, scope);
    } else {
        converted = Balance(whenTrue, whenFalse, type, scope);
    }
    if (!converted) return StoreOperatorError(error, kOperandTypeMismatch);
    // Set before AppendConditionalTemporary runs, which reads it to find the class and to type its
    // placeholders.
    result.type = type;
    result.children.push_back(std::move(condition));
    result.children.push_back(std::move(whenTrue));
    result.children.push_back(std::move(whenFalse));
    result.lvalue = 0;
    if (GetClassOfType(type)) {
        if (!AppendConditionalTemporary(result, scope))
            return StoreOperatorError(error, kOperandTypeMismatch);
        // A class result lives in the temporary and so has an address, unlike the scalar results
        // above.
        result.lvalue = 1;
    }
    return FinishAsOperatorNode(result, OpConditional);
}

RuleResult Logical(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                   ErrorRecord* error, SymbolRecord* scope) {
    if (IsConstant(left) && IsConstant(right)) {
        // Only the left side is converted before the outcome is known. For 0 && y or 5 || y with
        // constant y the left bool is the answer, and y is neither converted nor checked.
        if (!ConvertToBool(left, scope)) return StoreOperatorError(error, kOperandNotBool);
        bool decided = code == OpLogicalOr ? left.value.u8 != 0 : left.value.u8 == 0;
        if (decided) return CopyOf(left, result);
        if (!ConvertToBool(right, scope)) return StoreOperatorError(error, kOperandNotBool);
        // Once the left side has not decided, the outcome is the right side as a bool: 1 && 3
        // gives true because 3 converts to true.
        return CopyOf(right, result);
    }
    // A constant on one side only is not enough to fold; both operands are converted and the node
    // is kept.
    if (!ConvertToBool(left, scope) || !ConvertToBool(right, scope))
        return StoreOperatorError(error, kOperandNotBool);
    return BuildBinaryNode(code, MakeFundamentalType(KindBool), left, right, result);
}

// Children [left, right] brought to one type; the result takes that type.
RuleResult BalancedNode(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                        ErrorRecord* error, SymbolRecord* scope) {
    TypeDesc common;
    if (!Balance(left, right, common, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    return BuildBinaryNode(code, common, left, right, result);
}

RuleResult Bitwise(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                   ErrorRecord* error, SymbolRecord* scope) {
    // Checked ahead of folding, so that a constant pair such as 1.5 & 2 is refused instead of
    // being folded.
    if (!PassesArithmeticCheck(left.type, true) || IsVoidOrFloating(right.type))
        return StoreOperatorError(error, kOperandTypeMismatch);
    if (IsConstant(left) && IsConstant(right)) return FoldBoth(left, code, right, result, error, scope);
    return BalancedNode(code, left, right, result, error, scope);
}

RuleResult Comparison(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                      ErrorRecord* error, SymbolRecord* scope) {
    if (IsConstant(left) && IsConstant(right)) return FoldBoth(left, code, right, result, error, scope);
    // Decay has to come first, since the pointer tests below decide which conversions and checks
    // apply.
    for (ExprNode* side : {&left, &right})
        if (IsArrayType(side->type))
            ConvertOperand(*side, DecayedArrayType(side->type), nullptr, ConvertCStyle, scope);
    // For p == 0 the pointer is converted to int, so both sides are compared as ints. Only
    // equality gets this treatment; p < 0 goes on with its pointer type.
    if (code == OpEqual || code == OpNotEqual) {
        TypeDesc intType = MakeFundamentalType(KindInt);
        if (IsIntZeroConstant(left) && ClassifyPointerType(right.type) != NotAPointer)
            ConvertOperand(right, intType, nullptr, ConvertCStyle, scope);
        else if (IsIntZeroConstant(right) && ClassifyPointerType(left.type) != NotAPointer)
            ConvertOperand(left, intType, nullptr, ConvertCStyle, scope);
    }
    // Evaluated after the zero rewrite, because a pointer turned into int must now go through the
    // arithmetic check. Two pointers skip that check, which is meant for numbers.
    bool bothPointers = ClassifyPointerType(left.type) != NotAPointer &&
                        ClassifyPointerType(right.type) != NotAPointer;
    if (!bothPointers &&
        (!PassesArithmeticCheck(left.type, false) || GetBasicTypeCode(right.type) == KindVoid))
        return StoreOperatorError(error, kOperandTypeMismatch);
    // The common type serves only to bring the operands together; the node itself is a bool.
    TypeDesc common;
    if (!Balance(left, right, common, scope, ConvertImplicitNoConst))
        return StoreOperatorError(error, kOperandTypeMismatch);
    return BuildBinaryNode(code, MakeFundamentalType(KindBool), left, right, result);
}

RuleResult Shift(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                 ErrorRecord* error, SymbolRecord* scope) {
    // The operands are not balanced: the result keeps the left type whatever the count's type, so
    // a long count does not widen a char.
    if (!PassesArithmeticCheck(left.type, true) || !PassesArithmeticCheck(right.type, true))
        return StoreOperatorError(error, kOperandTypeMismatch);
    if (IsConstant(left) && IsConstant(right)) return FoldBoth(left, code, right, result, error, scope);
    if (!ConvertOperand(right, MakeFundamentalType(KindUnsignedChar), nullptr, ConvertImplicit, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    // Reading u8 is valid only because the count has just become an unsigned char. A shift by zero
    // is the left operand itself.
    if (IsConstant(right) && right.value.u8 == 0) return CopyOf(left, result);
    TypeDesc type = left.type;
    return BuildBinaryNode(code, type, left, right, result);
}

// x + 0, 0 + x, x - 0 give x; 0 - x is a negation of x.
RuleResult AdditiveWithZero(uint32_t code, ExprNode& result) {
    std::vector<ExprNode>& c = result.children;
    // At most one child is constant here, as Additive folds constant pairs earlier; 2 means there
    // is none. Balance has brought the constant to the result's type, which is why its value is
    // read by that kind.
    size_t zero = IsConstant(c[1]) ? 1 : IsConstant(c[0]) ? 0 : 2;
    if (zero == 2 || ReadConstantAsDouble(c[zero], ResultBaseKind(result.type)) != 0.0)
        return FinishAsOperatorNode(result, code);
    // Covers x + 0, 0 + x and x - 0, where 1 - zero is the index of the other child. What remains
    // is 0 - x, with the constant at index 0.
    if (code == OpAdd || zero == 1) {
        // Moved into a local first, because CopyOf overwrites the result that owns these children.
        ExprNode other = std::move(c[1 - zero]);
        return CopyOf(other, result);
    }
    ExprNode operand = std::move(c[1]);
    // Negation appends its operand, so the old pair must go first or the "-" node would end up
    // with three children.
    c.clear();
    return Negation(operand, result);
}

RuleResult Additive(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                    ErrorRecord* error, SymbolRecord* scope) {
    if (IsConstant(left) && IsConstant(right)) return FoldBoth(left, code, right, result, error, scope);
    if (!PassesArithmeticCheck(left.type, false) || GetBasicTypeCode(right.type) == KindVoid)
        return StoreOperatorError(error, kOperandTypeMismatch);
    // The common type goes straight into the result, where AdditiveWithZero needs it to read the
    // constant.
    if (!Balance(left, right, result.type, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    result.children.push_back(std::move(left));
    result.children.push_back(std::move(right));
    return AdditiveWithZero(code, result);
}

// x * 1, 1 * x, x / 1 give x; multiplying (or dividing an unsigned value) by a
// power of two becomes a shift by an unsigned char count.
RuleResult MultiplicativeRewrite(uint32_t code, ExprNode& result) {
    std::vector<ExprNode>& c = result.children;
    size_t index = 2;
    // A constant on the left counts for multiplication only: 1 * x is x, but 1 / x is not.
    if (IsConstant(c[1]))
        index = 1;
    else if (code == OpMul && IsConstant(c[0]))
        index = 0;
    if (code == OpMod || index == 2) return FinishAsOperatorNode(result, code);
    uint32_t kind = ResultBaseKind(result.type);
    double reading = ReadConstantAsDouble(c[index], kind);
    // Tested before the floating types are turned away, so x * 1.0 is simplified as well.
    if (reading == 1.0) {
        ExprNode other = std::move(c[1 - index]);
        return CopyOf(other, result);
    }
    // Floating values cannot be shifted, and a signed division is not a right shift: -3 / 2 is -1,
    // while an arithmetic shift of -3 by one gives -2.
    if (IsFloatingKind(kind) || (code == OpDiv && !IsUnsignedKind(kind)))
        return FinishAsOperatorNode(result, code);
    // The step through a 64-bit integer keeps negative constants well defined: -1 becomes
    // 0xFFFFFFFF, which is no power of two. For x * 8 the logarithm is 3 and the node becomes x <<
    // 3; a negative logarithm leaves the operator as it is.
    int32_t k = Log2OfPowerOfTwo(static_cast<uint32_t>(static_cast<int64_t>(reading)));
    if (k < 0) return FinishAsOperatorNode(result, code);
    ExprNode& count = c[index];
    count.type = MakeFundamentalType(KindUnsignedChar);
    // The whole value is cleared before the byte is written, so nothing of the wider constant
    // remains beside the count.
    count.value.bits = 0;
    count.value.u8 = static_cast<uint8_t>(k);
    // 8 * x needs its count on the right of the shift. The swap must come after the count is
    // filled in, since `count` refers to the slot and not to the node.
    if (index == 0) std::swap(c[0], c[1]);
    result.lvalue = 0;
    return FinishAsOperatorNode(result, code == OpMul ? OpShl : OpShr);
}

RuleResult Multiplicative(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                          ErrorRecord* error, SymbolRecord* scope) {
    bool remainder = code == OpMod;
    // Only "%" refuses floating operands, on both sides; "*" and "/" take them. The check precedes
    // folding, so constants obey it too.
    if (!PassesArithmeticCheck(left.type, remainder) || GetBasicTypeCode(right.type) == KindVoid ||
        (remainder && IsVoidOrFloating(right.type)))
        return StoreOperatorError(error, kOperandTypeMismatch);
    if (IsConstant(left) && IsConstant(right)) return FoldBoth(left, code, right, result, error, scope);
    if (!Balance(left, right, result.type, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    result.children.push_back(std::move(left));
    result.children.push_back(std::move(right));
    return MultiplicativeRewrite(code, result);
}

RuleResult Prefix(uint32_t code, ExprNode& operand, ExprNode& result, ErrorRecord* error,
                  SymbolRecord* scope) {
    // Read once up front, as the cases below move the operand away.
    bool constant = IsConstant(operand);
    switch (code) {
    case OpAdd: {
        if (constant) return CopyOf(operand, result);
        uint32_t kind = GetBasicTypeCode(operand.type);
        if (kind == KindVoid || (kind == NoBasicType && GetBitFieldWidth(operand.type) == 0))
            return StoreOperatorError(error, kOperandTypeMismatch);
        result = std::move(operand);  // type and lvalue flag unchanged
        return RuleFinished;
    }
    // A run-time operand is checked here and then left to Negation, which has its own answer for
    // bool.
    case OpSub:
        if (constant) return FoldOne(code, operand, result, error);
        if (!PassesArithmeticCheck(operand.type, false))
            return StoreOperatorError(error, kOperandTypeMismatch);
        return Negation(operand, result);
    case OpNot:
        if (constant) return FoldOne(code, operand, result, error);
        if (!ConvertToBool(operand, scope)) return StoreOperatorError(error, kOperandNotBool);
        result.type = MakeFundamentalType(KindBool);
        result.children.push_back(std::move(operand));
        return FinishAsOperatorNode(result, OpNot);
    // Flipping the bits of a bool holding 1 would give 0xFE, which is still nonzero and so still
    // true; that is why a bool needs the logical form.
    case OpBitNot: {
        if (!PassesArithmeticCheck(operand.type, true))
            return StoreOperatorError(error, kOperandTypeMismatch);
        // The complement of a bool is "!", folded or not.
        uint32_t built = GetBasicTypeCode(operand.type) == KindBool ? OpNot : OpBitNot;
        if (constant) return FoldOne(code, operand, result, error);
        result.type = operand.type;
        result.children.push_back(std::move(operand));
        return FinishAsOperatorNode(result, built);
    }
    default:
        return StoreOperatorError(error, kOperandTypeMismatch);
    }
}

}  // namespace

// A type without a basic type code passes only if it is a bit-field, recognised by a nonzero
// width. Void fails in either mode; `rejectFloating` is for operators that work on integers only.
bool PassesArithmeticCheck(const TypeDesc& t, bool rejectFloating) {
    uint32_t kind = GetBasicTypeCode(t);
    if (kind == KindVoid) return false;
    if (kind == NoBasicType) return GetBitFieldWidth(t) != 0;
    return !(rejectFloating && IsFloatingKind(kind));
}

RuleResult ApplyArithmeticRule(uint32_t code, ExprNode* left, ExprNode* right, ExprNode* third,
                               ExprNode& result, ErrorRecord* error, SymbolRecord* scope) {
    // A prefix operator passes its operand as `right` and leaves `left` null, which is how -x is
    // told from a - x; `right` is therefore needed in both forms.
    if (!right) return StoreOperatorError(error, kOperandTypeMismatch);
    if (!left) return Prefix(code, *right, result, error, scope);
    switch (code) {
    // The condition arrives as `left`, the two values as `right` and `third`; the other operators
    // ignore `third`.
    case OpConditional:
        if (!third) return StoreOperatorError(error, kOperandTypeMismatch);
        return Conditional(*left, *right, *third, result, error, scope);
    case OpLogicalOr:
    case OpLogicalAnd:
        return Logical(code, *left, *right, result, error, scope);
    case OpBitOr:
    case OpBitXor:
    case OpBitAnd:
        return Bitwise(code, *left, *right, result, error, scope);
    case OpEqual:
    case OpNotEqual:
    case OpLess:
    case OpGreater:
    case OpLessEqual:
    case OpGreaterEqual:
        return Comparison(code, *left, *right, result, error, scope);
    case OpShr:
    case OpShl:
        return Shift(code, *left, *right, result, error, scope);
    case OpAdd:
    case OpSub:
        return Additive(code, *left, *right, result, error, scope);
    case OpMul:
    case OpDiv:
    case OpMod:
        return Multiplicative(code, *left, *right, result, error, scope);
    default:
        return StoreOperatorError(error, kOperandTypeMismatch);
    }
}
