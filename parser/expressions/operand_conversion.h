// ConvertOperand: converts an expression node to a target type in place, under
// a conversion mode; reports nothing, the caller chooses the diagnostic.
#pragma once
#include <cstdint>

#include "core/expr_node.h"
#include "core/name_lookup.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"

enum ConversionMode : uint32_t {
    ConvertImplicit = 0,
    ConvertCStyle = 1,
    ConvertStatic = 2,
    ConvertDynamic = 3,
    ConvertConst = 4,
    ConvertReinterpret = 5,
    ConvertToBaseAlongPath = 6,  // as C-style, no access or abstract-class test; cast marked
    ConvertRetype = 7,           // always a C-style cast node, whatever the types
    ConvertImplicitNoConst = 8,  // implicit without the const-correctness tests
};

// The operator code a cast node made in the mode carries.
uint32_t CastCodeOfMode(uint32_t mode);
// True when converted; false leaves the node as it was before the refusing step.
// `path`, when given, is the base path of a class conversion (mode 6).
bool ConvertOperand(ExprNode& node, const TypeDesc& target, BasePath* path, uint32_t mode,
                    SymbolRecord* scope);
// The type with its leading array entry made a pointer entry.
TypeDesc DecayedArrayType(const TypeDesc& t);
