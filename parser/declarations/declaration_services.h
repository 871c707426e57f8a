// What the declaration and class parser offers the core, the unit and block
// loops and its own readers: type comparison, the parse of a class body set
// aside earlier, the class statements, friend records, and the readers of
// class and enum specifiers, operator-function names, array bounds and
// bit-field widths that the declarators call.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/stage_seam.h"
#include "core/statement_records.h"
#include "core/token.h"
#include "core/type_desc.h"

struct SymbolRecord;
struct FriendRecord;

// Also offered, declared in core/stage_seam.h because the core calls them:
// CompareTypes, ParseClassBody, ParseClassDefinition, ParseDeclaration, ReadTypeId.

// "class" | "struct" | "union" and a possibly qualified name; the class goes to
// *record. With `nameToken`, a name not found creates nothing and is copied out.
ParseOutcome ParseElaboratedClassSpecifier(SymbolRecord* scope, ErrorRecord& error,
                                           SymbolRecord** record, Token* nameToken,
                                           std::vector<Token>& consumed);
// "class" | "struct" | "union" name ";": finds or forward-declares the class.
ParseOutcome ParseClassDeclaration(SymbolRecord* scope, ErrorRecord& error);
// A class definition followed by ";"; an anonymous struct or union defined in a
// class gives its members to that class.
ParseOutcome ParseClassDefinitionStatement(SymbolRecord* scope, ErrorRecord& error);
// Empties a friend record's name and function lists before it is filled.
FriendRecord& InitFriendRecord(FriendRecord& friendRecord);

// "enum" [name] "{" enumerators "}" (or its definition marker); the enum goes to *record.
ParseOutcome ParseEnumDefinition(SymbolRecord* scope, ErrorRecord& error, SymbolRecord** record,
                                 std::vector<Token>& consumed);
// "enum" name: finds or forward-declares the enum.
ParseOutcome ParseElaboratedEnumSpecifier(std::vector<Token>& consumed, SymbolRecord* scope,
                                          ErrorRecord& error, SymbolRecord** record);

// The name after "operator" into `nameToken`; 1 when no "operator" stands here.
ParseOutcome ReadOperatorFunctionName(std::vector<Token>& consumed, ErrorRecord& error,
                                      SymbolRecord* scope, Token& nameToken);

// "[" constant "]" or "[]" (open set); 1 when no "[" stands here.
ParseOutcome ReadArrayDeclarator(ErrorRecord& error, SymbolRecord* scope, int32_t& count,
                                 uint8_t& open, std::vector<Token>& consumed);
// ":" constant width 1..32; 1 when no ":" stands here.
ParseOutcome ReadBitFieldWidth(std::vector<Token>& consumed, SymbolRecord* scope,
                               ErrorRecord& error, int32_t& width);
// The first bound of a new-expression's array type, after its "[": an
// expression converted to unsigned int into `bound` (81 at its first token
// when it cannot be); the "]" is the caller's.
ParseOutcome ReadFirstArrayBound(SymbolRecord* scope, ErrorRecord& error, ExprNode& bound,
                                 std::vector<Token>& consumed);

// The parameter and return-type rules of an operator or conversion function
// named `name`; `cls` is the class of a non-static member, else null. False
// with the code stored (the caller places the error).
bool CheckOperatorFunctionDeclaration(const TypeDesc& type, ErrorRecord& error, const char* name,
                                      SymbolRecord* cls);

// ---- namespace-level constructs: namespaces, C-linkage blocks, using, typedefs, enums
// Each takes the scope it stands in and an error record, and returns 0 parsed;
// a positive count when the input is not this construct (its tokens given back,
// the reason in `error`); -1 stop; -3 end of input or a fatal error reported.

// "namespace" [name] "{" members "}"; an anonymous namespace's members go to `scope`.
ParseOutcome ParseNamespaceDefinition(SymbolRecord* scope, ErrorRecord& error);
// "extern" "C" "{" members "}": the global space carries the C-linkage flag meanwhile.
ParseOutcome ParseExternCBlock(SymbolRecord* scope, ErrorRecord& error);
// "using" "namespace" name ";" or "using" qualified-name ";", at namespace or class scope.
ParseOutcome ParseUsing(SymbolRecord* scope, ErrorRecord& error);
// "typedef" decl-specifiers declarator {"," declarator} ";".
ParseOutcome ParseTypedef(SymbolRecord* scope, ErrorRecord& error);
// An enum definition followed by ";".
ParseOutcome ParseEnumDefinitionStatement(SymbolRecord* scope, ErrorRecord& error);
// "enum" name ";": finds or forward-declares the enum.
ParseOutcome ParseEnumDeclaration(SymbolRecord* scope, ErrorRecord& error);
// The template statement the member loops try.
ParseOutcome ParseTemplateDeclaration(SymbolRecord* scope, ErrorRecord& error);

