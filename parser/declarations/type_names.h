// Type names: the one type specifier of a decl-specifier sequence.
#pragma once
#include <vector>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"

// Reads fundamental keywords, a class or enum definition or elaborated
// specifier, or a possibly qualified name of a class, enum, typedef, class
// template with arguments or template type parameter (an optional "typename"
// may precede any) into the head of `type`; its modifiers are emptied first.
// `className` (or null) is the enclosing class, whose name before "(" is no type.
ParseOutcome ReadTypeName(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                          std::vector<Token>& consumed, const char* className);
