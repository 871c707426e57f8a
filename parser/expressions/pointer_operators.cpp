// Indirection, subscripts, increments, pointer arithmetic and member selection
// ("." and the pointer-to-member operators ".*" and "->*"). Pointer arithmetic
// is built over object pointers only: the code generator scales the offset by
// the size of the element, which a void, function, member or incomplete class
// pointee does not have.
#include "core/class_relations.h"
#include "core/conversion_checks.h"
#include "core/diagnostic_codes.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/operator_rules.h"

namespace {

bool IsCv(const TypeModifier& m) { return m.kind == ModConst || m.kind == ModVolatile; }

// The type without a leading const or volatile entry and then without its
// leading (pointer) entry: what the pointer points at.
TypeDesc PointeeType(TypeDesc t) {
    if (!t.modifiers.empty() && IsCv(t.modifiers[0])) t.modifiers.erase(t.modifiers.begin());
    if (!t.modifiers.empty()) t.modifiers.erase(t.modifiers.begin());
    return t;
}

// An array operand is cast to the pointer its leading array entry becomes.
void DecayArray(ExprNode& n, SymbolRecord* scope) {
    if (IsArrayType(n.type)) ConvertOperand(n, DecayedArrayType(n.type), nullptr, ConvertCStyle, scope);
}

bool IsPointerOrArray(const ExprNode& n) {
    return ClassifyPointerType(n.type) != NotAPointer || IsArrayType(n.type);
}

bool ConvertToInt(ExprNode& n, SymbolRecord* scope) {
    return ConvertOperand(n, MakeFundamentalType(KindInt), nullptr, ConvertImplicit, scope);
}

RuleResult Dereference(ExprNode& operand, ExprNode& result, ErrorRecord* error,
                       SymbolRecord* scope) {
    if (!IsPointerOrArray(operand)) return StoreOperatorError(error, kOperandNotPointer);
    DecayArray(operand, scope);
    result.type = PointeeType(operand.type);
    result.children.push_back(std::move(operand));
    SymbolRecord* undefined = nullptr;
    if (IsClassObjectType(result.type, &undefined))
        return StoreOperatorError(error, kUndefinedClass, undefined ? undefined->name : std::string());
    result.lvalue = IsFunctionType(result.type) ? 0 : 1;
    return FinishAsOperatorNode(result, OpMul);
}

// a[i] is the dereference of a + i; the integer left operand of i[a] is refused.
RuleResult Subscript(ExprNode& left, ExprNode& index, ExprNode& result, ErrorRecord* error,
                     SymbolRecord* scope) {
    if (!IsPointerOrArray(left)) return StoreOperatorError(error, kSubscriptOfNonPointer);
    DecayArray(left, scope);
    switch (ClassifyPointerType(left.type)) {
    case PointerToVoid: return StoreOperatorError(error, kSubscriptOfVoidPointer);
    case PointerToFunction: return StoreOperatorError(error, kSubscriptOfFunctionPointer);
    case PointerToIncompleteClass: return StoreOperatorError(error, kSubscriptOfIncompletePointer);
    case PointerToMember: return StoreOperatorError(error, kSubscriptOfMemberPointer);
    default: break;
    }
    if (!ConvertToInt(index, scope)) return StoreOperatorError(error, kSubscriptNotInteger);
    result.type = PointeeType(left.type);
    ExprNode sum = MakeOperatorNode(OpAdd, left.type, false);
    sum.children.push_back(std::move(left));
    sum.children.push_back(std::move(index));
    result.children.push_back(std::move(sum));
    result.lvalue = 1;
    return FinishAsOperatorNode(result, OpMul);
}

// What "++"/"--" step besides object pointers: a value of a basic kind other
// than void, a bit field or an enumeration (a class object, an array, a
// function or void has no value to step).
bool IsSteppable(const TypeDesc& t) {
    uint32_t kind = GetBasicTypeCode(t);
    if (kind != NoBasicType) return kind != KindVoid;
    return GetBitFieldWidth(t) != 0 || GetEnumOfType(t) != nullptr;
}

// "++"/"--" (and any code without a rule of its own): the prefix form is an
// lvalue, the postfix form is not.
RuleResult Increment(uint32_t code, ExprNode& operand, bool prefix, ExprNode& result,
                     ErrorRecord* error) {
    if (!operand.lvalue) return StoreOperatorError(error, kOperandNotLvalue);
    if (GetObjectCvQualifier(operand.type) == 1) return StoreOperatorError(error, kOperandIsConst);
    uint32_t pointerClass = ClassifyPointerType(operand.type);
    if (uint32_t refusal = PointerArithmeticRefusal(pointerClass))
        return StoreOperatorError(error, refusal);
    if (pointerClass == NotAPointer && !IsSteppable(operand.type))
        return StoreOperatorError(error, kOperandTypeMismatch);
    result.type = operand.type;
    result.children.push_back(std::move(operand));
    result.lvalue = prefix ? 1 : 0;
    return FinishAsOperatorNode(result, code);
}

// Pointer plus integer in either order; the integer is converted to int.
RuleResult PointerAddition(ExprNode& left, ExprNode& right, ExprNode& result, ErrorRecord* error,
                           SymbolRecord* scope) {
    DecayArray(left, scope);
    DecayArray(right, scope);
    uint32_t classes[] = {ClassifyPointerType(left.type), ClassifyPointerType(right.type)};
    for (uint32_t refused : {kArithmeticOnVoidPointer, kArithmeticOnIncompletePointer,
                             kArithmeticOnMemberPointer})
        for (uint32_t c : classes)
            if (PointerArithmeticRefusal(c) == refused) return StoreOperatorError(error, refused);
    bool pointerOnLeft = classes[0] == PointerToObject;
    if (!ConvertToInt(pointerOnLeft ? right : left, scope))
        return StoreOperatorError(error, kOperandTypeMismatch);
    return BuildBinaryNode(OpAdd, pointerOnLeft ? left.type : right.type, left, right, result);
}

// Pointer minus integer keeps the pointer's type; the difference of two
// pointers, brought to one type, is an int. The right pointer of a difference
// is refused as the left one is: the balancing may make its type the one the
// difference is divided by.
RuleResult PointerSubtraction(ExprNode& left, ExprNode& right, ExprNode& result,
                              ErrorRecord* error, SymbolRecord* scope) {
    DecayArray(left, scope);
    if (uint32_t refusal = PointerArithmeticRefusal(ClassifyPointerType(left.type)))
        return StoreOperatorError(error, refusal);
    if (uint32_t refusal = PointerArithmeticRefusal(ClassifyPointerType(right.type)))
        return StoreOperatorError(error, refusal);
    if (IsPointerOrArray(right)) {
        TypeDesc rightType = IsArrayType(right.type) ? DecayedArrayType(right.type) : right.type;
        if (CheckImplicitConversion(left.type, right.type, scope) < 0)
            ConvertOperand(left, rightType, nullptr, ConvertImplicit, scope);
        else if (!ConvertOperand(right, left.type, nullptr, ConvertImplicitNoConst, scope))
            return StoreOperatorError(error, kOperandTypeMismatch);
        return BuildBinaryNode(OpSub, MakeFundamentalType(KindInt), left, right, result);
    }
    if (!ConvertToInt(right, scope)) return StoreOperatorError(error, kOperandTypeMismatch);
    return BuildBinaryNode(OpSub, left.type, left, right, result);
}

// The object's const or volatile carried into the member's type: past the
// leading arrays, appended at the end, or put before the first other entry.
void CarryQualifier(TypeDesc& type, uint32_t qualifier) {
    std::vector<TypeModifier>& m = type.modifiers;
    size_t at = 0;
    while (at < m.size() && m[at].kind == ModArray) ++at;
    uint32_t added = qualifier == 1 ? ModConst : ModVolatile;
    if (at == m.size()) {
        m.emplace_back(added);
        return;
    }
    uint32_t kind = m[at].kind;
    if (kind == ModReference || kind == ModConst) return;
    if (kind == ModVolatile) {
        if (added == ModConst) m[at].kind = ModConst;
        return;
    }
    m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), TypeModifier(added));
}

