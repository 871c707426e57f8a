// The stores of the hidden table pointers of a newly made complete object:
// its own, its bases', its member objects' (every element of a member array
// too) and its virtual bases'. Constructors never store them, so while any
// constructor of the object runs every pointer already denotes the tables of
// the complete object's classes.
#include "core/operator_codes.h"
#include "core/statement_records.h"
#include "core/type_queries.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/primary_expressions.h"
#include "parser/statements/element_loops.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/statement_services.h"

namespace {

// Which of the two pointers a walk stores.
enum class TablePointer { Functions, VirtualBases };

// Whether objects of the class hold pointers of this kind somewhere in their
// own layout (bases and virtual bases included; member objects not).
bool HasTable(const SymbolRecord& cls, TablePointer which) {
    return which == TablePointer::Functions ? cls.slotCount != 0 : cls.virtualBaseEntryCount != 0;
}

// Whether an object of the type holds any table pointer, members included
// (member types are complete classes, so the walk ends).
bool NeedsStores(const TypeDesc& type) {
    SymbolRecord* cls = GetNamedRecordOfType(type);
    if (!cls) return false;
    if (cls->slotCount || cls->virtualBaseEntryCount) return true;
    for (SymbolRecord* m : DataMembersOf(cls))
        if (NeedsStores(m->type)) return true;
    return false;
}

// `*(V*)((char*)&object + offset)`: a virtual base at its fixed place in a
// complete object.
ExprNode VirtualBaseAtOffset(const ExprNode& object, SymbolRecord* base, uint32_t offset) {
    ExprNode address, bytes, moved, typed, result;
    ApplyPrefixOperator(OpBitAnd, object, address, nullptr, nullptr);
    TypeDesc charPointer = MakeFundamentalType(KindChar);
    charPointer.modifiers.emplace_back(ModPointer);
    ApplyCast(charPointer, address, bytes, nullptr, nullptr);
    ExprNode distance = MakeConstantNode(KindInt, offset);
    ApplyOperator(&bytes, OpAdd, nullptr, &distance, nullptr, moved, nullptr, nullptr);
    TypeDesc basePointer = MakeRecordType(base);
    basePointer.modifiers.emplace_back(ModPointer);
    ApplyCast(basePointer, moved, typed, nullptr, nullptr);
    ApplyPrefixOperator(OpMul, typed, result, nullptr, nullptr);
    return result;
}

ExprNode MakeStore(TablePointer which, const ExprNode& object, uint32_t index,
                   const SymbolRecord& cls) {
    ExprNode store;
    store.kind =
        which == TablePointer::Functions ? StmtStoreVtablePointer : StmtStoreVbaseTablePointer;
    store.value.u32 = index;
    if (which == TablePointer::VirtualBases) store.count.word = cls.slotCount ? 4 : 0;
    store.children.push_back(object);
    return store;
}

// Whether a (sub-)object of the class stores a pointer of this kind for
// itself: every class with slots its function-table pointer (a base at offset
// 0 then shares it); only a class with virtual bases of its own has a
// virtual-base pointer of its own, the others use those of their bases.
bool OwnsPointer(const SymbolRecord& cls, TablePointer which) {
    return which == TablePointer::Functions || cls.hasVirtualBases;
}

void Walk(TablePointer which, const ExprNode& object, std::vector<ExprNode>& statements,
          int64_t index, bool store);

// Every element of a member array is a complete object: one loop stores both
// kinds of pointer of each element.
void StoreElements(const ExprNode& array, std::vector<ExprNode>& statements) {
    if (!NeedsStores(array.type)) return;
    ExprNode element;
    ExprNode loop = MakeElementLoop(array, nullptr, element, nullptr);
    AppendHiddenPointerStores(element, loop.children);
    AppendLoopIfNeeded(loop, statements);
}

// Member objects have tables of their own; array members are walked in the
// function-table pass only, so that each gets one loop.
void WalkMembers(TablePointer which, const ExprNode& object, SymbolRecord* cls,
                 std::vector<ExprNode>& statements) {
    for (SymbolRecord* m : DataMembersOf(cls)) {
        ExprNode member = MakeMemberSelection(object, m);
        if (!IsArrayType(m->type))
            Walk(which, member, statements, -1, true);
        else if (which == TablePointer::Functions)
            StoreElements(member, statements);
    }
}

// index -1: `object` is a complete object (its class's own tables, its virtual
// bases visited). A base at offset 0 shares the function-table pointer stored
// for the object; every class with virtual bases of its own keeps its own
// virtual-base pointer behind the table words. Classes without tables of this
// kind are still walked for the member objects of their parts.
void Walk(TablePointer which, const ExprNode& object, std::vector<ExprNode>& statements,
          int64_t index, bool store) {
    SymbolRecord* cls = GetClassOfType(object.type);
    if (!cls) return;
    bool top = index == -1;
    bool has = HasTable(*cls, which);
    if (top)
        index = !has                               ? 0
                : which == TablePointer::Functions ? cls->firstSlot
                                                   : cls->firstVirtualBaseEntry;
    if (has && store && OwnsPointer(*cls, which))
        statements.push_back(MakeStore(which, object, static_cast<uint32_t>(index), *cls));
    for (const BaseEntry& e : cls->bases) {
        if (e.isVirtual || !e.baseClass || e.baseClass == cls) continue;
        uint32_t relative = which == TablePointer::Functions ? e.slotIndex : e.virtualBaseIndex;
        bool shared = which == TablePointer::Functions && e.offsetOrVirtualIndex == 0;
        Walk(which, MakeBaseSubObject(object, e.baseClass), statements, index + relative, !shared);
    }
    WalkMembers(which, object, cls, statements);
    if (!top) return;
    for (const auto& v : cls->virtualBaseMap) {
        uint32_t relative =
            which == TablePointer::Functions ? v.second.slotPosition : v.second.virtualBasePosition;
        Walk(which, VirtualBaseAtOffset(object, v.first, v.second.offset), statements,
             index + relative, true);
    }
}

}  // namespace

void AppendVtablePointerStores(ExprNode& object, std::vector<ExprNode>& statements, int32_t index,
                               uint8_t store) {
    Walk(TablePointer::Functions, object, statements, index, store != 0);
}

void AppendVbaseTablePointerStores(ExprNode& object, std::vector<ExprNode>& statements,
                                   int32_t index, uint8_t store) {
    Walk(TablePointer::VirtualBases, object, statements, index, store != 0);
}

void AppendHiddenPointerStores(ExprNode& object, std::vector<ExprNode>& statements) {
    AppendVtablePointerStores(object, statements, -1, 1);
    AppendVbaseTablePointerStores(object, statements, -1, 1);
}
