// Function-template argument deduction: the types of a call's arguments
// matched against the templated function's parameter types, and a speculative
// instantiation with what was found.
#include <map>

#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/templates.h"

namespace {

// Template parameter record -> the type deduced for it; the first deduction stands.
using Bindings = std::map<SymbolRecord*, TypeDesc>;

bool IsQualifier(uint32_t kind) { return kind == ModConst || kind == ModVolatile; }

void MatchTemplateArguments(const TypeDesc& argument, const TypeDesc& pattern, Bindings& bindings);

// P = X<...>: the arguments of W's instance of X (W's class itself or a base).
void MatchTemplateInstance(const TypeDesc& w, const TypeDesc& p, Bindings& bindings) {
    if (w.category != CategoryRecord || !w.base.record) return;
    SymbolRecord* templ = p.base.record;
    SymbolRecord* instance = GetTemplateOfInstance(w.base.record) == templ
                                 ? w.base.record
                                 : FindBaseInstanceOfTemplate(w.base.record, templ);
    if (!instance) return;
    size_t i = 0;
    for (SymbolRecord& parameter : instance->children) {
        if (i >= p.templateArgs.size()) break;
        if (parameter.kind != SymTemplateTypeParam) break;
        MatchTemplateArguments(parameter.type, p.templateArgs[i].type, bindings);
        ++i;
    }
}

void MatchTemplateArguments(const TypeDesc& argument, const TypeDesc& pattern, Bindings& bindings) {
    TypeDesc w = argument;
    bool topLevel = true;
    const std::vector<TypeModifier>& pm = pattern.modifiers;
    size_t pi = 0;
    if (!pm.empty() && pm[0].kind == ModReference) {
        pi = 1;
        topLevel = false;
    }
    std::vector<TypeModifier>& wm = w.modifiers;
    while (pi < pm.size()) {
        uint32_t pk = pm[pi].kind;
        if (wm.empty()) {
            if (!IsQualifier(pk)) return;
            ++pi;
            continue;
        }
        uint32_t wk = wm.front().kind;
        if (pk == wk) {
            ++pi;
            wm.erase(wm.begin());
            if (!IsQualifier(pk)) topLevel = false;
        } else if (IsQualifier(pk)) {
            ++pi;
        } else if (IsQualifier(wk)) {
            wm.erase(wm.begin());
            topLevel = false;
        } else {
            return;
        }
    }
    if (pattern.category == CategoryTemplateParameter) {
        if (topLevel)
            while (!wm.empty() && IsQualifier(wm.front().kind)) wm.erase(wm.begin());
        bindings.emplace(pattern.base.record, w);
    } else if (pattern.category == CategoryTemplateInstance) {
        MatchTemplateInstance(w, pattern, bindings);
    }
}

}  // namespace

SymbolRecord* DeduceFunctionTemplateArguments(SymbolRecord* context, SymbolRecord* templ,
                                              std::vector<ExprNode>& arguments) {
    if (!templ || DeducibleFlag(*templ) == 0) return nullptr;
    Bindings bindings;
    for (SymbolRecord& p : templ->children) {
        if (p.kind != SymTemplateTypeParam && p.kind != SymTemplateValueParam) break;
        int32_t from = DeducingParameter(p);
        if (from < 0 || static_cast<size_t>(from) >= arguments.size()) return nullptr;
        MatchTemplateArguments(arguments[static_cast<size_t>(from)].type, p.type, bindings);
    }
    std::vector<ExprNode> deduced;
    for (SymbolRecord& p : templ->children) {
        if (p.kind != SymTemplateTypeParam && p.kind != SymTemplateValueParam) break;
        auto found = bindings.find(&p);
        if (found == bindings.end()) return nullptr;
        ExprNode node;
        node.kind = NodeTypeArgument;
        node.type = found->second;
        deduced.push_back(std::move(node));
    }
    DiagnosticReports.SpeculationErrorStack.push_back(0);
    ErrorRecord error;
    SymbolRecord* instance = InstantiateTemplate(templ, error, deduced, context);
    if (instance && DiagnosticReports.SpeculationErrorStack.back() != 0) {
        // Kept, marked failed: the same deduced arguments fail at once next time,
        // and what the failed parse made may still refer to its records.
        instance->kind = SymFailedInstance;
        instance = nullptr;
    }
    DiagnosticReports.SpeculationErrorStack.pop_back();
    return instance;
}
