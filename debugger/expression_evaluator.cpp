/*
 * Walks an expression tree and computes its result from the memory of the debugged process. A node
 * yields either a finished value or the address of an object, and an address is read only when an
 * operator needs the contents, so "&", member selection and "?" can work on objects without
 * loading them. EvaluateExpressionTree drives the walk through EvaluateNode to a function for each
 * form of node, which calls back for its operands. The global Ready slot hands a left operand
 * computed in advance to its parent. Failures travel up as EvaluationResult codes.
 */
#include "debugger/expression_evaluator.h"

#include <vector>

#include "core/class_relations.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "debugger/debug_tables.h"
#include "debugger/evaluator_arithmetic.h"

namespace {

// Without a reader installed by the host this is false, so expressions that need memory end in
// EvaluationReadFailed while constant ones still work.
bool ReadDebuggedMemory(uint32_t address, void* buffer, uint32_t size) {
    return Debugger.DebuggedMemoryReader &&
           HostSaidTrue(Debugger.DebuggedMemoryReader(address, buffer, size));
}

bool ReadDebuggedWord(uint32_t address, uint32_t& word) {
    return ReadDebuggedMemory(address, &word, 4);
}

// Evaluates and then reads an operand with its own type.
int32_t ReadOperand(const ExprNode& node, EvaluatorValue& v) {
    int32_t r = EvaluateExpressionTree(node, v);
    if (r != EvaluationDone) return r;
    return ReadVariableValue(node.type, v) ? EvaluationDone : EvaluationReadFailed;
}

int32_t ReadBothOperands(const ExprNode& node, EvaluatorValue& a, EvaluatorValue& b) {
    // EvaluateBinary and PointerArithmetic index children 0 and 1 without a check of their own and
    // rely on this one.
    if (node.children.size() != 2) return EvaluationNotEvaluable;
    // The left operand is evaluated and read before the right one is touched. EvaluatesLeftFirst
    // depends on that order.
    int32_t r = ReadOperand(node.children[0], a);
    return r != EvaluationDone ? r : ReadOperand(node.children[1], b);
}

// An operator's result: a value of the node's type (extended for a bit field).
int32_t SetValue(const ExprNode& node, EvaluatorValue& v, NodeValue value) {
    v.state = StateValue;
    v.value = value;
    v.mask = 0;
    // A result of bit-field type must look as if it had been stored in the field: in a signed
    // 3-bit field the word 5 becomes -3.
    int32_t width = GetBitFieldWidth(node.type);
    if (width != 0) {
        uint32_t word = v.value.u32;
        ExtendBitFieldValue(width, word);
        v.value.bits = word;
    }
    return EvaluationDone;
}

void SetAddress(EvaluatorValue& v, uint32_t address, uint32_t mask) {
    v.state = StateAddress;
    v.value.bits = address;
    v.mask = mask;
}

// The address of the `target` sub-object in a `source` object at `address`,
// through the first base entry naming it: its offset, or for a virtual base
// the offset read from the object's virtual-base table.
int32_t AdjustToBase(const SymbolRecord& source, const SymbolRecord* target, uint32_t& address) {
    for (const BaseEntry& base : source.bases) {
        if (base.baseClass != target) continue;
        if (!base.isVirtual) {
            address += base.offsetOrVirtualIndex;
            return EvaluationDone;
        }
        uint32_t table = 0, offset = 0;
        // The table pointer is the object's first word, or its second when the class has slots of
        // its own. Entries are words, so index 2 is read at table + 8.
        if (!ReadDebuggedWord(address + (source.slotCount ? 4 : 0), table) ||
            !ReadDebuggedWord(table + 4 * base.offsetOrVirtualIndex, offset))
            return EvaluationReadFailed;
        address += offset;
        return EvaluationDone;
    }
    // Means that `target` is not a direct base. AdjustToIndirectBase takes this code, unlike a
    // failed read, as the cue to search for a longer path.
    return EvaluationNotEvaluable;
}

// The first modifier that is not const or volatile decides: a const pointer to an array is a
// pointer, an array of pointers is not.
bool IsPointerType(const TypeDesc& t) {
    for (const TypeModifier& m : t.modifiers) {
        if (m.kind == ModConst || m.kind == ModVolatile) continue;
        return m.kind == ModPointer;
    }
    return false;
}

// Bytes of the element a pointer type points to.
uint32_t ElementSize(const TypeDesc& pointer) {
    // Works on a copy, since the modifiers are erased to leave the pointee: leading const and
    // volatile go, then one pointer level.
    TypeDesc element = pointer;
    std::vector<TypeModifier>& m = element.modifiers;
    size_t skip = 0;
    while (skip < m.size() && (m[skip].kind == ModConst || m[skip].kind == ModVolatile)) ++skip;
    if (skip < m.size() && m[skip].kind == ModPointer) ++skip;
    m.erase(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(skip));
    return SizeOfType(element, false);
}

uint32_t KindOf(const ExprNode& n) { return GetBasicTypeCode(n.type); }

int32_t EvaluateNamed(const ExprNode& node, EvaluatorValue& v) {
    const SymbolRecord* s = node.value.symbol;
    if (!s) {  // this
        uint32_t pointer = 0;
        // The `this` pointer is expected in the word just below the frame base.
        if (!ReadDebuggedWord(Debugger.DebuggedFrameBase - 4, pointer)) return EvaluationReadFailed;
        v.state = StateValue;
        v.value.bits = pointer;
        v.mask = 0;
        return EvaluationDone;
    }
    if (s->kind != SymVariable) return EvaluationNotEvaluable;
    uint32_t address = static_cast<uint32_t>(s->address);
    if (IsFunctionType(s->type)) {
        SetAddress(v, address, 0);
        return EvaluationDone;
    }
    // A parent that is a variable (functions are of that kind too) or a block makes the symbol a
    // local, whose address is relative to the frame. A class member has neither parent, so its
    // bare offset comes out, as EvaluateMemberSelection needs.
    bool inFrame = s->parent && (s->parent->kind == SymVariable || s->parent->kind == SymBlock);
    // Unsigned wrapping handles negative offsets: 0xFFFFFFF8 plus a frame base of 0x1000 gives
    // 0xFF8.
    if (inFrame && !(s->flags & FlagStatic)) address += Debugger.DebuggedFrameBase;
    // The mask travels with the address so that ReadVariableValue can pick the field out of its
    // word.
    SetAddress(v, address, GetBitFieldWidth(s->type) != 0 ? BitFieldMask(*s) : 0);
    return EvaluationDone;
}

bool IsStaticMemberNode(const ExprNode& n) {
    return n.valueClass == ValueNamed && n.value.symbol && (n.value.symbol->flags & FlagStatic);
}

// object "." member: the object's address grown by the member's offset. A
// static member or a member function stands alone.
int32_t EvaluateMemberSelection(const ExprNode& node, EvaluatorValue& v) {
    if (node.children.size() != 2) return EvaluationNotEvaluable;
    const ExprNode& object = node.children[0];
    const ExprNode& member = node.children[1];
    // The object is not evaluated in these cases, so one that could not be evaluated does no harm.
    if (object.kind == NodeEmpty || IsFunctionType(node.type) || IsStaticMemberNode(member))
        return EvaluateExpressionTree(member, v);
    int32_t r = EvaluateExpressionTree(object, v);
    if (r != EvaluationDone) return r;
    EvaluatorValue offset;
    r = EvaluateExpressionTree(member, offset);
    if (r != EvaluationDone) return r;
    // An object that exists only as a value has no address to add the offset to.
    if (v.state != StateAddress) return EvaluationNotEvaluable;
    // An object at 0x2000 and a member at offset 12 give 0x200C. The mask is the member's, since
    // the object's says nothing about the field.
    SetAddress(v, v.value.u32 + offset.value.u32, offset.mask);
    return EvaluationDone;
}

// The address of the `target` sub-object, a base of `source` any number of
// levels up (one path, or several through one shared virtual base): one
// base step after the other from `source` through the classes between.
int32_t AdjustToIndirectBase(SymbolRecord& source, SymbolRecord* target, uint32_t& address) {
    // A direct base needs no path search. A failed read is returned here as well, because a longer
    // path would not cure it.
    int32_t direct = AdjustToBase(source, target, address);
    if (direct != EvaluationNotEvaluable) return direct;
    BasePath path;
    if (FindBasePath(target, &source, path) != UniqueBase) return EvaluationNotEvaluable;
    const SymbolRecord* from = &source;
    // The path lists the classes between with the one nearest `source` last, hence the reverse
    // walk. From D through C and B to A it holds B, C: the loop steps D to C and C to B, and the
    // final call steps B to A.
    for (auto step = path.rbegin(); step != path.rend(); from = *step++) {
        int32_t r = AdjustToBase(*from, *step, address);
        if (r != EvaluationDone) return r;
    }
    return AdjustToBase(*from, target, address);
}

// A conversion to a class: the base sub-object of the object.
int32_t ConvertToClass(const ExprNode& child, SymbolRecord* target, EvaluatorValue& v) {
    SymbolRecord* source = GetClassOfType(child.type);
    if (source == target) return EvaluationDone;
    if (!source || v.state != StateAddress) return EvaluationNotEvaluable;
    // The steps work on a copy, so `v` keeps the original address if one of them fails part of the
    // way.
    uint32_t address = v.value.u32;
    int32_t r = AdjustToIndirectBase(*source, target, address);
    if (r == EvaluationDone) SetAddress(v, address, 0);
    return r;
}

// A pointer to a class converted to a pointer to one of its bases.
int32_t AdjustClassPointer(const ExprNode& node, const ExprNode& child, NodeValue& value) {
    SymbolRecord* to = StripToPointee(node.type);
    SymbolRecord* from = StripToPointee(child.type);
    // A null pointer must stay null: with a base at offset 8, adjusting it would give the address
    // 8.
    if (!to || !from || to == from || value.u32 == 0) return EvaluationDone;
    if (BaseRelationOf(to, from) == NotABase) return EvaluationDone;
    uint32_t address = value.u32;
    int32_t r = AdjustToIndirectBase(*from, to, address);
    value.bits = address;
    return r;
}

// The general conversion of child 0 to the node's type.
int32_t EvaluateConversion(const ExprNode& node, EvaluatorValue& v) {
    if (node.children.size() != 1) return EvaluationNotEvaluable;
    const ExprNode& child = node.children[0];
    int32_t r = EvaluateExpressionTree(child, v);
    if (r != EvaluationDone) return r;
    // Class objects are handled by address and never loaded, so this must come before the read
    // below.
    if (SymbolRecord* target = GetClassOfType(node.type)) return ConvertToClass(child, target, v);
    // An array is not read: its address already is the pointer value that the conversion yields.
    if (!IsArrayType(child.type) && !ReadVariableValue(child.type, v)) return EvaluationReadFailed;
    // Going through double loses nothing for pointers either: 0x80000000 is taken as unsigned and
    // comes back with the same bits.
    double d = ValueToDouble(KindOf(child), GetBitFieldWidth(child.type), v.value);
    NodeValue value = DoubleToKind(KindOf(node), d);
    r = AdjustClassPointer(node, child, value);
    if (r != EvaluationDone) return r;
    return SetValue(node, v, value);
}

// const_cast and reinterpret_cast keep the child's bits where the widths allow.
int32_t EvaluateBitCast(const ExprNode& node, EvaluatorValue& v) {
    if (node.children.size() != 1) return EvaluationNotEvaluable;
    const ExprNode& child = node.children[0];
    // Both sides must fill at least a whole word. A narrow type or a bit field needs widening or
    // cutting, so it takes the route of a conversion.
    bool sameBits = !IsNarrowKind(KindOf(child)) && !IsNarrowKind(KindOf(node)) &&
                    GetBitFieldWidth(child.type) == 0 && GetBitFieldWidth(node.type) == 0;
    // The child's state is kept, so an address stays an address and is later read with the new
    // type.
    if (node.lvalue || sameBits) return EvaluateExpressionTree(child, v);
    return EvaluateConversion(node, v);
}

// "+" and "-" with a pointer operand.
int32_t PointerArithmetic(const ExprNode& node, uint32_t code, EvaluatorValue& v,
                          const EvaluatorValue& a, const EvaluatorValue& b) {
    const ExprNode& left = node.children[0];
    const ExprNode& right = node.children[1];
    NodeValue result{0};
    if (code == OpAdd) {
        bool leftIsPointer = IsPointerType(left.type);
        uint32_t pointer = leftIsPointer ? a.value.u32 : b.value.u32;
        // WidenToWord keeps the sign of a narrow index: a short -1 becomes 0xFFFFFFFF, and times
        // an element size of 12 that wraps to -12.
        uint32_t index = leftIsPointer ? WidenToWord(KindOf(right), b.value)
                                       : WidenToWord(KindOf(left), a.value);
        result.bits = pointer + index * ElementSize(node.type);
        return SetValue(node, v, result);
    }
    uint32_t size = ElementSize(left.type);
    if (IsPointerType(right.type)) {
        // An element without a size would make the division below divide by zero.
        if (size == 0) return EvaluationNotEvaluable;
        // The distance is made signed before dividing: 0x1000 - 0x1010 is -16, which with 8-byte
        // elements gives -2.
        int64_t distance = static_cast<int32_t>(a.value.u32 - b.value.u32);
        result.bits = static_cast<uint32_t>(distance / static_cast<int64_t>(size));
    } else {
        result.bits = a.value.u32 - WidenToWord(KindOf(right), b.value) * size;
    }
    return SetValue(node, v, result);
}

// Two-operand arithmetic, bitwise, shift and comparison operators.
int32_t EvaluateBinary(const ExprNode& node, uint32_t code, EvaluatorValue& v) {
    EvaluatorValue a, b;
    int32_t r = ReadBothOperands(node, a, b);
    if (r != EvaluationDone) return r;
    const ExprNode& left = node.children[0];
    NodeValue result{0};
    switch (code) {
    // The logical operators share the bitwise code, which gives the same answer for operands of 0
    // and 1. Both sides have been read by now, so a failure on the right counts even when the left
    // would decide.
    case OpLogicalOr:
    case OpBitOr: result.bits = a.value.u32 | b.value.u32; break;
    case OpLogicalAnd:
    case OpBitAnd: result.bits = a.value.u32 & b.value.u32; break;
    case OpBitXor: result.bits = a.value.u32 ^ b.value.u32; break;
    case OpShr:
        result = ShiftRight(KindOf(left), GetBitFieldWidth(left.type), a.value, b.value.u8);
        break;
    case OpShl: result = ShiftLeft(KindOf(left), a.value, b.value.u32); break;
    case OpAdd:
    case OpSub:
        // For "-" the left operand decides and not the node, because the difference of two
        // pointers has an integer type.
        if ((code == OpAdd && IsPointerType(node.type)) || (code == OpSub && IsPointerType(left.type)))
            return PointerArithmetic(node, code, v, a, b);
        // fall through
    case OpMul:
    case OpDiv:
    case OpMod:
        r = ApplyArithmetic(code, KindOf(node), GetBitFieldWidth(node.type), a.value, b.value,
                            result);
        // The negative codes of ApplyArithmetic are EvaluationResult values already and pass
        // straight up.
        if (r != EvaluationDone) return r;
        break;
    default: {  // comparisons, both operands taken by the kind of the first
        int32_t width = GetBitFieldWidth(left.type);
        // Pointers have no fundamental kind and so compare as unsigned: 0x80000000 is greater than
        // 0x7FFFFFFF.
        double x = ValueToDouble(KindOf(left), width, a.value);
        double y = ValueToDouble(KindOf(left), width, b.value);
        result.bits = CompareDoubles(code, x, y) ? 1 : 0;
    }
    }
    return SetValue(node, v, result);
}

// "?": all three operands evaluated, then the condition read and one chosen.
int32_t EvaluateConditional(const ExprNode& node, EvaluatorValue& v) {
    if (node.children.size() != 3) return EvaluationNotEvaluable;
    EvaluatorValue condition, first, second;
    int32_t r = EvaluateExpressionTree(node.children[0], condition);
    if (r == EvaluationDone) r = EvaluateExpressionTree(node.children[1], first);
    if (r == EvaluationDone) r = EvaluateExpressionTree(node.children[2], second);
    if (r != EvaluationDone) return r;
    // The arms are left unread, so with a null p the "*p" in "p ? *p : x" only forms the address 0
    // and does not fail.
    if (!ReadVariableValue(node.children[0].type, condition)) return EvaluationReadFailed;
    // Copies the arm with its state and mask, so a chosen object can still have its address taken
    // or its members selected.
    v = condition.value.u8 ? first : second;
    return EvaluationDone;
}

// One-operand forms: "&", "+", "-", "*", "!" and "~".
int32_t EvaluateUnary(const ExprNode& node, uint32_t code, EvaluatorValue& v) {
    const ExprNode& child = node.children[0];
    if (code == OpBitAnd || code == OpAdd) {
        int32_t r = EvaluateExpressionTree(child, v);
        if (r == EvaluationDone && code == OpBitAnd) {
            // "&" merely relabels the address as a value, with no read of the object; unary "+"
            // passes the child on untouched.
            v.state = StateValue;
            v.mask = 0;
        }
        return r;
    }
    int32_t r = ReadOperand(child, v);
    if (r != EvaluationDone) return r;
    switch (code) {
    // ReadOperand has loaded the pointer itself. What it points to is read later, if an operator
    // needs it.
    case OpMul: SetAddress(v, v.value.u32, 0); return EvaluationDone;
    case OpSub: return SetValue(node, v, Negate(KindOf(node), v.value));
    case OpNot: {
        NodeValue result{0};
        result.bits = v.value.u8 == 0 ? 1 : 0;
        return SetValue(node, v, result);
    }
    default: return SetValue(node, v, Complement(KindOf(child), v.value));
    }
}

int32_t EvaluateOperator(const ExprNode& node, EvaluatorValue& v) {
    uint32_t code = node.value.u32;
    size_t arity = node.children.size();
    switch (code) {
    case OpComma:
        // The left operand is skipped entirely: evaluation never writes, so it could not affect
        // the result.
        return arity == 2 ? EvaluateExpressionTree(node.children[1], v) : EvaluationNotEvaluable;
    case OpConditional: return EvaluateConditional(node, v);
    case OpCast:
    case OpStaticCast: return EvaluateConversion(node, v);
    case OpConstCast:
    case OpReinterpretCast: return EvaluateBitCast(node, v);
    case OpNot:
    case OpBitNot: return arity == 1 ? EvaluateUnary(node, code, v) : EvaluationNotEvaluable;
    case OpBitAnd:
    case OpAdd:
    case OpSub:
    case OpMul:
        // A single child means address-of, plus, minus or dereference. Other counts go to
        // EvaluateBinary, which refuses those that are not two.
        if (arity == 1) return EvaluateUnary(node, code, v);
        return EvaluateBinary(node, code, v);
    case OpLogicalOr:
    case OpLogicalAnd:
    case OpBitOr:
    case OpBitXor:
    case OpEqual:
    case OpNotEqual:
    case OpLess:
    case OpGreater:
    case OpLessEqual:
    case OpGreaterEqual:
    case OpShr:
    case OpShl:
    case OpDiv:
    case OpMod: return EvaluateBinary(node, code, v);
    default: return EvaluationNotEvaluable;  // assignments, calls, new, delete, ...
    }
}

}  // namespace

