// Units of class definitions compiled as the translation unit does, with the
// statements that the object-lifetime builders made printed as compact trees.
#pragma once
#include <string>
#include <vector>

#include "core/operator_codes.h"
#include "core/readable_names.h"
#include "core/statement_records.h"
#include "core/type_queries.h"
#include "declarations/unit_fixture.h"
#include "parser/expressions/expression_parser.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/statement_services.h"

namespace lifetime {

// "C+n": the class whose range of a table holds the index, and the place in it.
inline std::string TableEntry(uint32_t index, bool slots) {
    for (const SymbolRecord& r : GlobalSpace.children) {
        if (r.kind != SymClass) continue;
        uint32_t first = slots ? r.firstSlot : r.firstVirtualBaseEntry;
        uint32_t count = slots ? r.slotCount : r.virtualBaseEntryCount;
        if (count && index >= first && index < first + count)
            return r.name + "+" + std::to_string(index - first);
    }
    return "?" + std::to_string(index);
}

inline std::string Tree(const ExprNode& n);

inline std::string List(const std::vector<ExprNode>& nodes, size_t from, const char* separator) {
    std::string out;
    for (size_t i = from; i < nodes.size(); ++i)
        out += (i > from ? separator : "") + Tree(nodes[i]);
    return out;
}

// A class type by its name ("const B" for a const one), any other type as C++.
inline std::string TypeName(const TypeDesc& t) {
    if (SymbolRecord* cls = GetClassOfType(t))
        return (GetObjectCvQualifier(t) == 1 ? "const " : "") + cls->name;
    std::string out;
    return TypeToString(out, t);
}

inline std::string OperatorTree(const ExprNode& n) {
    const std::vector<ExprNode>& c = n.children;
    uint32_t code = n.value.u32;
    if (code == OpCast && c.size() == 1) return "(" + TypeName(n.type) + ")" + Tree(c[0]);
    if (c.size() == 1) return std::string(OperatorText(code)) + Tree(c[0]);
    if (c.size() == 2) return "(" + Tree(c[0]) + " " + OperatorText(code) + " " + Tree(c[1]) + ")";
    return "op" + std::to_string(code) + "(" + List(c, 0, ", ") + ")";
}

// "F(object, arguments){after}": a call of F ("vcall#slot F" through the table).
inline std::string CallTree(const ExprNode& n) {
    const SymbolRecord* f = n.children.empty() ? nullptr : n.children[0].value.symbol;
    bool member = f && f->parent && f->parent->kind == SymClass;
    std::string name = f ? (member ? f->parent->name + "::" : "") + f->name : "?";
    size_t arguments = 2 + n.count.word;
    std::string out = n.valueClass == ValueVirtualCall ? "vcall " + name : name;
    std::vector<ExprNode> head(n.children.begin() + 1,
                               n.children.begin() + std::min(arguments, n.children.size()));
    out += "(" + List(head, 0, ", ") + ")";
    if (n.children.size() > arguments) out += "{" + List(n.children, arguments, "; ") + "}";
    return out;
}

// Constants print their value, names their name, placeholders "$1" and "$2",
// member selections "x.m", operators by their text, calls as CallTree,
// "new{...}", "delete{...}", "temp{...}" (a temporary) and "arg{...}" (an
// argument object) with their children; the
// statements "vb{...}" (kind 12), "loop(first, source, count){...}" (16),
// "vtbl C+n(x)" (19), "vbtbl C+n@offset(x)" (20), "copy(target, source){...}"
// for a compound node and "-" for an empty node.
inline std::string Tree(const ExprNode& n) {
    switch (n.kind) {
        case NodeEmpty:
            return "-";
        case StmtVirtualBaseBlock:
            return "vb{" + List(n.children, 0, "; ") + "}";
        case StmtElementLoop:
            return "loop(" +
                   List(std::vector<ExprNode>(n.children.begin(), n.children.begin() + 3), 0,
                        ", ") +
                   "){" + List(n.children, 3, "; ") + "}";
        case StmtStoreVtablePointer:
            return "vtbl " + TableEntry(n.value.u32, true) + "(" + List(n.children, 0, ", ") + ")";
        case StmtStoreVbaseTablePointer:
            return "vbtbl " + TableEntry(n.value.u32, false) + "@" + std::to_string(n.count.word) +
                   "(" + List(n.children, 0, ", ") + ")";
        case NodeExpression:
            break;
        default:
            return "k" + std::to_string(n.kind) + "{" + List(n.children, 0, "; ") + "}";
    }
    switch (n.valueClass) {
        case ValueConstant:
            return GetBasicTypeCode(n.type) == KindBool ? std::to_string(n.value.u8)
                                                        : std::to_string(n.value.i32);
        case ValueNamed:
            return n.value.symbol ? n.value.symbol->name : "this";
        case ValueMemberSelection:
            return n.children.size() == 2 ? Tree(n.children[0]) + "." + Tree(n.children[1])
                                          : "sel?";
        case ValueOperator:
            return OperatorTree(n);
        case ValueCall:
        case ValueVirtualCall:
            return CallTree(n);
        case ValuePlaceholder:
            return "$" + std::to_string(n.value.u32);
        case ValueNew:
            return "new{" + List(n.children, 0, "; ") + "}";
        case ValueTemporary:
            return "temp{" + List(n.children, 0, "; ") + "}";
        case ValueArgumentObject:
            return "arg{" + List(n.children, 0, "; ") + "}";
        case ValueDelete:
            return "delete{" + List(n.children, 0, "; ") + "}";
        case ValueMemberwiseCopy:
            return "copy(" +
                   List(std::vector<ExprNode>(
                            n.children.begin(),
                            n.children.begin() + std::min<size_t>(2, n.children.size())),
                        0, ", ") +
                   "){" + List(n.children, 2, "; ") + "}";
        default:
            return "<class " + std::to_string(n.valueClass) + ">";
    }
}

inline std::vector<std::string> Trees(const std::vector<ExprNode>& nodes) {
    std::vector<std::string> out;
    for (const ExprNode& n : nodes) out.push_back(Tree(n));
    return out;
}

class LifetimeTest : public units::UnitTest {
protected:
    // Compiles the unit; every diagnostic is in units::Reports().
    void CompileUnit(const std::string& text) {
        CurrentCompile.GlobalConstructorList.clear();
        CurrentCompile.GlobalDestructorList.clear();
        Compile(text);
    }
    // Compiles the unit and expects no diagnostic.
    void CompileClean(const std::string& text) {
        CompileUnit(text);
        EXPECT_EQ(units::Reports(), std::vector<std::string>{}) << text;
    }
    static SymbolRecord* Class(const char* name) {
        SymbolRecord* r = FindChildByName(GlobalSpace, name);
        return r && r->kind == SymClass ? r : nullptr;
    }
    // A variable of the unit as the builders are given it.
    static ExprNode Object(const char* name) {
        ExprNode n;
        n.kind = NodeExpression;
        n.valueClass = ValueNamed;
        SymbolRecord* r = FindChildByName(GlobalSpace, name);
        n.value.symbol = r;
        if (r) n.type = r->type;
        n.lvalue = 1;
        return n;
    }
    // The statements of the class's destructor (implicit or not): null when
    // the class has none.
    static const std::vector<ExprNode>* DestructorBody(const char* cls) {
        SymbolRecord* c = Class(cls);
        SymbolRecord* d = c ? FindChildRecordInList(*c) : nullptr;
        return d && d->pendingBody ? &d->pendingBody->statements : nullptr;
    }
    // The implicit part of a constructor of the class: its default
    // initialisation of `*this` with nothing named.
    std::vector<std::string> ConstructorPart(const char* cls) {
        std::vector<ExprNode> statements;
        ExprNode self = MakeThisObject(Class(cls));
        error = ErrorRecord();
        built = InitialiseVariable(self, error, statements, 0, 0, 0, 0, 0, Class(cls), 1);
        return Trees(statements);
    }
    // Parses `text` as one expression at namespace scope.
    ExprNode Expression(const std::string& text) {
        FeedUnit(text);
        std::vector<Token> consumed;
        ExprNode result;
        error = ErrorRecord();
        built = ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr) == 0;
        return result;
    }

    ErrorRecord error;
    bool built = false;
};

}  // namespace lifetime
