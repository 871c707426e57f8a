// "=" and the compound assignments: the right operand converted to the left
// operand's type, reference initialisation by address, member-wise assignment
// of class objects, and the cheaper forms of compound assignments by 0, 1 and
// powers of two. Every result is an lvalue.
#include "core/diagnostic_codes.h"
#include "core/internal_names.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/constant_folding.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/operator_rules.h"
#include "parser/statements/statement_services.h"

namespace {

// The compound assignments that take no float or double operand.
bool IsIntegralOnly(uint32_t code) {
    return code == OpAndAssign || code == OpXorAssign || code == OpOrAssign ||
           code == OpModAssign || code == OpShlAssign || code == OpShrAssign;
}

// The result is the left operand itself, still an lvalue.
RuleResult LeftItself(ExprNode& result) {
    ExprNode left = std::move(result.children[0]);
    result = std::move(left);
    result.lvalue = 1;
    return RuleFinished;
}

// The node becomes `code` over its current children, an lvalue, finished.
RuleResult Rewritten(ExprNode& result, uint32_t code) {
    result.lvalue = 1;
    FinishAsOperatorNode(result, code);
    return RuleFinished;
}

// x *= 1, x /= 1, x += 0, x -= 0, x <<= 0, x >>= 0 give x; x += 1 and x -= 1
// become ++x and --x; multiplying (or dividing an unsigned value) by a power
// of two becomes a shift assignment by an unsigned char count. `result` is the
// finished operator node, kept as it is when nothing is rewritten.
RuleResult CompoundRewrite(uint32_t code, ExprNode& result) {
    ExprNode& count = result.children[1];
    if (count.valueClass != ValueConstant) return RuleOperatorNode;
    double reading = ReadConstantAsDouble(count, GetBasicTypeCode(count.type));
    bool scaling = code == OpMulAssign || code == OpDivAssign;
    if (reading == 1.0) {
        if (scaling) return LeftItself(result);
        if (code == OpAddAssign || code == OpSubAssign) {
            result.children.pop_back();
            return Rewritten(result, code == OpAddAssign ? OpIncrement : OpDecrement);
        }
        return RuleOperatorNode;
    }
    if (reading == 0.0) {
        bool vanishes = code == OpAddAssign || code == OpSubAssign || code == OpShlAssign ||
                        code == OpShrAssign;
        return vanishes ? LeftItself(result) : RuleOperatorNode;
    }
    const TypeDesc& left = result.children[0].type;
    uint32_t kind = left.category == CategoryFundamental ? left.base.word : 0;
    if (!scaling || IsFloatingKind(kind) || (code == OpDivAssign && !IsUnsignedKind(kind)))
        return RuleOperatorNode;
    int32_t k = Log2OfPowerOfTwo(static_cast<uint32_t>(static_cast<int64_t>(reading)));
    if (k < 0) return RuleOperatorNode;
    count.type = MakeFundamentalType(KindUnsignedChar);
    count.value.bits = 0;
    count.value.u8 = static_cast<uint8_t>(k);
    return Rewritten(result, code == OpMulAssign ? OpShlAssign : OpShrAssign);
}

// "+=" and "-=" on a pointer: object pointers only, the offset converted to int.
RuleResult PointerCompound(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                           ErrorRecord* error, SymbolRecord* scope) {
    if (uint32_t refusal = PointerArithmeticRefusal(ClassifyPointerType(left.type)))
        return StoreOperatorError(error, refusal);
    if (!ConvertOperand(right, MakeFundamentalType(KindInt), nullptr, ConvertImplicit, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    return BuildBinaryNode(code, left.type, left, right, result, true);
}

RuleResult Compound(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                    ErrorRecord* error, SymbolRecord* scope) {
    if (GetEnumOfType(right.type)) right.type = MakeFundamentalType(KindInt);
    if (!left.lvalue) return StoreOperatorError(error, kLeftOperandNotLvalue);
    if (GetObjectCvQualifier(left.type) == 1) return StoreOperatorError(error, kAssignToConst);
    if ((code == OpAddAssign || code == OpSubAssign) && ClassifyPointerType(left.type) != NotAPointer)
        return PointerCompound(code, left, right, result, error, scope);
    for (const ExprNode* side : {&left, &right})
        if (!PassesArithmeticCheck(side->type, IsIntegralOnly(code)))
            return StoreOperatorError(error, kOperandTypeMismatch);
    bool shift = code == OpShlAssign || code == OpShrAssign;
    // Between arithmetic types this conversion cannot fail.
    ConvertOperand(right, shift ? MakeFundamentalType(KindUnsignedChar) : left.type, nullptr,
                   ConvertImplicit, scope);
    BuildBinaryNode(code, left.type, left, right, result, true);
    return CompoundRewrite(code, result);
}

// Initialising a reference: the pointer behind it is assigned the address of
// the value converted to the referred type.
RuleResult ReferenceInitialisation(ExprNode& left, ExprNode& right, ExprNode& result,
                                   ErrorRecord* error, SymbolRecord* scope) {
    if (!ConvertOperand(right, left.type, nullptr, ConvertImplicit, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    ExprNode address;
    if (!ApplyPrefixOperatorTaking(OpBitAnd, right, address, nullptr, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    left.type.modifiers[0].kind = ModPointer;
    return BuildBinaryNode(OpAssign, left.type, left, address, result, true);
}

// A class object without an assignment operator of its own is assigned base by
// base and member by member.
RuleResult MemberwiseAssignment(ExprNode& left, ExprNode& right, ExprNode& result,
                                ErrorRecord* error, SymbolRecord* scope) {
    ExprNode destination = MakePlaceholder(PlaceholderObject, left.type, true);
    ExprNode source = MakePlaceholder(PlaceholderSource, right.type, true);
    result.children.push_back(std::move(left));
    result.children.push_back(std::move(right));
    if (!BuildMemberwiseAssignment(destination, source, result.children, scope, 1))
        return StoreOperatorError(error, kOperandTypeMismatch);
    result.kind = NodeExpression;
    result.valueClass = ValueMemberwiseCopy;
    result.lvalue = 1;
    return RuleFinished;
}

RuleResult Assignment(ExprNode& left, ExprNode& right, ExprNode& result, ErrorRecord* error,
                      SymbolRecord* scope) {
    if (!left.lvalue) return StoreOperatorError(error, kLeftOperandNotLvalue);
    if (IsArrayType(left.type)) return StoreOperatorError(error, kArrayAssignment);
    if (IsReferenceType(left.type)) return ReferenceInitialisation(left, right, result, error, scope);
    if (GetObjectCvQualifier(left.type) == 1) return StoreOperatorError(error, kAssignToConst);
    if (GetBasicTypeCode(left.type) == KindVoid) return StoreOperatorError(error, kOperandTypeMismatch);
    if (!ConvertOperand(right, left.type, nullptr, ConvertImplicit, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    result.type = left.type;
    if (GetClassOfType(left.type)) return MemberwiseAssignment(left, right, result, error, scope);
    return BuildBinaryNode(OpAssign, left.type, left, right, result, true);
}

}  // namespace

RuleResult ApplyAssignmentRule(uint32_t code, ExprNode& left, ExprNode& right, ExprNode& result,
                               ErrorRecord* error, SymbolRecord* scope) {
    if (code == OpAssign) return Assignment(left, right, result, error, scope);
    return Compound(code, left, right, result, error, scope);
}
