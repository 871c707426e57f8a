// Checks on the types of a loaded debug block, run after all its records were
// read: type references resolved against the load's own records, and the
// class graph (bases and member objects) kept free of cycles and of nesting
// deep enough to exhaust the recursive lookups that walk it.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "debugger/debug_load_context.h"

namespace {

bool IsIntegralKind(uint32_t kind) {
    return kind != KindVoid && kind != KindFloat && kind != KindDouble;
}

// The record a 1-based type index names in this load, or null.
SymbolRecord* RecordOfIndex(const LoadContext& ctx, uint32_t index) {
    if (index == 0 || index > ctx.typeTable.size()) return nullptr;
    return ctx.typeTable[index - 1];
}

void DropUnresolvedBases(SymbolRecord& cls) {
    auto unresolved = [](const BaseEntry& b) { return b.baseClass == nullptr; };
    cls.bases.erase(std::remove_if(cls.bases.begin(), cls.bases.end(), unresolved),
                    cls.bases.end());
}

// One edge of the class graph: a base entry or a member object of the class.
struct ClassEdge {
    SymbolRecord* owner = nullptr;
    SymbolRecord* target = nullptr;
    SymbolRecord* member = nullptr;  // the member object, or null for a base
    size_t baseIndex = 0;
};

// The class a member holds by value (behind arrays and cv only), or null.
SymbolRecord* MemberObjectClass(const SymbolRecord& member) {
    if (!IsObjectSymbol(member) || member.type.category != CategoryRecord) return nullptr;
    for (const TypeModifier& m : member.type.modifiers)
        if (m.kind != ModArray && m.kind != ModConst && m.kind != ModVolatile) return nullptr;
    SymbolRecord* cls = member.type.base.record;
    return cls && cls->kind == SymClass ? cls : nullptr;
}

std::vector<ClassEdge> EdgesOfClass(SymbolRecord& cls) {
    std::vector<ClassEdge> edges;
    for (size_t i = 0; i < cls.bases.size(); ++i)
        edges.push_back({&cls, cls.bases[i].baseClass, nullptr, i});
    for (SymbolRecord& child : cls.children)
        if (SymbolRecord* target = MemberObjectClass(child))
            edges.push_back({&cls, target, &child, 0});
    return edges;
}

enum VisitColour { Unvisited = 0, OnPath = 1, Finished = 2 };

struct ClassVisit {
    VisitColour colour = Unvisited;
    uint32_t depth = 1;
    std::vector<ClassEdge> edges;
    size_t next = 0;
};

// Depth-first over the class graph without recursion; edges that close a
// cycle or nest too deep are collected in `cuts`.
class ClassGraphWalk {
public:
    void From(SymbolRecord* root) {
        if (visits_[root].colour != Unvisited) return;
        Enter(root);
        while (!path_.empty()) Step();
    }
    std::vector<ClassEdge> cuts;

private:
    void Enter(SymbolRecord* cls) {
        ClassVisit& v = visits_[cls];
        v.colour = OnPath;
        v.edges = EdgesOfClass(*cls);
        path_.push_back(cls);
    }
    // Counts a finished target into the depth of `from`, or cuts the edge.
    void Join(SymbolRecord* from, const ClassEdge& edge) {
        ClassVisit& v = visits_[from];
        uint32_t through = visits_[edge.target].depth + 1;
        if (through > MaxDebugClassDepth) cuts.push_back(edge);
        else v.depth = std::max(v.depth, through);
    }
    void Step() {
        SymbolRecord* cls = path_.back();
        ClassVisit& v = visits_[cls];
        if (v.next == v.edges.size()) {
            v.colour = Finished;
            path_.pop_back();
            if (!path_.empty()) {
                ClassVisit& parent = visits_[path_.back()];
                Join(path_.back(), parent.edges[parent.next - 1]);
            }
            return;
        }
        ClassEdge edge = v.edges[v.next++];
        VisitColour colour = visits_[edge.target].colour;
        if (colour == OnPath) cuts.push_back(edge);
        else if (colour == Finished) Join(cls, edge);
        else Enter(edge.target);
    }

    std::unordered_map<SymbolRecord*, ClassVisit> visits_;
    std::vector<SymbolRecord*> path_;
};

}  // namespace

bool IsLoadableVariableType(const TypeDesc& type) {
    const std::vector<TypeModifier>& m = type.modifiers;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i].kind == ModReference && i != 0) return false;
        if (m[i].kind != ModBitField) continue;
        if (m.size() != 1 || m[i].argument.word < 1 || m[i].argument.word > 32) return false;
        if (type.category == CategoryFundamental && !IsIntegralKind(type.base.word)) return false;
    }
    return true;
}

void ResolveTypeFixups(LoadContext& ctx) {
    std::vector<SymbolRecord*> classesWithBases;
    for (size_t i = ctx.fixups.size(); i > 0; --i) {
        const TypeFixup& f = ctx.fixups[i - 1];
        SymbolRecord* target = RecordOfIndex(ctx, f.typeIndex);
        if (f.baseIndex == TypeFixup::OfType) {
            if (target && (target->kind == SymClass || target->kind == SymEnum)) {
                f.owner->type.base.record = target;
            } else {
                f.owner->type.category = CategoryFundamental;
                f.owner->type.base.word = KindVoid;
            }
            continue;
        }
        bool isClass = target && target->kind == SymClass;
        f.owner->bases[static_cast<size_t>(f.baseIndex)].baseClass = isClass ? target : nullptr;
        classesWithBases.push_back(f.owner);
    }
    for (SymbolRecord* cls : classesWithBases) DropUnresolvedBases(*cls);
    ctx.fixups.clear();
}

void CutTypeCycles(LoadContext& ctx) {
    ClassGraphWalk walk;
    for (SymbolRecord* r : ctx.typeTable)
        if (r && r->kind == SymClass) walk.From(r);
    // Base entries are cleared first and dropped afterwards, so the indices of
    // the other cuts stay valid.
    for (const ClassEdge& cut : walk.cuts) {
        if (cut.member) cut.member->type = MakeFundamentalType(KindVoid);
        else cut.owner->bases[cut.baseIndex].baseClass = nullptr;
    }
    for (const ClassEdge& cut : walk.cuts)
        if (!cut.member) DropUnresolvedBases(*cut.owner);
}
