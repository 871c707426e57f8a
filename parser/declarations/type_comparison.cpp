// Type and signature comparison.
#include "parser/declarations/type_comparison.h"

#include <cstring>

#include "core/expr_node.h"
#include "core/param_desc.h"
#include "core/type_queries.h"

namespace {

// Compares types by structure: first the head (category, base and template arguments), then the
// list of modifiers such as const, array and function entries. CompareTypes grades its answer: 0
// for equal, 1 for different, 2 for unequal outer array bounds, 3 for types that differ only in a
// leading const or volatile. A template argument that is a type leads back through SameTypes into
// CompareTypes, so nested arguments are compared to their full depth. CompareFunctionSignatures
// uses the same helpers but compares the return type entry by entry, and answers with the first
// part found to differ.
bool SameTypes(const TypeDesc& a, const TypeDesc& b);

// Two template arguments: equal types, or expression trees of the same shape
// and values.
bool SameTemplateArgument(const ExprNode& a, const ExprNode& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == NodeTypeArgument) return SameTypes(a.type, b.type);
    // The nodes' own types and source positions play no part. The child counts must match before
    // the loop, which uses a's indices on b.children.
    if (a.valueClass != b.valueClass || a.value.bits != b.value.bits || a.text != b.text ||
        a.literalBytes != b.literalBytes || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!SameTemplateArgument(a.children[i], b.children[i])) return false;
    return true;
}

// Category and base; for a template with arguments also the template and every
// argument, so that A<int> differs from A<char> and from B<int>.
bool SameHeads(const TypeDesc& a, const TypeDesc& b) {
    if (a.category != b.category) return false;
    switch (a.category) {
    case CategoryFundamental:
        return a.base.word == b.base.word;
    case CategoryRecord:
    case CategoryTemplateParameter:
    case CategoryDependentMember:
    case CategoryTemplateName:
    case CategoryTemplateInstance:
        // Compares the record's identity, not its name, so two classes called A in different
        // scopes differ.
        if (a.base.record != b.base.record) return false;
        break;
    default:
        return true;
    }
    if (a.templateArgs.size() != b.templateArgs.size()) return false;
    for (size_t i = 0; i < a.templateArgs.size(); ++i)
        if (!SameTemplateArgument(a.templateArgs[i], b.templateArgs[i])) return false;
    return true;
}

// Entries of the same kind compared by their arguments.
bool SameModifier(const TypeModifier& a, const TypeModifier& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case ModArray:
    case ModBitField:
        // Bounds must be equal here; only the outermost array gets the leeway for an unknown
        // bound, in CompareTypes.
        return a.argument.number == b.argument.number;
    case ModClassMember:
        return a.argument.record == b.argument.record;
    case ModFunction:
        return a.argument.word == b.argument.word &&
               CompareParameterLists(a.parameters, b.parameters);
    default:
        return true;
    }
}

// Equal entries from `i` and `j` to the ends of both lists.
bool SameModifiersFrom(const std::vector<TypeModifier>& a, size_t i,
                       const std::vector<TypeModifier>& b, size_t j) {
    // Neither index may be past the end of its list, since the unsigned subtraction would wrap.
    if (a.size() - i != b.size() - j) return false;
    for (; i < a.size(); ++i, ++j)
        if (!SameModifier(a[i], b[j])) return false;
    return true;
}

bool SameTypes(const TypeDesc& a, const TypeDesc& b) { return CompareTypes(a, b) == 0; }

// 1 const, 2 volatile, else 0; advances past a leading cv entry.
uint32_t SkipLeadingCv(const std::vector<TypeModifier>& m, size_t& i) {
    // Skips one entry at most; a second cv entry stays in the list and is compared like other
    // modifiers.
    if (i < m.size() && m[i].kind == ModConst) return ++i, 1;
    if (i < m.size() && m[i].kind == ModVolatile) return ++i, 2;
    return 0;
}

}  // namespace

uint32_t CompareTypes(const TypeDesc& a, const TypeDesc& b) {
    if (!SameHeads(a, b)) return 1;
    const std::vector<TypeModifier>& ma = a.modifiers;
    const std::vector<TypeModifier>& mb = b.modifiers;
    if (ma.empty() && mb.empty()) return 0;
    size_t i = 0, j = 0;
    uint32_t qa = SkipLeadingCv(ma, i);
    uint32_t qb = SkipLeadingCv(mb, j);
    uint32_t equalResult = qa != qb ? 3 : 0;
    // For const int against int both lists are now used up, which gives 3; for int* against int
    // the pointer entry is left over, which gives 1.
    if (i == ma.size() || j == mb.size())
        return i == ma.size() && j == mb.size() ? equalResult : 1;
    if (ma[i].kind == ModArray && mb[j].kind == ModArray) {
        int32_t ca = ma[i].argument.number, cb = mb[j].argument.number;
        // int[] matches int[3], while int[2] against int[3] gives 2 before the remaining modifiers
        // are looked at.
        if (ca != UnknownArrayBound && cb != UnknownArrayBound && ca != cb) return 2;
        ++i;
        ++j;
    }
    return SameModifiersFrom(ma, i, mb, j) ? equalResult : 1;
}

uint32_t CompareFunctionSignatures(const TypeDesc& a, const TypeDesc& b) {
    const TypeModifier& fa = a.modifiers.front();
    const TypeModifier& fb = b.modifiers.front();
    if (!CompareParameterLists(fa.parameters, fb.parameters)) return SignatureParametersDiffer;
    if ((fa.argument.word & CallConventionMask) != (fb.argument.word & CallConventionMask))
        return SignatureConventionsDiffer;
    // The conventions are equal by now, so the difference lies in the other bits of the word.
    if (fa.argument.word != fb.argument.word) return SignatureParametersDiffer;
    // The entries after the function entry belong to the return type: int f() has none and int*
    // f() has one, so they differ here.
    if (!SameHeads(a, b) || !SameModifiersFrom(a.modifiers, 1, b.modifiers, 1))
        return SignatureReturnTypesDiffer;
    return SignaturesIdentical;
}

bool SameTemplateParameterLists(const SymbolRecord& a, const SymbolRecord& b) {
    if (a.children.size() != b.children.size()) return false;
    auto ib = b.children.begin();
    for (const SymbolRecord& pa : a.children) {
        const SymbolRecord& pb = *ib++;
        if (pa.kind != pb.kind) return false;
        // Type parameters match by kind alone; their names are not compared.
        if (pa.kind == SymTemplateValueParam && CompareTypes(pa.type, pb.type) != 0) return false;
    }
    return true;
}
