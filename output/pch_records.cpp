// The record tree of the precompiled-header file: its shape with the serial
// numbers, and each record's contents by kind. Both walk the tree in pre-order
// with work lists of their own, so that a tree of any depth is handled without
// recursion.
#include <iterator>

#include "output/pch_codec.h"
#include "output/relocation_pass.h"

namespace {

// Codes of the file, not of memory: WriteClass stores 2 when unionFlag is 1 and 1 for every other
// value, and ReadClass turns 2 back into 1 and any other code into 0.
constexpr uint32_t UnionCode = 2;
constexpr uint32_t ClassCode = 1;
// ReadFriends takes 2 for a function and every other code for a class.
constexpr uint32_t FriendFunctionCode = 2;
constexpr uint32_t FriendClassCode = 1;
// The size every enum has, which the file does not store.
constexpr int32_t EnumSize = 4;

// A tag is the kind plus one, so kind 0 goes out as 1 and comes back as 0. Every kind past
// SymTemplateValueParam shares one tag, so which of them it was is lost in the file.
uint32_t TagOfRecord(uint32_t kind) {
    return kind <= SymTemplateValueParam ? kind + 1 : PchFailedInstanceTag;
}
// Tag 0 and tags above the last listed kind are not rejected here; they become a failed instance,
// which is read as a name alone.
SymbolKind KindOfTag(uint32_t tag) {
    return tag >= 1 && tag <= SymTemplateValueParam + 1 ? static_cast<SymbolKind>(tag - 1)
                                                        : SymFailedInstance;
}

// One field of a record as the file stores it. Variables and classes have
// fields that depend on each other and are written by functions of their own;
// every other kind is a fixed list of these.
enum class RecordField : uint8_t {
    // Must stay the first enumerator: the places a row of FieldTable leaves out are
    // zero-initialized, and zero has to mean the end.
    End,              // ends a list shorter than the room for it
    Head,             // name, access, definition file and line
    Name,
    Position,         // definition file and line
    State,
    Address,
    SecondWord,
    SectionWord,
    SectionRecord,    // the record the section word refers to
    UsingDirectives,
    RecordList,
    Enumerators,
    Type,
    Tokens,
    SecondTokens,
    ValueNode,
};

// A row with six fields, such as that of SymTemplateValueParam, has no End in it, so loops over
// the fields must stop at the array's end as well as at End.
struct KindFields {
    SymbolKind kind;
    RecordField fields[6];
};

// The fields of each kind in file order; the writer and the reader both follow it.
constexpr KindFields FieldTable[] = {
    {SymGlobalSpace, {RecordField::UsingDirectives, RecordField::RecordList,
                      RecordField::Enumerators}},
    {SymNamespace, {RecordField::Name, RecordField::Position, RecordField::UsingDirectives,
                    RecordField::RecordList, RecordField::Enumerators}},
    {SymTypedef, {RecordField::Head, RecordField::Type}},
    {SymEnum, {RecordField::Head, RecordField::State}},
    {SymBlock, {RecordField::Address, RecordField::SecondWord, RecordField::Enumerators}},
    {SymUsingDeclaration, {RecordField::Head, RecordField::SectionRecord,
                           RecordField::RecordList}},
    {SymLabel, {RecordField::Name, RecordField::SectionWord, RecordField::Address}},
    {SymClassTemplate, {RecordField::Head, RecordField::State, RecordField::Tokens,
                        RecordField::RecordList}},
    {SymFunctionTemplate, {RecordField::Head, RecordField::State, RecordField::SectionWord,
                           RecordField::Tokens, RecordField::RecordList, RecordField::Type}},
    {SymTemplateTypeParam, {RecordField::Head, RecordField::SectionWord,
                            RecordField::SecondTokens, RecordField::Type}},
    {SymTemplateValueParam, {RecordField::Head, RecordField::SectionWord, RecordField::Type,
                             RecordField::Tokens, RecordField::SecondTokens,
                             RecordField::ValueNode}},
    {SymFailedInstance, {RecordField::Name}},
};

// The entry of `kind`; a failed instance's for a kind the table does not list.
const KindFields& FieldsOf(SymbolKind kind) {
    for (const KindFields& k : FieldTable)
        if (k.kind == kind) return k;
    // Relies on the failed instance being the last row, so new kinds go in above it.
    return FieldTable[std::size(FieldTable) - 1];
}

// ---- writing ---------------------------------------------------------------

void WriteWords(PchOut& out, const std::vector<uint32_t>& words) {
    out.U32(static_cast<uint32_t>(words.size()));
    for (uint32_t w : words) out.U32(w);
}

// Access goes out one higher than in memory, which lets ReadAccess refuse a zero. A file or line
// of -1 is written as the same 32 bits and read back as a signed word.
void WriteHead(PchOut& out, const SymbolRecord& r) {
    out.Text(r.name);
    out.U32(r.access + 1);
    out.U32(static_cast<uint32_t>(r.definitionFile));
    out.U32(static_cast<uint32_t>(r.definitionLine));
}

void WriteEnumerators(PchOut& out, const std::vector<EnumeratorEntry>& entries) {
    out.U32(static_cast<uint32_t>(entries.size()));
    for (const EnumeratorEntry& e : entries) {
        out.Text(e.name);
        out.U32(static_cast<uint32_t>(e.value));
        out.Ref(e.owningEnum);
    }
}

// The positions have no count in front of them, since ReadBody fills an array of the same fixed
// length. The fields must keep the order in which ReadBody takes them.
void WriteBody(PchOut& out, const FunctionBodyRecord& b) {
    out.U32(b.frameSize);
    out.U32(static_cast<uint32_t>(b.poppedBytes));
    out.U32(b.epilogueKind);
    out.U32(b.classSize);
    for (uint32_t p : b.positions) out.U32(p);
    out.U8(b.hasThis);
    out.U8(b.keepReturnValue);
    WritePchNodes(out, b.statements);
}

// The layout of SymVariable records, matched step by step by ReadFunction. Nothing in the file
// marks where a field begins, so a change of order or width here has to be made there too.
void WriteFunction(PchOut& out, const SymbolRecord& r) {
    WriteHead(out, r);
    out.U32(r.state);
    out.U32(static_cast<uint32_t>(r.address));
    out.U32(r.secondWord);
    out.U32(r.flags);
    WriteWords(out, r.slotPositions);
    WritePchTypedRecord(out, r.type);
    out.U32(StorageSection(r));
    // The byte tells the reader whether a body follows; without a pending body the saved tokens
    // come directly after it.
    out.U8(r.pendingBody ? 1 : 0);
    if (r.pendingBody) WriteBody(out, *r.pendingBody);
    WritePchTokens(out, r.savedTokens);
    WriteEnumerators(out, r.enumerators);
}

// Three counted lists in the order ReadClass reads them: bases, virtual base placements, friends.
// Base classes are stored as references to records, so their serial numbers must already have been
// given out.
void WriteClassLists(PchOut& out, const SymbolRecord& r) {
    out.U32(static_cast<uint32_t>(r.bases.size()));
    for (const BaseEntry& b : r.bases) {
        out.U32(b.access + 1);
        out.U8(b.isVirtual);
        out.Ref(b.baseClass);
        out.U32(b.offsetOrVirtualIndex);
        out.U32(b.slotIndex);
        out.U32(static_cast<uint32_t>(b.primarySlotIndex));
        out.U32(b.virtualBaseIndex);
    }
    out.U32(static_cast<uint32_t>(r.virtualBaseMap.size()));
    // The map is ordered by record address, so the entries follow the memory layout of this run.
    // The reader does not depend on that order, because it inserts them into a map of its own.
    for (const auto& [base, placement] : r.virtualBaseMap) {
        out.Ref(base);
        out.U32(placement.offset);
        out.U32(placement.slotPosition);
        out.U32(placement.virtualBasePosition);
    }
    out.U32(static_cast<uint32_t>(r.friends.size()));
    for (const FriendRecord& f : r.friends) {
        out.Ref(f.resolved);
        // A friend whose record has a serial number is complete with the reference. Otherwise
        // kind, name and scope follow, and ReadFriends makes the same choice by whether the
        // reference came back null.
        if (out.SerialOf(f.resolved) != 0) continue;
        out.U32(f.kind == FriendFunction ? FriendFunctionCode : FriendClassCode);
        out.Text(f.name);
        out.Ref(f.scope);
        if (f.kind != FriendFunction) continue;
        out.U32(f.functionModifier.argument.word);
        WritePchRecordVector(out, f.functionModifier.parameters);
    }
}

// The state is written ahead of the parts that depend on it: a class in StateDeclared has its
// template reference right after the state, and its default access and saved tokens at the very
// end. Other states have neither.
void WriteClass(PchOut& out, const SymbolRecord& r) {
    WriteHead(out, r);
    out.U32(r.state);
    if (r.state == StateDeclared) out.Ref(InstanceTemplate(r));
    out.U32(static_cast<uint32_t>(r.address));
    out.U32(r.sizeWithoutVirtualBases);
    out.U32(r.unionFlag == 1 ? UnionCode : ClassCode);
    out.U32(r.firstSlot);
    out.U32(r.slotCount);
    out.U32(r.firstVirtualBaseEntry);
    out.U32(r.virtualBaseEntryCount);
    out.U8(r.hasVirtualBases);
    out.U32(r.flags);
    WriteClassLists(out, r);
    WriteEnumerators(out, r.enumerators);
    if (r.state != StateDeclared) return;
    out.U32(r.defaultAccess + 1);
    WritePchTokens(out, r.savedTokens);
}

// One field of a record with a fixed list of fields.
void WriteField(PchOut& out, const SymbolRecord& r, RecordField field) {
    switch (field) {
    case RecordField::End: break;
    case RecordField::Head: WriteHead(out, r); break;
    case RecordField::Name: out.Text(r.name); break;
    case RecordField::Position:
        out.U32(static_cast<uint32_t>(r.definitionFile));
        out.U32(static_cast<uint32_t>(r.definitionLine));
        break;
    case RecordField::State: out.U32(r.state); break;
    case RecordField::Address: out.U32(static_cast<uint32_t>(r.address)); break;
    case RecordField::SecondWord: out.U32(r.secondWord); break;
    case RecordField::SectionWord: out.U32(r.sectionWord.word); break;
    case RecordField::SectionRecord: out.Ref(r.sectionWord.record); break;
    case RecordField::UsingDirectives: WritePchRefs(out, r.usingDirectives); break;
    case RecordField::RecordList: WritePchRefs(out, r.recordList); break;
    case RecordField::Enumerators: WriteEnumerators(out, r.enumerators); break;
    case RecordField::Type: WritePchTypedRecord(out, r.type); break;
    case RecordField::Tokens: WritePchTokens(out, r.savedTokens); break;
    case RecordField::SecondTokens: WritePchTokens(out, r.secondSavedTokens); break;
    case RecordField::ValueNode: WritePchNode(out, r.valueNode); break;
    }
}

// The tag and the fields of one record, without its children.
void WriteContents(PchOut& out, const SymbolRecord& r) {
    uint32_t tag = TagOfRecord(r.kind);
    out.U32(tag);
    // The kind is taken back from the tag instead of from the record, so the layout written is the
    // one ReadContents will choose from the tag. A kind past SymTemplateValueParam is thus never
    // looked up under its own number.
    SymbolKind kind = KindOfTag(tag);
    if (kind == SymVariable) return WriteFunction(out, r);
    if (kind == SymClass) return WriteClass(out, r);
    for (RecordField field : FieldsOf(kind).fields) {
        if (field == RecordField::End) break;
        WriteField(out, r, field);
    }
}

// ---- reading ---------------------------------------------------------------

// Gives every scalar field a defined value; the constructor leaves the kind's
// unused fields as they are declared.
void ClearScalars(SymbolRecord& r) {
    // ReadPchScopeTree runs this on each child it appends, before any contents are read. The root
    // is not passed through here, so fields its kind does not store keep what the caller gave
    // them. File, line and address use -1 for no value, as zero could be a real one.
    r.access = AccessPublic;
    r.defaultAccess = AccessPublic;
    r.definitionFile = -1;
    r.definitionLine = -1;
    r.state = StateDeclared;
    r.address = -1;
    r.secondWord = 0;
    r.unionFlag = 0;
    r.flags = 0;
    r.firstSlot = r.slotCount = 0;
    r.firstVirtualBaseEntry = r.virtualBaseEntryCount = 0;
    r.hasVirtualBases = 0;
    r.sizeWithoutVirtualBases = 0;
    r.sectionWord.word = 0;
}

bool ReadAccess(PchIn& in, uint32_t& access) {
    uint32_t code = 0;
    if (!in.U32(code)) return false;
    // Valid codes run from AccessPublic + 1 to AccessProtected + 1. The check comes before the
    // subtraction, because a code of 0 would wrap around to the largest 32-bit number. On failure
    // the caller's access is left unchanged.
    if (code < AccessPublic + 1 || code > AccessProtected + 1) return in.Fail(PchDamaged);
    access = code - 1;
    return true;
}

bool ReadPosition(PchIn& in, SymbolRecord& r) {
    return in.I32(r.definitionFile) && in.I32(r.definitionLine);
}

bool ReadHead(PchIn& in, SymbolRecord& r) {
    return in.Text(r.name) && ReadAccess(in, r.access) && ReadPosition(in, r);
}

bool ReadAddress(PchIn& in, SymbolRecord& r) { return in.I32(r.address); }

bool ReadWords(PchIn& in, std::vector<uint32_t>& words) {
    uint32_t n = 0;
    // The 4 is the size of one word in the file. The vector is sized only after Count has
    // succeeded.
    if (!in.Count(n, 4)) return false;
    words.resize(n);
    for (uint32_t& w : words)
        if (!in.U32(w)) return false;
    return true;
}

bool ReadEnumerators(PchIn& in, std::vector<EnumeratorEntry>& entries) {
    uint32_t n = 0;
    // The smallest entry takes 12 bytes: 4 for an empty name, 4 for the value and 4 for the
    // reference.
    if (!in.Count(n, 12)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        EnumeratorEntry e;
        if (!in.Text(e.name) || !in.I32(e.value) || !in.Ref(e.owningEnum)) return false;
        entries.push_back(std::move(e));
    }
    return true;
}

bool ReadBody(PchIn& in, DeepPtr<FunctionBodyRecord>& body) {
    // The body is created before its fields are read, so a failure leaves a partly filled one in
    // the record; the false result then ends the whole ReadPchScope walk.
    NewFunctionBodyRecord(body);
    FunctionBodyRecord& b = *body;
    if (!in.U32(b.frameSize) || !in.I32(b.poppedBytes) || !in.U32(b.epilogueKind) ||
        !in.U32(b.classSize))
        return false;
    for (uint32_t& p : b.positions)
        if (!in.U32(p)) return false;
    return in.U8(b.hasThis) && in.U8(b.keepReturnValue) && ReadPchNodes(in, b.statements);
}

bool ReadFunction(PchIn& in, SymbolRecord& r) {
    uint8_t hasBody = 0;
    if (!ReadHead(in, r) || !in.U32(r.state) || !ReadAddress(in, r) || !in.U32(r.secondWord) ||
        !in.U32(r.flags) || !ReadWords(in, r.slotPositions) || !ReadPchTypedRecord(in, r.type) ||
        !in.U32(StorageSection(r)) || !in.U8(hasBody))
        return false;
    // The code of a placed variable's uses is relocated against its section
    // word; one past the last section would be taken for a record.
    if (StorageSection(r) > SectionReadOnlyImage) return in.Fail(PchDamaged);
    // Any nonzero byte counts as a body being present.
    if (hasBody && !ReadBody(in, r.pendingBody)) return false;
    return ReadPchTokens(in, r.savedTokens) && ReadEnumerators(in, r.enumerators);
}

bool ReadBases(PchIn& in, std::vector<BaseEntry>& bases) {
    uint32_t n = 0;
    // A base takes 25 bytes: access 4, the virtual flag 1, the reference 4, and four more words
    // making 16.
    if (!in.Count(n, 25)) return false;
    bases.resize(n);
    for (BaseEntry& b : bases) {
        if (!ReadAccess(in, b.access) || !in.U8(b.isVirtual) || !in.Ref(b.baseClass) ||
            !in.U32(b.offsetOrVirtualIndex) || !in.U32(b.slotIndex) ||
            !in.I32(b.primarySlotIndex) || !in.U32(b.virtualBaseIndex))
            return false;
        // A base entry without a class is refused here, so later users of the list can follow
        // baseClass without a test.
        if (!b.baseClass) return in.Fail(PchDamaged);
    }
    return true;
}

bool ReadPlacements(PchIn& in, std::map<SymbolRecord*, VirtualBasePlacement>& map) {
    uint32_t n = 0;
    // A placement takes 16 bytes: a reference and three words.
    if (!in.Count(n, 16)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        SymbolRecord* base = nullptr;
        VirtualBasePlacement p;
        if (!in.Ref(base) || !in.U32(p.offset) || !in.U32(p.slotPosition) ||
            !in.U32(p.virtualBasePosition))
            return false;
        // emplace reports false when the base is already in the map, so a file that lists a
        // virtual base twice is refused, as is one with a null base.
        if (!base || !map.emplace(base, p).second) return in.Fail(PchDamaged);
    }
    return true;
}

bool ReadFriends(PchIn& in, std::vector<FriendRecord>& friends) {
    uint32_t n = 0;
    // Only the 4-byte reference is certain for each friend; the remaining fields are present just
    // for unresolved ones.
    if (!in.Count(n, 4)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        friends.emplace_back();
        FriendRecord& f = friends.back();
        uint32_t code = 0;
        if (!in.Ref(f.resolved)) return false;
        // Nothing more is stored for a resolved friend. Reading on would take the next entry's
        // bytes for its kind and name.
        if (f.resolved) continue;
        if (!in.U32(code) || !in.Text(f.name) || !in.Ref(f.scope)) return false;
        f.kind = code == FriendFunctionCode ? FriendFunction : FriendClass;
        if (f.kind != FriendFunction) continue;
        // The modifier's kind is not in the file. It is set here because a function friend's
        // modifier always has this one.
        f.functionModifier.kind = ModFunction;
        if (!in.U32(f.functionModifier.argument.word) ||
            !ReadPchRecordVector(in, f.functionModifier.parameters))
            return false;
    }
    return true;
}

bool ReadClass(PchIn& in, SymbolRecord& r) {
    uint32_t unionCode = 0;
    if (!ReadHead(in, r) || !in.U32(r.state)) return false;
    // The template reference exists only in StateDeclared, so the state has to be read before this
    // line can decide whether to take it.
    if (r.state == StateDeclared && !in.Ref(InstanceTemplate(r))) return false;
    if (!ReadAddress(in, r) || !in.U32(r.sizeWithoutVirtualBases) || !in.U32(unionCode) ||
        !in.U32(r.firstSlot) || !in.U32(r.slotCount) || !in.U32(r.firstVirtualBaseEntry) ||
        !in.U32(r.virtualBaseEntryCount) || !in.U8(r.hasVirtualBases) || !in.U32(r.flags) ||
        !ReadBases(in, r.bases) || !ReadPlacements(in, r.virtualBaseMap) ||
        !ReadFriends(in, r.friends) || !ReadEnumerators(in, r.enumerators))
        return false;
    // Done after the whole chain of reads has succeeded, so a failed read leaves unionFlag at the
    // value it had.
    r.unionFlag = unionCode == UnionCode ? 1 : 0;
    if (r.state != StateDeclared) return true;
    return ReadAccess(in, r.defaultAccess) && ReadPchTokens(in, r.savedTokens);
}

// One field of a record with a fixed list of fields.
bool ReadField(PchIn& in, SymbolRecord& r, RecordField field) {
    switch (field) {
    case RecordField::End: return true;
    case RecordField::Head: return ReadHead(in, r);
    case RecordField::Name: return in.Text(r.name);
    case RecordField::Position: return ReadPosition(in, r);
    case RecordField::State: return in.U32(r.state);
    case RecordField::Address: return ReadAddress(in, r);
    case RecordField::SecondWord: return in.U32(r.secondWord);
    case RecordField::SectionWord: return in.U32(r.sectionWord.word);
    case RecordField::SectionRecord: return in.Ref(r.sectionWord.record);
    case RecordField::UsingDirectives: return ReadPchRefs(in, r.usingDirectives);
    case RecordField::RecordList: return ReadPchRefs(in, r.recordList);
    case RecordField::Enumerators: return ReadEnumerators(in, r.enumerators);
    case RecordField::Type: return ReadPchTypedRecord(in, r.type);
    case RecordField::Tokens: return ReadPchTokens(in, r.savedTokens);
    case RecordField::SecondTokens: return ReadPchTokens(in, r.secondSavedTokens);
    case RecordField::ValueNode: return ReadPchNode(in, r.valueNode);
    }
    return false;
}

// Gives the record its kind and then its fields. The shape pass stores only child counts, so the
// kind is not known until this point. The layout follows from the tag alone, just as in
// WriteContents.
bool ReadContents(PchIn& in, SymbolRecord& r) {
    uint32_t tag = 0;
    if (!in.U32(tag)) return false;
    SymbolKind kind = KindOfTag(tag);
    // Set before the fields are read, so that the functions called below already find the record
    // with its final kind.
    r.kind = kind;
    if (kind == SymVariable) return ReadFunction(in, r);
    if (kind == SymClass) return ReadClass(in, r);
    // The file does not store an enum's size.
    if (kind == SymEnum) r.address = EnumSize;
    for (RecordField field : FieldsOf(kind).fields) {
        if (field == RecordField::End) break;
        if (!ReadField(in, r, field)) return false;
    }
    return true;
}

// A pre-order walk over a tree: the record whose children are being visited
// and the next of them.
template <typename Record, typename Iterator>
struct WalkFrame {
    Record* record;
    Iterator next;
};

// Calls `visit` on every record of the tree in pre-order.
template <typename Visit>
void VisitPreOrder(const SymbolRecord& root, Visit visit) {
    using Frame = WalkFrame<const SymbolRecord, ChildList::const_iterator>;
    // For a root with children A and B, where A has a child A1, the calls come in the order root,
    // A, A1, B. The readers depend on exactly this order.
    visit(root);
    std::vector<Frame> pending{{&root, root.children.begin()}};
    while (!pending.empty()) {
        Frame& top = pending.back();
        if (top.next == top.record->children.end()) {
            pending.pop_back();
            continue;
        }
        // The iterator is advanced while top is still valid. The push below may move the frames to
        // new memory, after which top must not be used; child is a reference into the tree and is
        // not affected.
        const SymbolRecord& child = *top.next++;
        visit(child);
        pending.push_back({&child, child.children.begin()});
    }
}

}  // namespace