void ExtendBitFieldValue(int32_t width, uint32_t& word) {
    // Keeps the shift below between 1 and 31. For a width of 3 it is 29: the word 5 moves to the
    // top and comes back as -3, or as 5 when the width is -3.
    if (width == 0 || width >= 32 || width <= -32) return;
    uint32_t shift = 32 - static_cast<uint32_t>(width > 0 ? width : -width);
    if (width > 0) word = static_cast<uint32_t>(static_cast<int32_t>(word << shift) >> shift);
    else word = (word << shift) >> shift;
}

bool ReadVariableValue(const TypeDesc& type, EvaluatorValue& v) {
    if (v.state == StateValue) return true;
    // The address has to be saved first, because the value read replaces it in the same storage.
    uint32_t address = v.value.u32;
    uint32_t kind = GetBasicTypeCode(type);
    v.state = StateValue;
    // The read fills only as many bytes as the kind has, so the rest must be zero beforehand.
    v.value.bits = 0;
    if (!ReadDebuggedMemory(address, &v.value, WidthOfKind(kind))) return false;
    if (kind == KindBool) {
        // A stored byte such as 5 becomes 1, so that the bitwise code for "&&" and "||" sees
        // proper bools.
        v.value.bits = v.value.u8 != 0 ? 1 : 0;
    } else if (kind == NoBasicType && GetBitFieldWidth(type) != 0) {
        // With mask 0x38 and the word 0x28, the masked bits shifted down by 3 give 5, which a
        // signed 3-bit field then extends to -3.
        uint32_t word = v.mask ? (v.value.u32 & v.mask) >> LowestSetBit(v.mask) : 0;
        ExtendBitFieldValue(GetBitFieldWidth(type), word);
        v.value.bits = word;
    }
    return true;
}

