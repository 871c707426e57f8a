// Small builders for symbol trees and token vectors used by the lookup, type,
// access and name-reader tests.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"

namespace trees {

// A child entered in the scope's child list and name map.
inline SymbolRecord& Add(SymbolRecord& scope, uint32_t kind, const std::string& name) {
    SymbolRecord& r = AppendChildRecord(scope, kind, name);
    EnterChildName(scope, r);
    return r;
}

// A defined class (or union) of the given size and default access.
inline SymbolRecord& AddClass(SymbolRecord& scope, const std::string& name, int32_t size = 4,
                              uint32_t defaultAccess = AccessPublic) {
    SymbolRecord& c = Add(scope, SymClass, name);
    c.state = 1;
    c.address = size;
    c.sizeWithoutVirtualBases = static_cast<uint32_t>(size);
    c.defaultAccess = defaultAccess;
    return c;
}

inline void AddBase(SymbolRecord& derived, SymbolRecord& base, uint32_t access = AccessPublic,
                    bool isVirtual = false, uint32_t offset = 0) {
    BaseEntry e;
    e.access = access;
    e.baseClass = &base;
    e.isVirtual = isVirtual ? 1 : 0;
    e.offsetOrVirtualIndex = offset;
    derived.bases.push_back(e);
}

// Virtual diamonds stacked `depth` high on `bottom`: for k from 1, classes Xk and
// Yk each derive virtually from L(k-1) (L0 is the bottom), and Lk derives from
// Xk and Yk. levels[k] is {Xk, Yk, Lk}; the top is levels[depth][2].
struct DiamondLevel {
    SymbolRecord* x;
    SymbolRecord* y;
    SymbolRecord* l;
};
inline std::vector<DiamondLevel> StackVirtualDiamonds(SymbolRecord& scope, SymbolRecord& bottom,
                                                      int depth) {
    std::vector<DiamondLevel> levels{{nullptr, nullptr, &bottom}};
    for (int k = 1; k <= depth; ++k) {
        std::string n = std::to_string(k);
        DiamondLevel level{&AddClass(scope, "X" + n), &AddClass(scope, "Y" + n),
                           &AddClass(scope, "L" + n)};
        AddBase(*level.x, *levels.back().l, AccessPublic, true);
        AddBase(*level.y, *levels.back().l, AccessPublic, true);
        AddBase(*level.l, *level.x);
        AddBase(*level.l, *level.y);
        levels.push_back(level);
    }
    return levels;
}

// The base path from the top of stacked diamonds to the bottom along the X sides
// (X1, L1, X2, L2, ..., X at the top), the one every search keeps.
inline std::vector<SymbolRecord*> DiamondPathToBottom(const std::vector<DiamondLevel>& levels) {
    std::vector<SymbolRecord*> path;
    for (size_t k = 1; k + 1 < levels.size(); ++k) {
        path.push_back(levels[k].x);
        path.push_back(levels[k].l);
    }
    path.push_back(levels.back().x);
    return path;
}

inline TypeDesc FunctionType(uint32_t argumentWord = CallCdecl) {
    TypeDesc t = MakeFundamentalType(KindVoid);
    t.modifiers.emplace_back(ModFunction, argumentWord);
    return t;
}

// A data member (or variable) of type int.
inline SymbolRecord& AddVariable(SymbolRecord& scope, const std::string& name,
                                 uint32_t access = AccessPublic) {
    SymbolRecord& v = Add(scope, SymVariable, name);
    v.type = MakeFundamentalType(KindInt);
    v.access = access;
    return v;
}

// A function "void name()" with the given argument word.
inline SymbolRecord& AddFunction(SymbolRecord& scope, const std::string& name,
                                 uint32_t access = AccessPublic, uint32_t argumentWord = CallCdecl) {
    SymbolRecord& f = Add(scope, SymVariable, name);
    f.type = FunctionType(argumentWord);
    f.access = access;
    return f;
}

inline SymbolRecord& AddBlock(SymbolRecord& scope) { return Add(scope, SymBlock, "`block"); }

// Tokens on line 1 of file 1, one column apart per byte, separated by a space.
inline std::vector<Token> Tokens(std::initializer_list<const char*> texts) {
    std::vector<Token> out;
    int32_t column = 0;
    for (const char* text : texts) {
        out.push_back(MakeToken(text, 1, 1, column));
        column += static_cast<int32_t>(out.back().text.size()) + 1;
    }
    return out;
}

}  // namespace trees
