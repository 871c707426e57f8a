#include "core/expr_node.h"

#include <utility>

#include "core/param_desc.h"

namespace {

// Every field but the children.
void CopyOwnFields(ExprNode& dst, const ExprNode& src) {
    dst.kind = src.kind;
    dst.text = src.text;
    dst.caseTable = src.caseTable;
    dst.valueClass = src.valueClass;
    dst.type = src.type;
    dst.value = src.value;
    dst.count = src.count;
    dst.literalBytes = src.literalBytes;
    dst.column = src.column;
    dst.file = src.file;
    dst.line = src.line;
    dst.lvalue = src.lvalue;
}

}  // namespace

// Node by node from a list of the copies still to fill, so that copying a
// chain of a million operators does not exhaust the stack.
ExprNode::ExprNode(const ExprNode& src) {
    std::vector<std::pair<ExprNode*, const ExprNode*>> pending{{this, &src}};
    while (!pending.empty()) {
        ExprNode* d = pending.back().first;
        const ExprNode* s = pending.back().second;
        pending.pop_back();
        CopyOwnFields(*d, *s);
        d->children.resize(s->children.size());
        for (size_t i = 0; i < s->children.size(); ++i)
            pending.emplace_back(&d->children[i], &s->children[i]);
    }
}

ExprNode& ExprNode::operator=(const ExprNode& src) {
    if (this != &src) {
        ExprNode copy(src);
        *this = std::move(copy);
    }
    return *this;
}

ExprNode::~ExprNode() {
    if (children.empty()) return;
    // Every node taken off the list hands its children to the list first, so
    // each one is destroyed childless.
    std::vector<ExprNode> pending = std::move(children);
    while (!pending.empty()) {
        ExprNode last = std::move(pending.back());
        pending.pop_back();
        for (ExprNode& child : last.children) pending.push_back(std::move(child));
        last.children.clear();
    }
}

void ConstructExprNode(ExprNode& n) {
    n.children.clear();
    n.text.clear();
    n.caseTable.clear();
    ConstructTypeDesc(n.type);
    n.literalBytes.clear();
}

void CopyExprNode(ExprNode& dst, const ExprNode& src) { dst = src; }

// The source may live inside the destination (a node replaced by its own
// child), so copy it out before the destination's lists are released.
void AssignExprNode(ExprNode& dst, const ExprNode& src) {
    if (&dst == &src) return;
    ExprNode copy(src);
    dst = std::move(copy);
}

void DestroyExprNode(ExprNode& n) {
    n.literalBytes.clear();
    DestroyTypeDesc(n.type);
    n.caseTable.clear();
    n.text.clear();
    n.children.clear();
}

void SetNodePosition(ExprNode& n, uint32_t file, uint32_t line) {
    std::vector<ExprNode*> pending{&n};
    while (!pending.empty()) {
        ExprNode* node = pending.back();
        pending.pop_back();
        node->file = file;
        node->line = line;
        for (ExprNode& child : node->children) pending.push_back(&child);
    }
}

void ConstructParamDesc(ParamDesc& p) {
    p.name.clear();
    ConstructTypeDesc(p.type);
    ConstructExprNode(p.defaultArgument);
    p.defaultArgument.kind = NodeEmpty;
    p.defaultTokens.clear();
}