namespace {

// A left operand evaluated ahead of its parent by the chain loop below.
struct ReadyOperand {
    const ExprNode* node = nullptr;  // null once taken
    EvaluatorValue value;
};
// Points at the slot of the innermost running EvaluateExpressionTree. It is one plain global, so
// two threads must not evaluate at the same time.
ReadyOperand* Ready = nullptr;

// True when evaluating `node` begins with evaluating its child 0 and returns
// at once when that fails: the two-operand operators and the conversions.
bool EvaluatesLeftFirst(const ExprNode& node) {
    if (node.valueClass != ValueOperator) return false;
    switch (node.value.u32) {
    case OpCast: case OpStaticCast: case OpConstCast: case OpReinterpretCast:
        return node.children.size() == 1;
    case OpLogicalOr: case OpLogicalAnd: case OpBitOr: case OpBitXor: case OpEqual:
    case OpNotEqual: case OpLess: case OpGreater: case OpLessEqual: case OpGreaterEqual:
    case OpShr: case OpShl: case OpDiv: case OpMod: case OpBitAnd: case OpAdd: case OpSub:
    case OpMul:
        return node.children.size() == 2;
    default: return false;
    }
}

int32_t EvaluateNode(const ExprNode& node, EvaluatorValue& v) {
    switch (node.valueClass) {
    case ValueConstant:
        v.state = StateValue;
        v.value = node.value;
        v.mask = 0;
        return EvaluationDone;
    case ValueNamed: return EvaluateNamed(node, v);
    case ValueMemberSelection: return EvaluateMemberSelection(node, v);
    case ValueOperator: return EvaluateOperator(node, v);
    default: return EvaluationNotEvaluable;
    }
}

}  // namespace

