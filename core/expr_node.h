// ExprNode: the one tree node for expressions and statements.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/type_desc.h"

// What an expression node stands for.
enum ValueClass : uint32_t {
    ValueNone = 0,
    ValueConstant = 1,
    ValueNamed = 2,            // value = record, null for `this`
    ValueStringLiteral = 3,
    ValueMemberSelection = 4,  // children [object, member]
    ValueCall = 5,             // children [function, object, arguments...]
    ValueVirtualCall = 6,      // value = table position
    ValueNew = 7,
    ValueDelete = 8,
    ValueTemporary = 9,
    ValueArgumentObject = 10,
    ValueOperator = 11,        // value = OperatorCode
    ValuePlaceholder = 12,
    ValueMemberwiseCopy = 13,
    ValueLastingTemporary = 14,  // value = the block-scope record that holds the
                                 // temporary child 0 a reference variable binds
};

// Node kinds that are not statements (statement kinds are in statement_services.h).
constexpr uint32_t NodeEmpty = 0;
constexpr uint32_t NodeExpression = 9;
constexpr uint32_t NodeTypeArgument = 22;

// One entry of a switch node's case table; entry 0 is the default label.
struct CaseEntry {
    int32_t value = 0;
    uint32_t label = 0;
};

// The 8-byte value field: a constant in the representation of the node's type,
// a record pointer, an operator code, a placeholder number, a label or a count.
union NodeValue {
    uint64_t bits;
    uint8_t u8;
    int8_t i8;
    uint16_t u16;
    int16_t i16;
    uint32_t u32;
    int32_t i32;
    float f32;
    double f64;
    SymbolRecord* symbol;
};

struct ExprNode {
    ExprNode() = default;
    // Copies the subtree without recursion (every field is listed in
    // expr_node.cpp: a new field must be added there).
    ExprNode(const ExprNode&);
    ExprNode(ExprNode&&) noexcept = default;
    ExprNode& operator=(const ExprNode&);
    ExprNode& operator=(ExprNode&&) noexcept = default;
    // Frees the subtree without recursion, so that a chain of a million
    // operators does not exhaust the stack.
    ~ExprNode();

    uint32_t kind = NodeEmpty;
    std::vector<ExprNode> children;
    std::string text;
    std::vector<CaseEntry> caseTable;
    uint32_t valueClass = ValueNone;
    TypeDesc type;
    NodeValue value{0};
    // argument count, construction-statement count, label number or label
    // record; a cast's object-conversion mark in the low byte
    RecordOrWord count{0};
    std::vector<uint8_t> literalBytes;  // string literal bytes without terminator
    uint32_t column = 0;
    uint32_t file = 0;
    uint32_t line = 0;
    uint8_t lvalue = 0;
};

// Empties every list of the node; the scalar fields are the builder's to set.
void ConstructExprNode(ExprNode& n);
void CopyExprNode(ExprNode& dst, const ExprNode& src);
void AssignExprNode(ExprNode& dst, const ExprNode& src);
// Frees the lists (children recursively), leaving them empty.
void DestroyExprNode(ExprNode& n);
// Sets file and line on the node and every descendant; columns stay.
void SetNodePosition(ExprNode& n, uint32_t file, uint32_t line);
