// The argument frame of a function body. Arguments lie from [EBP+8] upward: a
// constructor's or destructor's VirtualBaseFlag, a hidden result pointer for a
// class return value, then the declared parameters, each rounded up to a
// whole number of words.
#include "parser/statements/function_arguments.h"

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/statements/lifetime_nodes.h"

namespace {

constexpr uint32_t FirstArgumentOffset = 8;
constexpr uint32_t WordBytes = 4;

uint32_t RoundToWords(uint32_t bytes) { return (bytes + WordBytes - 1) / WordBytes * WordBytes; }

bool IsIncrementOperator(const SymbolRecord& f) { return f.name == "++" || f.name == "--"; }

// The int that tells a postfix "++"/"--" from the prefix one.
bool IsPostfixMarker(const SymbolRecord& f, const ParamDesc& p) {
    return IsIncrementOperator(f) && p.name.empty() && p.type.category == CategoryFundamental;
}

// 165 for an object of a class that is only declared, 71 for one of an
// abstract class: such a parameter gets no record. True when it is refused.
bool RefuseParameter(const SymbolRecord& f, const TypeDesc& type, ParseOutcome& r) {
    ErrorRecord error;
    SymbolRecord* undefined = nullptr;
    SymbolRecord* cls = GetClassOfType(type);
    if (IsClassObjectType(type, &undefined)) {
        error.code = kUndefinedClass;
        error.secondText = undefined ? undefined->name : std::string();
    } else if (cls && (cls->flags & FlagAbstract)) {
        error.code = kAbstractInstance;
        error.relatedSymbol = cls;
    } else {
        return false;
    }
    PlaceAtDefinition(error, f);
    r = ReportDiagnostic(error) ? ParseStop : ParseParsed;
    return true;
}

void AppendParameterRecord(SymbolRecord& f, const ParamDesc& p, uint32_t offset) {
    SymbolRecord& record = AppendChildRecord(f, SymVariable, p.name);
    EnterChildName(f, record);
    record.type = p.type;
    record.flags = 0;
    record.address = static_cast<int32_t>(offset);
    record.parent = &f;
    record.access = f.defaultAccess;
    record.definitionFile = f.definitionFile;
    record.definitionLine = f.definitionLine;
}

// Constructor or destructor: a member function named like its class.
void RecogniseLifetimeFunction(SymbolRecord& f, ArgumentFrame& frame) {
    SymbolRecord* cls = f.parent;
    if (!cls || cls->kind != SymClass || !NamesMatchIgnoringTilde(f.name, cls->name)) return;
    frame.thisObject = MakeThisObject(cls);
    frame.destructor = !f.name.empty() && f.name[0] == '~';
    frame.constructor = !frame.destructor;
    if (TakesVirtualBaseFlag(cls)) frame.resultSlotOffset += WordBytes;
}

}  // namespace

void PlaceAtDefinition(ErrorRecord& error, const SymbolRecord& function) {
    error.file = function.definitionFile;
    error.line = static_cast<uint32_t>(function.definitionLine);
    error.column = static_cast<uint32_t>(-1);
}

ParseOutcome EnterParameters(SymbolRecord& f, ArgumentFrame& frame) {
    frame.resultSlotOffset = FirstArgumentOffset;
    RecogniseLifetimeFunction(f, frame);
    frame.returnType = f.type;
    if (!frame.returnType.modifiers.empty())
        frame.returnType.modifiers.erase(frame.returnType.modifiers.begin());
    uint32_t offset = frame.resultSlotOffset;
    if (GetClassOfType(frame.returnType)) offset += WordBytes;
    frame.argumentEnd = offset;
    if (f.type.modifiers.empty() || f.type.modifiers[0].kind != ModFunction) return ParseParsed;
    // The walk reads a copy: appending parameter records may not move the list it walks.
    const std::vector<ParamDesc> parameters = f.type.modifiers[0].parameters;
    for (const ParamDesc& p : parameters) {
        if (p.name == ".") break;
        // The caller pushes the marker too, so it takes its word without a record.
        if (IsPostfixMarker(f, p)) {
            offset += WordBytes;
            continue;
        }
        ParseOutcome r = ParseParsed;
        if (RefuseParameter(f, p.type, r)) {
            if (r != ParseParsed) return r;
            continue;
        }
        AppendParameterRecord(f, p, offset);
        offset += RoundToWords(SizeOfType(p.type, false));
    }
    frame.argumentEnd = offset;
    return ParseParsed;
}
