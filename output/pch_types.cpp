// Types, parameter lists and node trees in the precompiled-header file. Node
// children are walked with a work list, so a tree of any depth is written and
// read without recursion; only the nesting of types inside nodes inside types
// recurses, and the reader bounds it.
#include <iterator>

#include "core/statement_records.h"
#include "output/pch_codec.h"

namespace {

// Upper limits for the two writers below: a category or modifier kind beyond its limit is stored
// as the limit itself.
constexpr uint32_t MaxCategory = CategoryTemplateName;
constexpr uint32_t MaxModifierKind = ModClassMember;
constexpr uint32_t NoTag = 0xFFFFFFFF;

// The tag of each statement kind, by kind; NoTag: stored as an expression node.
// clang-format off
constexpr uint32_t StatementTags[] = {
    0,  1,  8,  7,  6,  5,  4,  3,  2,  NoTag, 10,  // kinds 0 to 10
    11, 20, NoTag, 12, 13, 14, 15, 16, 17, 19, 18,  // kinds 11 to 21
};
// clang-format on
constexpr uint32_t StatementKindCount = sizeof(StatementTags) / sizeof(StatementTags[0]);
// The table is positional, so this catches a kind added or removed without its entry, but not two
// entries that have changed places.
static_assert(StatementKindCount == StmtInlineAsm + 1, "one tag per statement kind");

// Kinds past the end of the table and kinds marked NoTag both get the expression tag. KindOfTag
// turns that tag into StmtExpression, so a kind stored this way is read back as StmtExpression
// whatever it was before.
uint32_t TagOfKind(uint32_t kind) {
    uint32_t tag = kind < StatementKindCount ? StatementTags[kind] : NoTag;
    return tag == NoTag ? PchExpressionTag : tag;
}

// Inverts the table by searching it: tag 20 stands at index 12 and so yields kind 12. The first
// match wins, so two kinds must not share a statement tag.
uint32_t KindOfTag(uint32_t tag) {
    for (uint32_t kind = 0; kind < StatementKindCount; ++kind)
        if (StatementTags[kind] == tag && tag != PchExpressionTag) return kind;
    return StmtExpression;
}

// ---- writing ---------------------------------------------------------------

void WriteModifier(PchOut& out, const TypeModifier& m) {
    uint32_t kind = m.kind > MaxModifierKind ? MaxModifierKind : m.kind;
    // Stored as the kind plus one; ReadModifier takes the one off again.
    out.U32(kind + 1);
    switch (kind) {
    case ModFunction:
        out.U32(m.argument.word);
        WritePchRecordVector(out, m.parameters);
        break;
    case ModArray:
    case ModBitField: out.U32(m.argument.word); break;
    case ModClassMember:
        out.Ref(m.argument.record);
        WritePchRefs(out, m.memberPath);
        break;
    default: break;
    }
}

// The value class decides which fields follow, and no length or marker is stored with them. Each
// case must therefore write the same fields in the same order as its case in ReadExpressionFields;
// a difference would shift everything read after it.
void WriteExpressionFields(PchOut& out, const ExprNode& n) {
    out.U8(n.lvalue);
    WritePchTypedRecord(out, n.type);
    // A value class beyond ValueLastingTemporary is stored as ValueNone, which reaches the default
    // branch and has no further fields.
    uint32_t vc = n.valueClass <= ValueLastingTemporary ? n.valueClass : ValueNone;
    out.U32(vc);
    switch (vc) {
    case ValueConstant: out.Raw(&n.value.bits, 8); break;
    case ValueNamed:
    case ValueLastingTemporary: out.Ref(n.value.symbol); break;
    case ValueStringLiteral:
        out.U32(static_cast<uint32_t>(n.literalBytes.size()));
        out.Raw(n.literalBytes.data(), n.literalBytes.size());
        break;
    case ValueCall:
    case ValueTemporary: out.U32(n.count.word); break;
    case ValueVirtualCall:
        out.U32(n.count.word);
        out.U32(n.value.u32);
        break;
    case ValueNew:
        out.U32(n.count.word);
        out.Ref(n.value.symbol);
        break;
    case ValueDelete:
        // One byte of the word is stored, so the count must lie between 0 and 255 to come back
        // unchanged.
        out.U8(static_cast<uint8_t>(n.count.word));
        out.Ref(n.value.symbol);
        break;
    case ValueArgumentObject:
    case ValuePlaceholder: out.U32(n.value.u32); break;
    case ValueOperator:
        out.U32(n.value.u32);
        // One operator carries an extra byte. The reader learns from the operator whether to
        // expect it, so the operator has to be written first.
        if (n.value.u32 == PchCStyleCastOperator) out.U8(static_cast<uint8_t>(n.count.word));
        break;
    default: break;
    }
}

// Tag, fields, position and child count of one node.
void WriteNodeHead(PchOut& out, const ExprNode& n) {
    uint32_t tag = TagOfKind(n.kind);
    out.U32(tag);
    switch (n.kind) {
    case StmtBlock: out.Ref(n.value.symbol); break;
    case StmtSwitch:
        out.U32(static_cast<uint32_t>(n.caseTable.size()));
        for (const CaseEntry& c : n.caseTable) {
            // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF, and the reader takes it
            // back as a signed word.
            out.U32(static_cast<uint32_t>(c.value));
            out.U32(c.label);
        }
        break;
    case StmtJump:
    case StmtReturn: out.U32(n.count.word); break;
    case StmtLabel: out.Ref(n.count.record); break;
    case StmtStaticGuard:
    case StmtDestructorGuard:
    case StmtStoreVtablePointer: out.U32(n.value.u32); break;
    case StmtZeroFill:
    case StmtStoreVbaseTablePointer:
        out.U32(n.value.u32);
        out.U32(n.count.word);
        break;
    case StmtStringCopy:
        out.U32(static_cast<uint32_t>(n.literalBytes.size()));
        out.Raw(n.literalBytes.data(), n.literalBytes.size());
        break;
    case StmtInlineAsm:
        out.Text(n.text);
        out.Ref(n.value.symbol);
        break;
    default:
        // A kind that has its own tag but no case above stores no fields: its position follows the
        // tag directly.
        if (tag == PchExpressionTag) WriteExpressionFields(out, n);
        break;
    }
    out.U32(n.file);
    out.U32(n.line);
    // The heads of the children follow later in the stream. This count is what tells the reader
    // where the node's list of children ends, so it must match what WritePchNode then writes.
    out.U32(static_cast<uint32_t>(n.children.size()));
}

// ---- reading ---------------------------------------------------------------

bool ReadModifier(PchIn& in, TypeModifier& m) {
    uint32_t code = 0;
    if (!in.U32(code)) return false;
    // Undoes the writer's plus one. The highest code written, MaxModifierKind + 1, fails the upper
    // test and takes the second branch, which gives the right kind, MaxModifierKind. A code of 0
    // or one beyond the range ends up there too.
    m.kind = code >= 1 && code <= MaxModifierKind ? code - 1 : MaxModifierKind;
    switch (m.kind) {
    case ModFunction: return in.U32(m.argument.word) && ReadPchRecordVector(in, m.parameters);
    case ModArray:
    case ModBitField: return in.U32(m.argument.word);
    case ModClassMember: return in.Ref(m.argument.record) && ReadPchRefs(in, m.memberPath);
    default: return true;
    }
}

bool ReadBytes(PchIn& in, std::vector<uint8_t>& bytes) {
    uint32_t n = 0;
    // The count has to be accepted before the pointer is used: the two steps below copy n bytes
    // straight from `next` and advance it by hand, with no further check.
    if (!in.Count(n, 1)) return false;
    bytes.assign(in.next, in.next + n);
    in.next += n;
    return true;
}

bool ReadExpressionFields(PchIn& in, ExprNode& n) {
    uint32_t vc = 0;
    if (!in.U8(n.lvalue) || !ReadPchTypedRecord(in, n.type) || !in.U32(vc)) return false;
    // Same limit as in the writer: a class out of range becomes ValueNone and is taken to have no
    // fields.
    n.valueClass = vc <= ValueLastingTemporary ? vc : ValueNone;
    // Receives the fields stored as one byte; assigning it to the count word afterwards also
    // clears the word's upper bits.
    uint8_t low = 0;
    switch (n.valueClass) {
    case ValueConstant: return in.Raw(&n.value.bits, 8);
    case ValueNamed:
    case ValueLastingTemporary: return in.Ref(n.value.symbol);
    case ValueStringLiteral: return ReadBytes(in, n.literalBytes);
    case ValueCall:
    case ValueTemporary: return in.U32(n.count.word);
    case ValueVirtualCall: return in.U32(n.count.word) && in.U32(n.value.u32);
    case ValueNew: return in.U32(n.count.word) && in.Ref(n.value.symbol);
    case ValueDelete:
        if (!in.U8(low)) return false;
        n.count.word = low;
        return in.Ref(n.value.symbol);
    case ValueArgumentObject:
    case ValuePlaceholder: return in.U32(n.value.u32);
    case ValueOperator:
        if (!in.U32(n.value.u32)) return false;
        if (n.value.u32 != PchCStyleCastOperator) return true;
        if (!in.U8(low)) return false;
        n.count.word = low;
        return true;
    default: return true;
    }
}

bool ReadCaseTable(PchIn& in, std::vector<CaseEntry>& cases) {
    uint32_t n = 0;
    // An entry takes 8 bytes, a value and a label word, and Count gets that size before the vector
    // is sized by n.
    if (!in.Count(n, 8)) return false;
    cases.resize(n);
    for (CaseEntry& c : cases)
        if (!in.I32(c.value) || !in.U32(c.label)) return false;
    return true;
}

// The fields after the tag, by the node's kind.
bool ReadNodeFields(PchIn& in, ExprNode& n) {
    // A kind without a case has no fields, which matches the default branch of WriteNodeHead. A
    // case added on one side needs its partner on the other.
    switch (n.kind) {
    case StmtBlock: return in.Ref(n.value.symbol);
    case StmtSwitch: return ReadCaseTable(in, n.caseTable);
    case StmtJump:
    case StmtReturn: return in.U32(n.count.word);
    case StmtLabel: return in.Ref(n.count.record);
    case StmtStaticGuard:
    case StmtDestructorGuard:
    case StmtStoreVtablePointer: return in.U32(n.value.u32);
    case StmtZeroFill:
    case StmtStoreVbaseTablePointer: return in.U32(n.value.u32) && in.U32(n.count.word);
    case StmtStringCopy: return ReadBytes(in, n.literalBytes);
    case StmtInlineAsm: return in.Text(n.text) && in.Ref(n.value.symbol);
    case StmtExpression: return ReadExpressionFields(in, n);
    default: return true;
    }
}

bool ReadNodeHead(PchIn& in, ExprNode& n, uint32_t& childCount) {
    uint32_t tag = 0;
    if (!in.U32(tag)) return false;
    // The kind must be set before ReadNodeFields runs, since the fields are chosen by it. The
    // chain below keeps the writer's order and stops at the first failed read.
    n.kind = KindOfTag(tag);
    return ReadNodeFields(in, n) && in.U32(n.file) && in.U32(n.line) &&
           in.Count(childCount, PchMinNodeBytes);
}

// Keeps the nesting of types and nodes within the reader's bound.
struct NestingStep {
    PchIn& in;
    bool ok;
    // The level is raised even when the bound is passed, and the destructor lowers it on every way
    // out, so the two stay balanced. A type whose template argument is a node with a type of its
    // own holds three levels at once: type, node, type. Siblings take the same level one after the
    // other, and the children of a node add none themselves.
    explicit NestingStep(PchIn& reader)
        : in(reader), ok(++reader.typeNesting <= PchMaxTypeNesting) {
        if (!ok) in.Fail(PchDamaged);
    }
    ~NestingStep() { --in.typeNesting; }
};

}  // namespace

