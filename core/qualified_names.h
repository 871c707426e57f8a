// Reading identifiers and "::"-qualified names from the token stream and
// resolving them, with the diagnostics of names that are not there.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/name_lookup.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/token_kinds.h"

// Starts like an identifier (letter, "_", "$" or a byte of 0x80 or above) and is
// not a reserved word.
bool IsIdentifierNotKeyword(const char* text);

// Reads an identifier into `nameToken` and, unless `scope` is null, looks it up in
// `mode`; a template named with arguments is instantiated in `argumentScope`, or,
// with dependent arguments, left as the template with the arguments copied to
// `templateArgs`. Failures store 3, 7, 11, 148 or 168 and give every token back.
ParseOutcome ReadNameAndLookup(SymbolRecord* scope, uint32_t mode, SymbolRecord* argumentScope,
                               ErrorRecord& error, Token& nameToken, std::vector<Token>& consumed,
                               SymbolRecord** result, const EnumeratorEntry** enumerator,
                               BasePath* path, std::vector<ExprNode>* templateArgs);

// Consumes a leading "::" and every resolvable "name ::" pair; returns the innermost
// qualifying scope (null when none). The final name is left to the caller.
SymbolRecord* ParseQualifiedName(std::vector<Token>& consumed, SymbolRecord* scope);

// Consumes "Base ::" qualifiers naming direct bases of `start` (null: the nearest
// class around `scope`), one below the other; returns the last base and puts the
// classes passed in front of `path`.
SymbolRecord* ParseQualifiedNameFrom(std::vector<Token>& consumed, SymbolRecord* start,
                                     SymbolRecord* scope, BasePath* path);
