// ConvertOperand: converts an expression node to a target type in place, under
// a conversion mode; reports nothing, the caller chooses the diagnostic.
#pragma once
#include <cstdint>

#include "core/expr_node.h"
#include "core/name_lookup.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"
#include "parser/expressions/expression_services.h"


// The operator code a cast node made in the mode carries.
uint32_t CastCodeOfMode(uint32_t mode);
// The type with its leading array entry made a pointer entry.
TypeDesc DecayedArrayType(const TypeDesc& t);