void WritePchTypedRecord(PchOut& out, const TypeDesc& type) {
    uint32_t category = type.category > MaxCategory ? MaxCategory : type.category;
    out.U32(category);
    // CategoryNone is the category word alone. Modifiers such a type may have are not stored, and
    // the reader stops at the same point.
    if (category == CategoryNone) return;
    // A fundamental type stores its kind as a word, and a kind outside KindVoid to
    // KindUnsignedLong becomes KindUnsignedLong. Every other category stores a reference to a
    // record in that place.
    if (category == CategoryFundamental)
        out.U32(type.base.word >= KindVoid && type.base.word <= KindUnsignedLong
                    ? type.base.word
                    : KindUnsignedLong);
    else
        out.Ref(type.base.record);
    // The arguments lie between the base and the modifiers. They are nodes, which can hold types,
    // so this call can lead back into this function.
    if (category == CategoryTemplateInstance) WritePchNodes(out, type.templateArgs);
    out.U32(static_cast<uint32_t>(type.modifiers.size()));
    for (const TypeModifier& m : type.modifiers) WriteModifier(out, m);
}

void WritePchRecordVector(PchOut& out, const std::vector<ParamDesc>& parameters) {
    out.U32(static_cast<uint32_t>(parameters.size()));
    for (const ParamDesc& p : parameters) {
        out.Text(p.name);
        WritePchTypedRecord(out, p.type);
        WritePchNode(out, p.defaultArgument);
        // A parameter with a default argument node is complete here. Without one, its tokens,
        // scope and position follow. The reader makes the same test on the node it has just read,
        // so no flag is stored.
        if (p.defaultArgument.kind != NodeEmpty) continue;
        WritePchTokens(out, p.defaultTokens);
        out.Ref(p.defaultScope);
        out.U32(p.position);
    }
}

