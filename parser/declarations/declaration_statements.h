// Declaration statements: a decl-specifier sequence, its declarators with
// what follows each (exception specification, "= 0", initialiser, body) and
// the closing ";", in any scope.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"
#include "parser/statements/statement_services.h"
#include "parser/declarations/declaration_services.h"


// What the variable step of a declaration works on: a variable declarator that
// defines, with the record its declared name settled on.
struct DefinedVariable {
    SymbolRecord* scope = nullptr;
    SymbolRecord* record = nullptr;
    const Token* name = nullptr;
    std::vector<ExprNode>* statements = nullptr;
    ScopeEventList* destructions = nullptr;
};

// Initialises a defined variable (construction, initialiser, destruction) and
// assigns its storage; reads through `consumed`. -2 with the error stored (the
// caller reports it in every mode and recovers); -1 and -3 are passed up.
ParseOutcome InitialiseDefinedVariable(const DefinedVariable& variable, ErrorRecord& error,
                                       std::vector<Token>& consumed);
