// Template instances: binding arguments to copies of a template's parameters,
// naming and reusing instances, and parsing their saved tokens.
#include <string>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/internal_names.h"
#include "core/name_lookup.h"
#include "core/stage_seam.h"
#include "core/symbol_record.h"
#include "core/templates.h"

namespace {

bool IsTemplateParameter(const SymbolRecord& r) {
    return r.kind == SymTemplateTypeParam || r.kind == SymTemplateValueParam;
}

// Errors 221-224: the template's name, the 1-based parameter position, the
// template as related symbol, and no position of their own.
void SetArgumentError(ErrorRecord& error, uint32_t code, SymbolRecord* templ, size_t position) {
    SetErrorAt(error, code, -1, 0, 0);
    error.firstText = templ->name;
    error.number = static_cast<uint32_t>(position);
    error.relatedSymbol = templ;
}

// Binds one explicit (or earlier-added) argument to parameter p; 0 or the error code.
uint32_t BindArgument(SymbolRecord& p, const ExprNode& argument, SymbolRecord* context) {
    if (p.kind == SymTemplateTypeParam) {
        if (argument.kind != NodeTypeArgument) return kTemplateArgumentMismatch;
        p.type = argument.type;
        return 0;
    }
    if (argument.kind != NodeExpression) return kTemplateArgumentMismatch;
    p.valueNode = argument;
    if (!ConvertOperand(p.valueNode, p.type, nullptr, ConvertImplicit, context))
        return kTemplateArgumentMismatch;
    if (p.valueNode.valueClass != ValueConstant) return kTemplateArgumentNotConstant;
    return 0;
}

// Parses parameter p's default (its default argument tokens) in the instance, where the
// parameters before p are bound and those after it are not visible. Appends the
// default to `arguments`; false with the error stored.
bool BindDefault(SymbolRecord& instance, ChildList::iterator p, ErrorRecord& error,
                 std::vector<ExprNode>& arguments) {
    const std::vector<Token>& tokens = DefaultArgumentTokens(*p);
    SavedTokenReplay saved = BeginTokenReplay(tokens);
    for (auto later = std::next(p); later != instance.children.end(); ++later)
        instance.nameMap.erase(later->name);
    std::vector<Token> consumed;
    ParseOutcome r = ParseExpression(&instance, error, p->valueNode, 0, 0, 0, consumed, 0, nullptr);
    RebuildChildNameMap(instance, false);
    if (r > 0) {
        GiveBackTokensSince(consumed, 0);
        ErrorRecord typeError;
        ParseOutcome t = ReadTypeId(&instance, typeError, p->type, consumed, 1, 1, nullptr);
        if (t == 0 || t == ParseWrong || t > r) {
            if (t != 0) AssignErrorRecord(error, typeError);
            r = t;
        }
    }
    size_t used = consumed.size();
    EndTokenReplay(saved);
    if (r != 0) return false;
    if (used + 1 < tokens.size()) {
        SetErrorAtToken(error, kExpectedOtherToken, tokens[used]);
        error.secondText = ">";
        return false;
    }
    if (p->kind == SymTemplateTypeParam) {
        ExprNode node;
        node.kind = NodeTypeArgument;
        node.type = p->type;
        arguments.push_back(std::move(node));
    } else {
        arguments.push_back(p->valueNode);
    }
    return true;
}

// Binds every parameter of the new instance; false with the error stored.
bool BindParameters(SymbolRecord& instance, SymbolRecord* templ, ErrorRecord& error,
                    std::vector<ExprNode>& arguments, SymbolRecord* context) {
    size_t i = 0;
    for (auto p = instance.children.begin(); p != instance.children.end() && IsTemplateParameter(*p);
         ++p, ++i) {
        if (i < arguments.size()) {
            if (uint32_t code = BindArgument(*p, arguments[i], context)) {
                SetArgumentError(error, code, templ, i + 1);
                return false;
            }
        } else if (!DefaultArgumentTokens(*p).empty()) {
            if (!BindDefault(instance, p, error, arguments)) return false;
        } else {
            SetArgumentError(error, kTooFewTemplateArguments, templ, i + 1);
            return false;
        }
    }
    if (arguments.size() > i) {
        SetArgumentError(error, kTooManyTemplateArguments, templ, i + 1);
        return false;
    }
    return true;
}

// While an instance's saved tokens are parsed, only its own parameters are
// template parameters: an empty entry below them hides those of a template
// whose declaration is being read (the parse pops the instance's entry itself
// once its parameters are bound, and its names are then found in the
// instance). Whatever the parse left above the entry goes with it.
class OwnTemplateParameters {
public:
    explicit OwnTemplateParameters(SymbolRecord& instance) : depth_(TemplateParameterStack.size()) {
        TemplateParameterStack.push_back(nullptr);
        TemplateParameterStack.push_back(&instance.children);
    }
    ~OwnTemplateParameters() { TemplateParameterStack.resize(depth_); }
    OwnTemplateParameters(const OwnTemplateParameters&) = delete;
    OwnTemplateParameters& operator=(const OwnTemplateParameters&) = delete;

private:
    size_t depth_;
};

// A new record in the template's parent with copies of its parameters.
SymbolRecord& CreateInstanceRecord(SymbolRecord* templ) {
    SymbolRecord& instance = AppendChildRecord(*templ->parent, SymClass, "");
    instance.access = templ->access;
    instance.definitionFile = templ->definitionFile;
    instance.definitionLine = templ->definitionLine;
    instance.state = templ->state;
    instance.children = templ->children;
    for (SymbolRecord& p : instance.children) p.parent = &instance;
    RebuildChildNameMap(instance, false);
    return instance;
}

// Parses a function template's saved tokens as the declaration of `instance`;
// a failure marks it failed for good. Its records stay: nodes and scope events
// of the failed parse may still point at them.
SymbolRecord* ParseFunctionInstance(SymbolRecord& instance, SymbolRecord* templ,
                                    ErrorRecord& error) {
    instance.kind = SymVariable;
    // The instance is parsed once, also when a lookahead that is given back
    // named it first: what its body reports is reported.
    DiagnosticHoldSuspension reportsOfTheInstance;
    SavedTokenReplay saved = BeginTokenReplay(templ->savedTokens);
    OwnTemplateParameters visible(instance);
    ParseOutcome r = ParseDeclaration(instance.parent, error, nullptr, nullptr, nullptr, &instance, 0);
    EndTokenReplay(saved);
    if (r == 0) return &instance;
    instance.kind = SymFailedInstance;
    return nullptr;
}

}  // namespace

