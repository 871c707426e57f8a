#include "parser/declarations/class_completion.h"

#include <vector>

#include "core/class_relations.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/storage_offsets.h"
#include "parser/declarations/virtual_bases.h"
#include "parser/declarations/vtable_slots.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_source.h"

namespace {

// The most entries the slot table and the virtual-base table may hold. Copies
// of slot blocks and virtual-base blocks double with every level of stacked
// diamonds and virtual chains; a class that would pass either bound is refused
// (12) and completed without its bases, so later classes stay small.
constexpr uint64_t TableEntryLimit = 1u << 20;

// The state of one completion.
struct Completion {
    SymbolRecord& k;
    uint8_t instanceFlag;
    SymbolRecord* destructor = nullptr;  // the implicit destructor made here
    bool tooLarge = false;               // 12 has been reported for the class
};

// Appends copies of the table entries [from, from + count); with `appendTo`,
// that class is appended to each copy's class path.
void CopySlots(size_t from, uint32_t count, SymbolRecord* appendTo) {
    for (uint32_t i = 0; i < count && from + i < VtableSlotTable.size(); ++i) {
        VtableSlot copy = VtableSlotTable[from + i];
        if (appendTo) copy.classPath.push_back(appendTo);
        VtableSlotTable.push_back(std::move(copy));
    }
}

// The table entry at a position relative to the class's first slot, or null.
VtableSlot* SlotAt(const SymbolRecord& k, uint32_t position) {
    size_t index = static_cast<size_t>(k.firstSlot) + position;
    return index < VtableSlotTable.size() ? &VtableSlotTable[index] : nullptr;
}

void FillSlots(const SymbolRecord& k, const std::vector<uint32_t>& positions, SymbolRecord* f) {
    for (uint32_t p : positions)
        if (VtableSlot* slot = SlotAt(k, p)) slot->function = f;
}

// The first copies of the bases' slot blocks, in declaration order.
void CopyBaseSlots(SymbolRecord& k) {
    for (const BaseEntry& e : k.bases)
        if (e.baseClass && e.baseClass != &k && e.baseClass->slotCount)
            CopySlots(e.baseClass->firstSlot, e.baseClass->slotCount, &k);
    k.slotCount = static_cast<uint32_t>(VtableSlotTable.size() - k.firstSlot);
}

// The class's virtual functions override their slots or open new ones.
void AssignOwnSlots(SymbolRecord& k) {
    for (SymbolRecord& child : k.children) {
        if (child.kind != SymVariable || !(child.flags & FlagVirtual)) continue;
        SymbolRecord* called = (child.flags & FlagPureVirtual) ? nullptr : &child;
        if (!child.slotPositions.empty()) {
            FillSlots(k, child.slotPositions, called);
            continue;
        }
        child.slotPositions.push_back(k.slotCount++);
        VtableSlot slot;
        slot.function = called;
        slot.classPath.push_back(&k);
        VtableSlotTable.push_back(std::move(slot));
    }
}

// 200 for each union member whose class has a destructor or needs construction.
ParseOutcome CheckUnionMembers(SymbolRecord& k) {
    for (SymbolRecord& child : k.children) {
        if (!IsObjectSymbol(child)) continue;
        SymbolRecord* cls = GetClassOfType(child.type);
        if (!cls || (!FindChildRecordInList(*cls) && !ClassNeedsConstruction(cls))) continue;
        ErrorRecord error;
        SetErrorAtDefinition(error, kUnionMemberWithConstructor, child);
        if (ReportDiagnostic(error)) return ParseStop;
    }
    return ParseParsed;
}

// An inline _cdecl destructor "~K()" at the end of the class, virtual when it
// overrides a base's virtual destructor.
void CreateImplicitDestructor(Completion& c) {
    SymbolRecord& k = c.k;
    SymbolRecord& d = AppendChildRecord(k, SymVariable, "~" + GetTemplateBaseName(k.name));
    EnterChildName(k, d);
    d.access = AccessPublic;
    d.definitionFile = 0;
    d.definitionLine = 0;
    d.state = StateDefined;
    d.type = MakeFundamentalType(KindVoid);
    d.type.modifiers.emplace_back(ModFunction, CallCdecl);
    d.flags = FlagInline;
    d.address = -1;
    NewFunctionBodyRecord(d.pendingBody);
    FindOverriddenVirtualsInBases(&d);
    if (!d.slotPositions.empty()) {
        d.flags |= FlagVirtual;
        FillSlots(k, d.slotPositions, &d);
    }
    FunctionBodyRecord& body = *d.pendingBody;
    body.frameSize = DebugInfoSwitch ? 4 : 0;
    body.poppedBytes = -1;
    body.epilogueKind = EpilogueDestructor;
    body.hasThis = 1;
    body.keepReturnValue = 0;
    c.destructor = &d;
}

// 12 at the class's definition: its size would pass the object-size limit.
// Reported once per class; the size keeps its last valid value.
ParseOutcome RefuseSize(Completion& c, uint64_t size) {
    if (c.tooLarge) return ParseParsed;
    c.tooLarge = true;
    ErrorRecord error;
    SetErrorAtDefinition(error, kBadArraySize, c.k);
    error.number = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    return ReportDiagnostic(error) ? ParseStop : ParseParsed;
}

const BaseEntry* FirstNonVirtualBase(const SymbolRecord& k) {
    for (const BaseEntry& e : k.bases)
        if (!e.isVirtual && e.baseClass && e.baseClass != &k) return &e;
    return nullptr;
}

// Bytes for the class's own table-pointer words at the start of the object.
// A class with virtual bases of its own always has its own virtual-base table
// pointer: its block begins with its direct entries, so no base's pointer can
// serve for it; with slots it then has its own function-table pointer at 0
// too, the virtual-base pointer taking offset 4.
uint32_t TablePointerBytes(const SymbolRecord& k) {
    const BaseEntry* first = FirstNonVirtualBase(k);
    const SymbolRecord* p = first ? first->baseClass : nullptr;
    bool ownBasePointer = k.hasVirtualBases != 0;
    bool ownSlotPointer = k.slotCount && (!p || !p->slotCount || ownBasePointer);
    return (ownSlotPointer ? 4 : 0) + (ownBasePointer ? 4 : 0);
}

// Moves bases and members up behind the table-pointer words.
ParseOutcome ReserveTablePointers(Completion& c) {
    SymbolRecord& k = c.k;
    uint32_t extra = TablePointerBytes(k);
    if (extra == 0) return ParseParsed;
    uint64_t size = static_cast<uint32_t>(k.address) + static_cast<uint64_t>(extra);
    if (size > ObjectSizeLimit) return RefuseSize(c, size);
    for (BaseEntry& e : k.bases)
        if (!e.isVirtual) e.offsetOrVirtualIndex += extra;
    for (SymbolRecord& child : k.children)
        if (IsObjectSymbol(child)) child.address += static_cast<int32_t>(extra);
    k.address = static_cast<int32_t>(size);
    return ParseParsed;
}

// Second copies of the slot blocks of bases that do not sit at offset 0; their
// sub-objects' table pointers reach these.
void CopySecondSlotBlocks(SymbolRecord& k) {
    for (BaseEntry& e : k.bases) {
        if (!e.baseClass || e.baseClass == &k || (!e.isVirtual && e.offsetOrVirtualIndex == 0))
            continue;
        e.primarySlotIndex = static_cast<int32_t>(e.slotIndex);
        e.slotIndex = k.slotCount;
        k.slotCount += e.baseClass->slotCount;
        CopySlots(static_cast<size_t>(k.firstSlot) + static_cast<uint32_t>(e.primarySlotIndex),
                  e.baseClass->slotCount, nullptr);
    }
}

// The copies reached through the class's own pointer belong to the class.
void SetOwnerIndices(SymbolRecord& k, uint32_t ownPart) {
    for (uint32_t i = 0; i < ownPart; ++i) {
        VtableSlot* slot = SlotAt(k, i);
        if (!slot) break;
        size_t length = slot->classPath.size();
        if (length >= 2 && slot->ownerIndex == length - 2)
            slot->ownerIndex = static_cast<uint32_t>(length - 1);
    }
}

// Virtual bases after the non-virtual part, the virtual-base map and the block.
ParseOutcome PlaceVirtualBaseSubObjects(Completion& c) {
    SymbolRecord& k = c.k;
    VirtualBasePlacementMap placements;
    uint64_t size = PlaceVirtualBases(&k, placements, k.sizeWithoutVirtualBases, 0, 0);
    if (size > ObjectSizeLimit) {
        if (RefuseSize(c, size) == ParseStop) return ParseStop;
    } else {
        k.address = static_cast<int32_t>(size);
    }
    ParseOutcome r = BuildVirtualBaseMap(k, placements);
    if (r != ParseParsed) return r;
    VirtualBaseTable.resize(VirtualBaseTable.size() + k.virtualBaseEntryCount, 0);
    FillVirtualBaseTable(&k, k.virtualBaseMap, 0, k.firstVirtualBaseEntry);
    return ParseParsed;
}

// 207 at every place that used the class as a return type while it was being
// defined, when a slot is left without function.
ParseOutcome DecideAbstractness(SymbolRecord& k) {
    if (!IsAbstractClass(k)) {
        k.flags = 0;
        return ParseParsed;
    }
    k.flags = FlagAbstract;
    auto recorded = ClassesBeingDefined.find(&k);
    if (recorded == ClassesBeingDefined.end()) return ParseParsed;
    for (const SourcePosition& at : recorded->second) {
        ErrorRecord error;
        SetErrorAtPosition(error, kAbstractReturnType, at);
        error.firstText = k.name;
        if (ReportDiagnostic(error)) return ParseStop;
    }
    return ParseParsed;
}

// An empty class takes one byte; every size is a multiple of 4.
ParseOutcome FixSize(Completion& c) {
    uint64_t size = static_cast<uint32_t>(c.k.address);
    if (size == 0) size = 1;
    size = (size + 3) & ~uint64_t{3};
    if (size > ObjectSizeLimit) return RefuseSize(c, size);
    c.k.address = static_cast<int32_t>(size);
    return ParseParsed;
}

// The implicit destructor's epilogue; withdrawn when there is nothing to
// destroy. One that fills a slot stays, so that no slot loses its function.
ParseOutcome FinishImplicitDestructor(Completion& c) {
    SymbolRecord* d = c.destructor;
    if (!d) return ParseParsed;
    FunctionBodyRecord& body = *d->pendingBody;
    body.classSize = static_cast<uint32_t>(c.k.address);
    ErrorRecord error;
    if (!BuildDestructorEpilogue(d, error, body)) {
        error.file = c.k.definitionFile;
        error.line = static_cast<uint32_t>(c.k.definitionLine);
        error.column = static_cast<uint32_t>(-1);
        return ReportDiagnostic(error) ? ParseStop : ParseParsed;
    }
    if (body.statements.empty() && d->slotPositions.empty()) {
        RemoveChildRecord(c.k, *d);
        c.destructor = nullptr;
    }
    return ParseParsed;
}

// Compiles the member functions defined in the class from their saved tokens,
// and reaches every virtual function (its slot makes it reachable).
ParseOutcome HandOffMemberFunctions(Completion& c) {
    for (SymbolRecord& child : c.k.children) {
        if (child.kind != SymVariable) continue;
        bool isVirtual = (child.flags & FlagVirtual) != 0;
        if (c.instanceFlag && !isVirtual) continue;
        if (!child.savedTokens.empty()) {
            std::vector<Token> body = std::move(child.savedTokens);
            child.savedTokens.clear();
            SavedTokenReplay saved = BeginTokenReplay(body);
            ParseOutcome r = CompileFunctionBody(&child);
            EndTokenReplay(saved);
            if (r < 0) return r;
        }
        if (isVirtual) {
            int32_t r = CompileFunctionOnDemand(&child);
            if (r < 0) return r;
        }
    }
    return ParseParsed;
}

// Slots, the implicit destructor and the layout, up to the virtual-base table.
ParseOutcome LayOut(Completion& c) {
    SymbolRecord& k = c.k;
    CopyBaseSlots(k);
    AssignOwnSlots(k);
    if (k.unionFlag == 1) {
        if (CheckUnionMembers(k) == ParseStop) return ParseStop;
    } else if (!FindChildRecordInList(k)) {
        CreateImplicitDestructor(c);
    }
    if (ReserveTablePointers(c) == ParseStop) return ParseStop;
    k.sizeWithoutVirtualBases = static_cast<uint32_t>(k.address);
    uint32_t ownPart = k.slotCount;
    CopySecondSlotBlocks(k);
    SetOwnerIndices(k, ownPart);
    return PlaceVirtualBaseSubObjects(c);
}

// Entries the class's completion may add to the slot table, at most: every
// base's block twice (a first and a second copy) and one per own virtual
// function.
uint64_t SlotEntriesNeeded(const SymbolRecord& k) {
    uint64_t needed = 0;
    for (const BaseEntry& e : k.bases)
        if (e.baseClass && e.baseClass != &k) needed += 2ull * e.baseClass->slotCount;
    for (const SymbolRecord& child : k.children)
        if (child.kind == SymVariable && (child.flags & FlagVirtual)) ++needed;
    return needed;
}

// 12 when the class's blocks would not fit the tables; the class then loses
// its bases (the compile has failed; what follows stays bounded).
ParseOutcome CheckTableSizes(Completion& c) {
    SymbolRecord& k = c.k;
    uint64_t slots = VtableSlotTable.size() + SlotEntriesNeeded(k);
    uint64_t entries = VirtualBaseTable.size() + static_cast<uint64_t>(k.virtualBaseEntryCount);
    if (slots <= TableEntryLimit && entries <= TableEntryLimit) return ParseParsed;
    k.bases.clear();
    k.slotCount = 0;
    k.virtualBaseEntryCount = 0;
    k.hasVirtualBases = 0;
    return RefuseSize(c, slots > TableEntryLimit ? slots : entries);
}

}  // namespace

ParseOutcome CompleteClass(SymbolRecord* cls, uint8_t instanceFlag) {
    if (!cls) return ParseParsed;
    Completion c{*cls, instanceFlag};
    SymbolRecord& k = *cls;
    k.recordList.clear();
    k.usingDirectives.clear();
    k.firstSlot = static_cast<uint32_t>(VtableSlotTable.size());
    k.firstVirtualBaseEntry = static_cast<uint32_t>(VirtualBaseTable.size());
    if (k.address < 0) k.address = 0;
    if (CheckTableSizes(c) == ParseStop) return ParseStop;
    if (LayOut(c) == ParseStop) return ParseStop;
    if (DecideAbstractness(k) == ParseStop) return ParseStop;
    if (FixSize(c) == ParseStop) return ParseStop;
    if (FinishImplicitDestructor(c) == ParseStop) return ParseStop;
    ClassesBeingDefined.erase(&k);
    return HandOffMemberFunctions(c);
}