// The member expression of a member selection: a member named without an
// object gives up its member child, whose naming class is dropped.
ExprNode TakeMemberExpression(ExprNode& member) {
    if (member.valueClass == ValueMemberSelection && member.children.size() >= 2 &&
        member.children[0].kind == NodeEmpty) {
        ExprNode inner = std::move(member.children[1]);
        if (!inner.type.modifiers.empty() && inner.type.modifiers[0].kind == ModClassMember &&
            !inner.type.modifiers[0].memberPath.empty())
            inner.type.modifiers[0].memberPath.pop_back();
        return inner;
    }
    return std::move(member);
}

bool IsStaticDataMember(const ExprNode& member) {
    if (member.valueClass != ValueNamed || !member.value.symbol) return false;
    const SymbolRecord& s = *member.value.symbol;
    TypeDesc ownType = member.type;
    ownType.modifiers.erase(ownType.modifiers.begin());
    return s.kind != SymFunctionTemplate && (s.flags & FlagStatic) && !IsFunctionType(s.type) &&
           !IsFunctionType(ownType);
}

// The member's own type with references made explicit dereferences.
RuleResult FinishMember(ExprNode& result) {
    if (IsReferenceType(result.type)) {
        result.lvalue = 0;
        WrapInDereference(result);
    }
    return RuleFinished;
}

