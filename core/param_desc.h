// ParamDesc: one parameter of a function modifier.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/expr_node.h"
#include "core/token.h"
#include "core/type_desc.h"

struct ParamDesc {
    std::string name;                  // empty when unnamed; "." for "..."
    TypeDesc type;
    ExprNode defaultArgument;          // NodeEmpty while none or not compiled yet
    std::vector<Token> defaultTokens;  // saved tokens of an uncompiled default
    SymbolRecord* defaultScope = nullptr;
    uint32_t position = 0;             // 1 for the first parameter
};

// The name a "..." entry carries.
constexpr const char* EllipsisParamName = ".";

// Empty name, empty lists everywhere; the reader sets the rest.
void ConstructParamDesc(ParamDesc& p);