SymbolRecord* InstantiateTemplate(SymbolRecord* templ, ErrorRecord& error,
                                  std::vector<ExprNode>& arguments, SymbolRecord* context) {
    error.file = -1;
    if (!templ || !templ->parent) return nullptr;
    // Too deep (endless recursive instantiation, typically): one 268, then the
    // compile is ending and no further instance is made or parsed.
    if (DiagnosticReports.ReportingStopped || NestingLimitExceeded()) {
        SetErrorAt(error, kNestingTooDeep, templ->definitionFile,
                   static_cast<uint32_t>(templ->definitionLine), static_cast<uint32_t>(-1));
        if (!DiagnosticReports.ReportingStopped) ReportDiagnostic(error);
        DiagnosticReports.ReportingStopped = 1;
        return nullptr;
    }
    SymbolRecord* parent = templ->parent;
    SymbolRecord& instance = CreateInstanceRecord(templ);
    if (!BindParameters(instance, templ, error, arguments, context)) {
        RemoveChildRecord(*parent, instance);
        return nullptr;
    }
    std::string name;
    MakeTemplateInstanceName(name, templ->name, arguments);
    if (SymbolRecord* existing = FindTemplateInstance(*templ, name)) {
        RemoveChildRecord(*parent, instance);
        return existing->kind == SymFailedInstance ? nullptr : existing;
    }
    RenameChildRecord(*parent, instance, name);
    templ->recordList.push_back(&instance);
    if (templ->kind == SymFunctionTemplate) return ParseFunctionInstance(instance, templ, error);
    instance.kind = SymClass;
    InstanceTemplate(instance) = templ;
    instance.state = StateDeclared;
    return &instance;
}

void DefineDeclaredFunctionInstances(SymbolRecord* templ) {
    for (SymbolRecord* instance : templ->recordList) {
        if (instance->kind != SymVariable || instance->state == StateDefined) continue;
        // The definition may name the parameters otherwise than the declaration did.
        auto from = templ->children.begin();
        for (SymbolRecord& p : instance->children) {
            if (from == templ->children.end() || !IsTemplateParameter(p)) break;
            p.name = (from++)->name;
        }
        RebuildChildNameMap(*instance, false);
        ErrorRecord error;
        if (!ParseFunctionInstance(*instance, templ, error) && error.code != kNoError)
            ReportDiagnostic(error);
    }
}

bool InstantiatePendingMembers(SymbolRecord* instance) {
    SymbolRecord* templ = instance ? InstanceTemplate(*instance) : nullptr;
    if (!templ || !instance->parent || DiagnosticReports.ReportingStopped) return false;
    auto from = templ->children.begin();
    for (SymbolRecord& p : instance->children) {
        if (from == templ->children.end() || !IsTemplateParameter(p)) break;
        p.name = (from++)->name;
    }
    RebuildChildNameMap(*instance, false);

    SavedTokenReplay saved = BeginTokenReplay(templ->savedTokens);
    OwnTemplateParameters visible(*instance);
    ErrorRecord error;
    std::vector<Token> consumed;
    SymbolRecord* record = nullptr;
    ParseOutcome r = ParseClassDefinition(instance->parent, error, &record, consumed, instance);
    EndTokenReplay(saved);
    if (r == 0) return true;
    instance->state = StateDeclared;
    ReportDiagnostic(error);
    return false;
}

SymbolRecord* GetTemplateOfInstance(SymbolRecord* record) {
    if (!record || !record->parent) return nullptr;
    if (record->name.compare(0, TemplateInstancePrefixLength, TemplateInstancePrefix) != 0)
        return nullptr;
    std::string base = GetTemplateBaseName(record->name);
    return LookupOwnName(base.c_str(), record->parent);
}

SymbolRecord* FindBaseInstanceOfTemplate(SymbolRecord* cls, SymbolRecord* templ) {
    if (!cls) return nullptr;
    // Depth-first over the base lists with a work list of its own.
    std::vector<SymbolRecord*> pending{cls};
    bool first = true;
    while (!pending.empty()) {
        SymbolRecord* c = pending.back();
        pending.pop_back();
        if (!first && GetTemplateOfInstance(c) == templ) return c;
        first = false;
        if (!c) continue;
        for (auto b = c->bases.rbegin(); b != c->bases.rend(); ++b) pending.push_back(b->baseClass);
    }
    return nullptr;
}
