// Declared names: which record a declarator stands for (an earlier
// declaration, a new overload or a new record), the redeclaration rules, the
// unit's main, and what becomes of a function definition's body.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"
#include "parser/statements/statement_services.h"

// One declarator as the declaration statement has read it.
struct DeclaredName {
    SymbolRecord* scope = nullptr;
    SymbolRecord* owner = nullptr;  // the class a qualified name names, else the scope
    const Token* name = nullptr;
    const TypeDesc* type = nullptr;
    uint32_t flags = 0;             // declaration flags
    uint32_t kind = 0;              // DeclaratorKind
    bool onlyDeclares = false;
    bool pure = false;              // "= 0" was given
    bool isMain = false;            // the global main
    bool hasStatementList = false;  // false in class bodies and for friends
    ScopeEventList* destructions = nullptr;  // inside a function
    SymbolRecord* instance = nullptr;        // template-instance mode
    bool* templateEntryPopped = nullptr;     // set when the instance's parameters are popped

    // Results.
    SymbolRecord* record = nullptr;
    bool reportAlways = false;      // the stored error is reported in every mode
    bool bodyHandled = false;       // a function body was saved or compiled
};

// Settles the record of `d` and, for a function definition, its body. -2 with
// the error stored (reportAlways tells whether template-instance mode reports
// it too); -1 and -3 are passed up from the body.
ParseOutcome DeclareName(DeclaredName& d, ErrorRecord& error);

// Saves the tokens of a body set aside for later, from its first token (a ":"
// or the "{") through the "}" that closes the first "{"; -3 at end of input.
ParseOutcome SaveTokensThroughBlock(std::vector<Token>& saved);
