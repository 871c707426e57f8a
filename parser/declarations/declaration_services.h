// What the declaration and class parser offers the core: type comparison and
// the parse of a class body set aside earlier.
#pragma once
#include <cstdint>

#include "core/parse_outcome.h"
#include "core/type_desc.h"

struct SymbolRecord;

// 0 equal; 1 different; 2 arrays whose known counts differ; 3 equal apart from
// one leading const or volatile.
uint32_t CompareTypes(const TypeDesc& a, const TypeDesc& b);

// Parses a class body (base clause, members, "}") into `cls`, declared in `scope`;
// `instanceFlag` is set when a template instance's parameter list was pushed.
ParseOutcome ParseClassBody(SymbolRecord* cls, SymbolRecord* scope, uint8_t instanceFlag);
