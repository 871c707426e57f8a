/*
 * Builds, copies and empties type descriptions, each a category and base with a list of template
 * arguments and a list of modifiers. The two Make functions return a bare head with empty lists.
 * The assignment functions allow the source to be part of the destination, so they copy what they
 * need before overwriting anything. Records are held as plain pointers and are not freed here.
 */
#include "core/type_desc.h"

#include "core/expr_node.h"
#include "core/param_desc.h"

// The special members live here, where ExprNode and ParamDesc are complete.
TypeModifier::TypeModifier() = default;
TypeModifier::TypeModifier(uint32_t k, uint32_t argumentWord) : kind(k) { argument.word = argumentWord; }
TypeModifier::TypeModifier(const TypeModifier&) = default;
TypeModifier::TypeModifier(TypeModifier&&) noexcept = default;
TypeModifier& TypeModifier::operator=(const TypeModifier&) = default;
TypeModifier& TypeModifier::operator=(TypeModifier&&) noexcept = default;
TypeModifier::~TypeModifier() = default;

TypeDesc::TypeDesc() = default;
TypeDesc::TypeDesc(const TypeDesc&) = default;
TypeDesc::TypeDesc(TypeDesc&&) noexcept = default;
TypeDesc& TypeDesc::operator=(const TypeDesc&) = default;
TypeDesc& TypeDesc::operator=(TypeDesc&&) noexcept = default;
TypeDesc::~TypeDesc() = default;

TypeDesc MakeFundamentalType(uint32_t kind) {
    TypeDesc t;
    t.category = CategoryFundamental;
    t.base.word = kind;
    return t;
}

TypeDesc MakeRecordType(SymbolRecord* record) {
    TypeDesc t;
    t.category = CategoryRecord;
    t.base.record = record;
    return t;
}

void ConstructTypeDesc(TypeDesc& t) {
    t.templateArgs.clear();
    t.modifiers.clear();
}

void CopyTypeDesc(TypeDesc& dst, const TypeDesc& src) { dst = src; }

// The source may live inside the destination (a template argument's type),
// so it is copied out before the destination's lists are released.
void AssignTypeDesc(TypeDesc& dst, const TypeDesc& src) {
    if (&dst == &src) return;
    TypeDesc copy(src);
    dst = std::move(copy);
}

void AssignTypeDescHead(TypeDesc& dst, const TypeDesc& src) {
    if (&dst == &src) return;
    // The source may sit inside dst.templateArgs, so its arguments are copied first. The move into
    // dst.templateArgs must stay last: it releases the old list, and with it possibly src, whose
    // category and base have to be read before that.
    std::vector<ExprNode> args(src.templateArgs);
    dst.category = src.category;
    dst.base = src.base;
    dst.templateArgs = std::move(args);
}

void DestroyTypeDesc(TypeDesc& t) {
    t.modifiers.clear();
    t.templateArgs.clear();
}

void ClearTwoVectors(TypeModifier& m) {
    m.parameters.clear();
    m.memberPath.clear();
}