// The object converted to the member's class M along the member's path,
// keeping its const or volatile; a conversion made for a named member is not
// examined.
bool ConvertObjectToMemberClass(ExprNode& object, SymbolRecord* m, uint32_t qualifier,
                                BasePath& path, bool named, SymbolRecord* scope) {
    TypeDesc target = MakeRecordType(m);
    if (qualifier == 1) target.modifiers.emplace_back(ModConst);
    if (qualifier == 2) target.modifiers.emplace_back(ModVolatile);
    if (named) {
        ConvertOperand(object, target, &path, ConvertToBaseAlongPath, scope);
        return true;
    }
    return ConvertOperand(object, target, &path, ConvertCStyle, scope);
}

// A data member is an lvalue qualified as its object is (a mutable member
// never const); a function or a template is no lvalue.
void QualifySelection(ExprNode& result, uint32_t qualifier, const SymbolRecord* symbol,
                      bool function) {
    if (result.type.category == CategoryTemplateName || function) {
        result.lvalue = 0;
        return;
    }
    result.lvalue = 1;
    bool mutableMember = symbol && (symbol->flags & FlagMutable);
    if (qualifier == 2 || (qualifier == 1 && !mutableMember)) CarryQualifier(result.type, qualifier);
}

// "." with the object's class C: the member must be one of C or of a base on
// the member's recorded path; the object is converted to the member's class.
RuleResult MemberSelection(ExprNode& object, ExprNode& memberIn, ExprNode& result,
                           ErrorRecord* error, SymbolRecord* scope) {
    SymbolRecord* c = GetClassOfType(object.type);
    if (!c) return StoreOperatorError(error, kDotOnNonClass);
    ExprNode member = TakeMemberExpression(memberIn);
    SymbolRecord* m = GetMemberPointerClass(member.type);
    if (!m) return StoreOperatorError(error, kSelectionOfNonMember);
    BasePath path = member.type.modifiers[0].memberPath;
    // A member named through a qualifier (obj.Base::m) has its path from the
    // qualifier: any base of the object's class is reached along its own path.
    if (m != c && FindBaseClassPath(m, c, &path, nullptr, nullptr, nullptr) != UniqueBase &&
        FindBasePath(m, c, path) != UniqueBase)
        return StoreOperatorError(error, kSelectionOfNonMember);
    SymbolRecord* symbol = member.valueClass == ValueNamed ? member.value.symbol : nullptr;
    if (symbol && !IsCallableSymbol(*symbol) && !CheckMemberAccess(c, symbol, path, scope))
        return StoreOperatorError(error, kInaccessibleMember, symbol->name);
    TypeDesc memberType = member.type;
    memberType.modifiers.erase(memberType.modifiers.begin());
    if (IsStaticDataMember(member)) {
        result = std::move(member);
        result.type = memberType;
        return FinishMember(result);
    }
    uint32_t qualifier = GetObjectCvQualifier(object.type);
    if (m != c && !ConvertObjectToMemberClass(object, m, qualifier, path, symbol != nullptr, scope))
        return StoreOperatorError(error, kInaccessibleMember, ".");
    bool function = IsFunctionType(memberType);
    result.kind = NodeExpression;
    result.valueClass = ValueMemberSelection;
    result.type = memberType;
    result.children.push_back(std::move(object));
    QualifySelection(result, qualifier, symbol, function);
    if (function) member.type.modifiers[0].memberPath.push_back(c);
    result.value = member.value;
    result.children.push_back(std::move(member));
    return FinishMember(result);
}

