// Temporary bodies until type comparison and the class-body parser are built:
// every comparison answers "different" and no body can be parsed.
#include "parser/declarations/declaration_services.h"

uint32_t CompareTypes(const TypeDesc&, const TypeDesc&) { return 1; }

ParseOutcome ParseClassBody(SymbolRecord*, SymbolRecord*, uint8_t) { return ParseEnd; }