void WritePchNode(PchOut& out, const ExprNode& node) {
    struct Frame {
        const ExprNode* node;
        size_t next;
    };
    WriteNodeHead(out, node);
    // The heads come out in pre-order: a node before its children, and a child's whole subtree
    // before the next sibling. For a root with children A and B, where A has a child C, the order
    // is root, A, C, B.
    std::vector<Frame> pending{{&node, 0}};
    while (!pending.empty()) {
        Frame& top = pending.back();
        if (top.next == top.node->children.size()) {
            pending.pop_back();
            continue;
        }
        // `next` is advanced before the push_back below, which can move the frames and leave `top`
        // dangling. `child` stays valid, because it refers to the tree and not to the work list.
        const ExprNode& child = top.node->children[top.next++];
        WriteNodeHead(out, child);
        pending.push_back({&child, 0});
    }
}

void WritePchNodes(PchOut& out, const std::vector<ExprNode>& nodes) {
    out.U32(static_cast<uint32_t>(nodes.size()));
    for (const ExprNode& n : nodes) WritePchNode(out, n);
}

bool ReadPchTypedRecord(PchIn& in, TypeDesc& type) {
    NestingStep step(in);
    if (!step.ok) return false;
    uint32_t category = 0;
    if (!in.U32(category)) return false;
    // An unknown category is taken as CategoryTemplateName, the same limit the writer applies.
    type.category = category <= CategoryTemplateInstance ? category : CategoryTemplateName;
    if (type.category == CategoryNone) return true;
    if (type.category == CategoryFundamental) {
        if (!in.U32(type.base.word)) return false;
        if (type.base.word < KindVoid || type.base.word > KindLong)
            type.base.word = KindUnsignedLong;
    } else if (!in.Ref(type.base.record)) {
        return false;
    } else if (type.category != CategoryDependentMember) {
        if (!type.base.record) return in.Fail(PchDamaged);  // the other categories name a record
        in.typeBases.emplace_back(type.category, type.base.record);
    }
    if (type.category == CategoryTemplateInstance && !ReadPchNodes(in, type.templateArgs))
        return false;
    uint32_t n = 0;
    // The smallest modifier is its 4-byte code with nothing behind it.
    if (!in.Count(n, 4)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        // Added first and filled in place, so a failed read leaves a partly filled modifier at the
        // end; a type is complete only when the result is true.
        type.modifiers.emplace_back();
        if (!ReadModifier(in, type.modifiers.back())) return false;
    }
    return true;
}