// ".*" and "->*": the pointer to member (and for "->*" the object pointer)
// dereferenced, then selected as a member.
RuleResult PointerToMemberSelection(uint32_t code, ExprNode& left, ExprNode& right,
                                    ExprNode& result, ErrorRecord* error, SymbolRecord* scope) {
    ExprNode object;
    if (code == OpArrowStar) {
        if (!StripToPointee(left.type)) return StoreOperatorError(error, kArrowOnNonClass);
        if (!ApplyPrefixOperatorTaking(OpMul, left, object, error, scope)) return RuleFailed;
    } else {
        object = std::move(left);
    }
    if (ClassifyPointerType(right.type) == NotAPointer)
        return StoreOperatorError(error, kOperandTypeMismatch);
    ExprNode member;
    if (!ApplyPrefixOperatorTaking(OpMul, right, member, error, scope)) return RuleFailed;
    if (!GetClassOfType(object.type)) return StoreOperatorError(error, kDotOnNonClass);
    return MemberSelection(object, member, result, error, scope);
}

}  // namespace

uint32_t PointerArithmeticRefusal(uint32_t pointerClass) {
    switch (pointerClass) {
    case PointerToVoid:
    case PointerToFunction: return kArithmeticOnVoidPointer;
    case PointerToIncompleteClass: return kArithmeticOnIncompletePointer;
    case PointerToMember: return kArithmeticOnMemberPointer;
    default: return 0;
    }
}

RuleResult ApplyPointerRule(uint32_t code, ExprNode* left, ExprNode* right, ExprNode& result,
                            ErrorRecord* error, SymbolRecord* scope) {
    bool prefix = !left;
    if (prefix && !right) return StoreOperatorError(error, kOperandTypeMismatch);
    if (prefix && code == OpMul) return Dereference(*right, result, error, scope);
    bool binary = left && right;
    switch (code) {
    case OpSubscript:
        if (!binary) break;
        return Subscript(*left, *right, result, error, scope);
    case OpAdd:
        if (!binary) break;
        return PointerAddition(*left, *right, result, error, scope);
    case OpSub:
        if (!binary) break;
        return PointerSubtraction(*left, *right, result, error, scope);
    case OpDot:
        if (!binary) break;
        return MemberSelection(*left, *right, result, error, scope);
    case OpDotStar:
    case OpArrowStar:
        if (!binary) break;
        return PointerToMemberSelection(code, *left, *right, result, error, scope);
    default:
        return Increment(code, prefix ? *right : *left, prefix, result, error);
    }
    return StoreOperatorError(error, kOperandTypeMismatch);
}
