// The allocation and deallocation functions of new- and delete-expressions:
// the class's own (through its bases) first, then the global ones; the array
// forms fall back to the plain forms.
#include "parser/expressions/allocation_functions.h"

#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/name_lookup.h"
#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/expressions/operand_conversion.h"

namespace {

// Whether every argument converts to its parameter of `function`.
bool ArgumentsFit(const SymbolRecord& function, const std::vector<ExprNode>& arguments,
                  SymbolRecord* scope) {
    if (function.type.modifiers.empty() || function.type.modifiers[0].kind != ModFunction)
        return false;
    const std::vector<ParamDesc>& parameters = function.type.modifiers[0].parameters;
    bool ellipsis = !parameters.empty() && parameters.back().name == ".";
    size_t fixed = parameters.size() - (ellipsis ? 1 : 0);
    if (arguments.size() < fixed || (!ellipsis && arguments.size() > fixed)) return false;
    for (size_t i = 0; i < fixed; ++i) {
        ExprNode copy = arguments[i];
        if (!ConvertOperand(copy, parameters[i].type, nullptr, ConvertImplicit, scope))
            return false;
    }
    return true;
}

// The first function of the overload set of `found` that takes the arguments.
// Ranking between several that take them waits for overload resolution.
SymbolRecord* ChooseAmong(SymbolRecord* found, const std::vector<ExprNode>& arguments,
                          SymbolRecord* scope) {
    for (SymbolRecord* candidate : SameNamedRecordsFrom(*found))
        if (ArgumentsFit(*candidate, arguments, scope)) return candidate;
    return nullptr;
}

// `name` looked up in the class: 0 nothing there, 1 chosen, -1 refused
// (the code stored).
int32_t FindInClass(const char* name, SymbolRecord* cls, const std::vector<ExprNode>* arguments,
                    SymbolRecord** chosen, ErrorRecord& error, SymbolRecord* scope) {
    uint8_t ambiguous = 0;
    BasePath path;
    SymbolRecord* found = LookupName(name, cls, LookupInherited, nullptr, &path, &ambiguous);
    if (ambiguous) {
        error = ErrorRecord();
        error.code = kAmbiguousInBases;
        error.firstText = name;
        return -1;
    }
    if (!found) return 0;
    SymbolRecord* choice = arguments ? ChooseAmong(found, *arguments, scope) : found;
    if (!choice) return 0;
    if (!CheckMemberAccess(cls, choice, path, scope)) {
        error = ErrorRecord();
        error.code = kInaccessibleMember;
        error.secondText = name;
        return -1;
    }
    *chosen = choice;
    return 1;
}

// The class's function, else the global one, of `name`; false when refused.
bool FindAllocationFunction(const char* name, SymbolRecord* cls,
                            const std::vector<ExprNode>* arguments, SymbolRecord** chosen,
                            ErrorRecord& error, SymbolRecord* scope) {
    *chosen = nullptr;
    if (cls) {
        int32_t r = FindInClass(name, cls, arguments, chosen, error, scope);
        if (r < 0) return false;
        if (r > 0) return true;
    }
    SymbolRecord* found = LookupOwnName(name, &GlobalSpace);
    if (found) *chosen = arguments ? ChooseAmong(found, *arguments, scope) : found;
    return true;
}

}  // namespace

bool ResolveNewOperator(const std::vector<ExprNode>& arguments, SymbolRecord* cls,
                        SymbolRecord** function, ErrorRecord& error, SymbolRecord* scope,
                        bool array) {
    if (array) {
        if (!FindAllocationFunction("new[]", cls, &arguments, function, error, scope)) return false;
        if (*function) return true;
    }
    return FindAllocationFunction("new", cls, &arguments, function, error, scope);
}

bool ResolveDeleteOperator(SymbolRecord* cls, SymbolRecord** function, ErrorRecord& error,
                           SymbolRecord* scope, bool array) {
    if (array) {
        if (!FindAllocationFunction("delete[]", cls, nullptr, function, error, scope)) return false;
        if (*function) return true;
    }
    return FindAllocationFunction("delete", cls, nullptr, function, error, scope);
}
