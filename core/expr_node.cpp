#include "core/expr_node.h"

#include "core/param_desc.h"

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
    n.file = file;
    n.line = line;
    for (ExprNode& child : n.children) SetNodePosition(child, file, line);
}

void ConstructParamDesc(ParamDesc& p) {
    p.name.clear();
    ConstructTypeDesc(p.type);
    ConstructExprNode(p.defaultArgument);
    p.defaultArgument.kind = NodeEmpty;
    p.defaultTokens.clear();
}
