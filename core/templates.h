// Template arguments and instantiation, as the name reader and the type queries use them.
#pragma once
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"

struct SymbolRecord;

// Reads "<" arguments ">" into `arguments` (NodeTypeArgument nodes for types); a positive
// count when no "<" follows.
ParseOutcome ParseTemplateArgumentList(SymbolRecord* scope, ErrorRecord& error,
                                       std::vector<Token>& consumed,
                                       std::vector<ExprNode>& arguments);
// Makes (or finds) the instance of `templ` for the arguments, which receive the
// defaults used; null with the error stored when it cannot.
SymbolRecord* InstantiateTemplate(SymbolRecord* templ, ErrorRecord& error,
                                  std::vector<ExprNode>& arguments, SymbolRecord* context);
// Parses a class template's saved tokens into the instance; false when it cannot.
bool InstantiatePendingMembers(SymbolRecord* instance);
// Parses a function template's saved tokens (now a definition) again for each
// instance made while the template was only declared, giving it its body.
void DefineDeclaredFunctionInstances(SymbolRecord* templ);
// The template of an instance (looked up by the base part of its name from its
// parent), or null for a record that is not an instance.
SymbolRecord* GetTemplateOfInstance(SymbolRecord* record);
// The first base of `cls`, depth-first in base-list order, that is an instance
// of `templ`; null when none.
SymbolRecord* FindBaseInstanceOfTemplate(SymbolRecord* cls, SymbolRecord* templ);
// The instance of a function template for the arguments of a call, its template
// arguments deduced from their types and instantiated speculatively (errors
// counted, not reported); null when the template cannot serve this call.
SymbolRecord* DeduceFunctionTemplateArguments(SymbolRecord* context, SymbolRecord* templ,
                                              std::vector<ExprNode>& arguments);