bool ReadPchRecordVector(PchIn& in, std::vector<ParamDesc>& parameters) {
    uint32_t n = 0;
    if (!in.Count(n, PchMinParamBytes)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        parameters.emplace_back();
        ParamDesc& p = parameters.back();
        if (!in.Text(p.name) || !ReadPchTypedRecord(in, p.type) ||
            !ReadPchNode(in, p.defaultArgument))
            return false;
        if (p.defaultArgument.kind != NodeEmpty) continue;
        if (!ReadPchTokens(in, p.defaultTokens) || !in.Ref(p.defaultScope) || !in.U32(p.position))
            return false;
    }
    return true;
}

bool ReadPchNode(PchIn& in, ExprNode& node) {
    NestingStep step(in);
    if (!step.ok) return false;
    uint32_t count = 0;
    if (!ReadNodeHead(in, node, count)) return false;
    // ReadPreOrder gets two steps: `append` makes a new last child of a node, and `enter` reads
    // that child's head and yields its own child count. The reference from `append` holds until
    // the same parent gets another child, since growing the vector can move the earlier ones.
    auto append = [](ExprNode& parent) -> ExprNode& {
        parent.children.emplace_back();
        return parent.children.back();
    };
    auto enter = [&in](ExprNode& child, uint32_t& n) { return ReadNodeHead(in, child, n); };
    return ReadPreOrder(node, count, append, enter);
}

bool ReadPchNodes(PchIn& in, std::vector<ExprNode>& nodes) {
    uint32_t n = 0;
    if (!in.Count(n, PchMinNodeBytes)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        nodes.emplace_back();
        if (!ReadPchNode(in, nodes.back())) return false;
    }
    return true;
}