int32_t EvaluateExpressionTree(const ExprNode& node, EvaluatorValue& v) {
    // Nodes are matched by address, and the slot is emptied so that its value is used once. The
    // parent asks for child 0 first, before evaluating another operand makes Ready point
    // elsewhere.
    if (Ready && Ready->node == &node) {
        Ready->node = nullptr;
        v = Ready->value;
        return EvaluationDone;
    }
    // the parser bounds the depth of its trees; this guards the walk as well
    if (NestingLimitExceeded()) return EvaluationNotEvaluable;
    // A chain ((a + b) + c) + ... is evaluated from its innermost operator
    // outwards in a loop, each value ready for its parent, so that the
    // recursion does not grow with the length of the chain.
    std::vector<const ExprNode*> spine{&node};
    while (EvaluatesLeftFirst(*spine.back())) spine.push_back(&spine.back()->children[0]);
    // Evaluating a right operand enters this function again, so the slot of the enclosing call is
    // kept and put back at the end.
    ReadyOperand* outer = Ready;
    ReadyOperand ready;
    Ready = &ready;
    int32_t r = EvaluationDone;
    // For (a + b) + c the spine holds the outer "+", the inner "+" and a, and is worked from a
    // back to the outer one. A failure stops the loop before any parent runs.
    for (size_t i = spine.size(); i-- > 0 && r == EvaluationDone;) {
        EvaluatorValue value;
        // Index 0 is the node asked for and writes to the caller's `v`; the others go into the
        // slot for their parent.
        r = EvaluateNode(*spine[i], i ? value : v);
        ready.node = spine[i];
        ready.value = value;
    }
    // Reached on failure too: `ready` is a local, and Ready must not point to it after the return.
    Ready = outer;
    return r;
}
