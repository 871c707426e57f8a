// Small expression trees and locations built by hand, for nodes the parser
// makes only around operators.
#pragma once
#include "codegen/value_location.h"
#include "core/expr_node.h"
#include "core/type_desc.h"

namespace trees {

inline ExprNode Node(uint32_t valueClass, uint64_t value,
                     TypeDesc type = MakeFundamentalType(KindInt)) {
    ExprNode n;
    n.kind = NodeExpression;
    n.valueClass = valueClass;
    n.value.bits = value;
    n.type = std::move(type);
    return n;
}

// A node of two children, typed as the first.
inline ExprNode Pair(uint32_t valueClass, ExprNode first, ExprNode second) {
    ExprNode n = Node(valueClass, 0, first.type);
    n.children.push_back(std::move(first));
    n.children.push_back(std::move(second));
    return n;
}

inline ValueLocation Location(LocationKind kind, uint8_t base, uint8_t index, uint8_t scale,
                              int32_t displacement) {
    ValueLocation where;
    where.kind = kind;
    where.base = base;
    where.index = index;
    where.scale = scale;
    where.value.i32 = displacement;
    return where;
}

}  // namespace trees
