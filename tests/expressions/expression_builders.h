// Hand-built expression operands and readable results for the operator,
// conversion and folding tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/expr_node.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"
#include "core/type_queries.h"

namespace expr {

inline TypeDesc Type(uint32_t kind) { return MakeFundamentalType(kind); }

// The type with modifiers appended outwards (pointer, const, ...).
inline TypeDesc With(TypeDesc t, std::initializer_list<uint32_t> modifiers) {
    for (uint32_t m : modifiers) t.modifiers.emplace_back(m);
    return t;
}

inline TypeDesc PointerTo(uint32_t kind) { return With(Type(kind), {ModPointer}); }

inline TypeDesc BitField(uint32_t kind, int32_t width) {
    TypeDesc t = Type(kind);
    t.modifiers.emplace_back(ModBitField, static_cast<uint32_t>(width));
    return t;
}

// A constant of the kind holding v (a float or double holds f).
inline ExprNode Constant(uint32_t kind, int64_t v, double f = 0.0) {
    ExprNode n;
    n.kind = NodeExpression;
    n.valueClass = ValueConstant;
    n.type = Type(kind);
    switch (kind) {
    case KindBool:
    case KindChar:
    case KindUnsignedChar: n.value.u8 = static_cast<uint8_t>(v); break;
    case KindShort:
    case KindUnsignedShort: n.value.u16 = static_cast<uint16_t>(v); break;
    case KindFloat: n.value.f32 = static_cast<float>(f); break;
    case KindDouble: n.value.f64 = f; break;
    default: n.value.u32 = static_cast<uint32_t>(v); break;
    }
    return n;
}
inline ExprNode Int(int32_t v) { return Constant(KindInt, v); }
inline ExprNode Dbl(double f) { return Constant(KindDouble, 0, f); }

// A named variable of the type (an lvalue unless told otherwise).
inline ExprNode Variable(const TypeDesc& type, bool lvalue = true) {
    ExprNode n;
    n.kind = NodeExpression;
    n.valueClass = ValueNamed;
    n.type = type;
    n.lvalue = lvalue ? 1 : 0;
    return n;
}
inline ExprNode Var(uint32_t kind) { return Variable(Type(kind)); }

inline std::string TypeText(const TypeDesc& t) {
    std::string out;
    return TypeToString(out, t);
}

// A constant's value as text by its type's kind.
inline std::string ValueText(const ExprNode& n) {
    char buffer[64];
    int32_t w = GetBitFieldWidth(n.type);
    if (w > 0) return std::to_string(n.value.i32);
    if (w < 0) return std::to_string(n.value.u32);
    switch (GetBasicTypeCode(n.type)) {
    case KindBool: return n.value.u8 ? "true" : "false";
    case KindChar: return std::to_string(n.value.i8);
    case KindUnsignedChar: return std::to_string(n.value.u8);
    case KindShort: return std::to_string(n.value.i16);
    case KindUnsignedShort: return std::to_string(n.value.u16);
    case KindInt:
    case KindLong: return std::to_string(n.value.i32);
    case KindFloat: std::snprintf(buffer, sizeof buffer, "%g", n.value.f32); return buffer;
    case KindDouble: std::snprintf(buffer, sizeof buffer, "%.17g", n.value.f64); return buffer;
    default: return std::to_string(n.value.u32);
    }
}

// A C-style cast to the operand's own type stands for the operand itself: such
// casts appear only while exact type comparison answers "different" for every
// pair of types.
inline const ExprNode& Peel(const ExprNode& n) {
    if (n.valueClass == ValueOperator && n.value.u32 == 36 && n.children.size() == 1 &&
        TypeText(n.children[0].type) == TypeText(n.type))
        return Peel(n.children[0]);
    return n;
}

// "= value" for a constant, "op N" for an operator node, "named" for an operand.
inline std::string Describe(const ExprNode& node) {
    const ExprNode& n = Peel(node);
    if (n.valueClass == ValueConstant) return "= " + ValueText(n);
    if (n.valueClass == ValueOperator) return "op " + std::to_string(n.value.u32);
    if (n.valueClass == ValueNamed) return "named";
    return "class " + std::to_string(n.valueClass);
}

}  // namespace expr
