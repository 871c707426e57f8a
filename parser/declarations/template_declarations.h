// Template declarations: the parameter lists of class and function templates
// and the marks that tell which parameters a function template can deduce.
#pragma once
#include <vector>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/token.h"
#include "core/type_desc.h"

struct SymbolRecord;

// The parameters after "<" up to and including ">" as children of `templ`:
// 0 read; -2 with the error stored; -1 and -3 passed up.
ParseOutcome ParseTemplateParameterList(SymbolRecord* templ, ErrorRecord& error,
                                        std::vector<Token>& consumed);
// Marks each unbound type parameter that `type` mentions (through its base or
// the type arguments of a template it names) and has no mark yet with the
// function parameter `index`, and gives it `parameterType` as its type.
void MarkTemplateClassNodes(const TypeDesc& type, int32_t index, const TypeDesc& parameterType);

// Keeps a template's parameters visible to lookup while its pieces are read.
class TemplateParametersInScope {
public:
    explicit TemplateParametersInScope(SymbolRecord& templ);
    ~TemplateParametersInScope();
    TemplateParametersInScope(const TemplateParametersInScope&) = delete;
    TemplateParametersInScope& operator=(const TemplateParametersInScope&) = delete;
};
