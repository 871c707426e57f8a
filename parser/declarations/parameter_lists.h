// Parameter lists, type-ids and exception specifications: the parts of a
// declaration that carry types without declaring a name of their own scope.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/param_desc.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"
#include "parser/declarations/declaration_services.h"

// "(" parameters ")" [const] into `parameters` (emptied first); default
// arguments are saved as tokens, not parsed. `constFlag` tells whether const
// followed. With `emptyListFlag` 0, "()" is no parameter list (result 1).
ParseOutcome ReadParameterList(SymbolRecord* scope, ErrorRecord& error,
                               std::vector<ParamDesc>& parameters, std::vector<Token>& consumed,
                               uint8_t& constFlag, uint8_t emptyListFlag);

// One named parameter: specifiers and a checked declarator into `parameter`.
ParseOutcome ReadParameterDeclaration(SymbolRecord* scope, ErrorRecord& error,
                                      ParamDesc& parameter, std::vector<Token>& consumed);


// The declarator of a type-id, with the checks of abstract types.
ParseOutcome ReadAbstractDeclarator(SymbolRecord* scope, ErrorRecord& error,
                                    std::vector<Token>& consumed, TypeDesc& type,
                                    uint8_t emptyListFlag, ExprNode* firstBound);

// "(" type-ids ")" after "throw"; the types are read and dropped.
ParseOutcome ReadExceptionSpecification(SymbolRecord* scope, ErrorRecord& error,
                                        std::vector<Token>& consumed);