// Has to run before WritePchScope, whose references need the serial numbers given out here. With
// no serials given yet, a root with children A and B, where A has a child A1, gets root 1, A 2, A1
// 3 and B 4, and the child counts written are 2, 1, 0, 0.
void WritePchScopeTree(PchOut& out, const SymbolRecord& root) {
    VisitPreOrder(root, [&out](const SymbolRecord& r) {
        // Taken from the size before the insertion, so numbering starts at 1 and continues after
        // any records already in the map. Zero stays free to mean a record without a number.
        uint32_t serial = static_cast<uint32_t>(out.serials.size()) + 1;
        out.serials.emplace(&r, serial);
        out.U32(static_cast<uint32_t>(r.children.size()));
    });
}

// Rebuilds the empty records and fills in.objects in the order the writer numbered them. All
// records exist when it returns, so ReadPchScope can resolve a reference to a record whose
// contents come later in the file.
bool ReadPchScopeTree(PchIn& in, SymbolRecord& root, SymbolRecord* rootEntry) {
    uint32_t count = 0;
    // The root's place in the list goes to rootEntry, so references to the root resolve to the
    // record the caller chose, which need not be the one being filled.
    in.objects.push_back(rootEntry);
    // Each child adds at least its own 4-byte child count to the shape, hence the 4 here and in
    // enter.
    if (!in.Count(count, 4)) return false;
    auto append = [](SymbolRecord& parent) -> SymbolRecord& {
        // The child's address is kept in in.objects, so the list must not move its elements when
        // more are appended.
        parent.children.emplace_back();
        ClearScalars(parent.children.back());
        return parent.children.back();
    };
    auto enter = [&in](SymbolRecord& child, uint32_t& n) {
        // Registered before its count is read, and so ahead of its own children, which keeps the
        // list in pre-order.
        in.objects.push_back(&child);
        return in.Count(n, 4);
    };
    return ReadPreOrder(root, count, append, enter);
}

