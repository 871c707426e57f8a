// Declarators: the pointers, references, cv-qualifiers, calling conventions,
// arrays, functions, bit fields and member pointers wrapped around a declared
// name, added to the TypeDesc a decl-specifier sequence produced.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"
#include "core/type_desc.h"

// What a checked declarator declares.
enum DeclaratorKind : uint32_t {
    DeclaresVariable = 1,
    DeclaresFunction = 2,
    DeclaresConstructor = 3,
    DeclaresDestructor = 4,
    DeclaresOperatorFunction = 5,  // conversion functions included
};

// Reads one declarator and puts its modifiers in front of `type`'s.
//   nameFlag      1: a name must stand here (into *nameToken); 0: abstract
//   suffixFlag    1: read the arrays, bit field and parameter lists here too
//   emptyListFlag 1: "()" counts as a parameter list
//   operatorName  out: the name was read after "operator"
//   firstBound    when given, a first "[" bound after an abstract prefix is
//                 parsed into it instead of becoming an array (new-expressions)
//   classScope    the class whose own name marks a constructor or destructor
//   templateArgs  1: "<" arguments ">" after the name make a template-instance name
ParseOutcome ReadDeclarator(uint8_t nameFlag, uint8_t suffixFlag, SymbolRecord* scope,
                            ErrorRecord& error, TypeDesc& type, Token* nameToken,
                            std::vector<Token>& consumed, uint8_t emptyListFlag,
                            uint8_t& operatorName, ExprNode* firstBound, SymbolRecord* classScope,
                            uint8_t templateArgs);

// Checks every pair of neighbouring modifiers; false with the code and texts
// stored (the caller places the error).
bool ValidateModifierChain(const std::vector<TypeModifier>& modifiers, ErrorRecord& error);

// Reads a named declarator, takes a class qualifier off the type into
// *qualifier, stores what it declares in `kind` and applies the rules of
// constructors, destructors, member names and object types.
//   voidFlag       1: a variable may be void and the abstract-class test is skipped
//   memberFlag     1: the scope's own name marks constructors here
//   incompleteFlag 1: a variable may be of an undefined or abstract class
ParseOutcome ReadCheckedDeclarator(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                                   Token& nameToken, SymbolRecord** qualifier, uint32_t& kind,
                                   uint8_t voidFlag, std::vector<Token>& consumed,
                                   uint8_t memberFlag, uint8_t incompleteFlag,
                                   SymbolRecord* classScope, uint8_t templateArgs);