// Contents may refer to records anywhere in the tree, including later ones, so the complete
// numbering from WritePchScopeTree is needed first.
void WritePchScope(PchOut& out, const SymbolRecord& root) {
    VisitPreOrder(root, [&out](const SymbolRecord& r) { WriteContents(out, r); });
}

// Fills the tree that ReadPchScopeTree has built, and adds no records itself. The child lists must
// therefore match the file's shape exactly, or contents would land in the wrong records. On
// failure the records visited so far stay filled.
bool ReadPchScope(PchIn& in, SymbolRecord& root, SymbolRecord* rootParent) {
    using Frame = WalkFrame<SymbolRecord, ChildList::iterator>;
    if (!ReadContents(in, root)) return false;
    std::vector<Frame> pending{{&root, root.children.begin()}};
    while (!pending.empty()) {
        Frame& top = pending.back();
        if (top.next == top.record->children.end()) {
            pending.pop_back();
            continue;
        }
        SymbolRecord& child = *top.next++;
        // The root's direct children get rootParent instead of the root, while deeper records get
        // the record that holds them. With root, A and A1 nested, A's parent is rootParent and
        // A1's is A. The root's own parent is left alone.
        child.parent = top.record == &root ? rootParent : top.record;
        if (!ReadContents(in, child)) return false;
        pending.push_back({&child, child.children.begin()});
    }
    return true;
}
