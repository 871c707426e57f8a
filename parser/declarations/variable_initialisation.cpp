// The variable step of a declaration: construction and initialiser of a
// defined variable, its destruction, its storage section and offset, and the
// constant initial data of a namespace-level variable written into the data
// temporary files instead of being left as code.
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/relocation_areas.h"
#include "core/statement_records.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/constant_data.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/initialiser_lists.h"
#include "parser/declarations/storage_offsets.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_application.h"
#include "preprocessor/token_stream.h"

namespace {

// What the steps of one variable share.
struct VariableState {
    VariableState(const DefinedVariable& variable, ErrorRecord& e, std::vector<Token>& c)
        : v(variable), error(e), consumed(c) {}
    const DefinedVariable& v;
    ErrorRecord& error;
    std::vector<Token>& consumed;
    std::vector<ExprNode>* target = nullptr;  // the statement list or a guard's children
    size_t start = 0;                         // the target's length before this variable
    bool staticLocal = false;
    uint32_t guardBit = 0;
    bool reference = false;
    bool array = false;
    bool constObject = false;
    bool constructed = false;
    int32_t loopIndex = -1;
    bool openBound = false;  // the element loop was built before the outer bound was known
    ExprNode object;  // the variable node
};

// The variable as the statements name it: its type with the first const met
// before any modifier other than arrays removed (the object is then const).
ExprNode MakeVariableNode(SymbolRecord* record, bool& constObject) {
    ExprNode n;
    n.kind = StmtExpression;
    n.valueClass = ValueNamed;
    n.value.symbol = record;
    n.lvalue = 1;
    n.type = record->type;
    constObject = false;
    std::vector<TypeModifier>& mods = n.type.modifiers;
    for (size_t i = 0; i < mods.size() && mods[i].kind != ModConst; ++i)
        if (mods[i].kind != ModArray) return n;
    for (size_t i = 0; i < mods.size(); ++i)
        if (mods[i].kind == ModConst) {
            mods.erase(mods.begin() + static_cast<std::ptrdiff_t>(i));
            constObject = true;
            break;
        }
    return n;
}

// Places a callee's error at the variable's name, keeping its code and texts.
ParseOutcome FailAtName(VariableState& s) {
    const Token& name = *s.v.name;
    s.error.file = name.file;
    s.error.line = static_cast<uint32_t>(name.line);
    s.error.column = static_cast<uint32_t>(name.column);
    return ParseWrong;
}

ParseOutcome ErrorAtName(VariableState& s, uint32_t code) {
    SetErrorAtToken(s.error, code, *s.v.name);
    return ParseWrong;
}

// A function-local static runs its initialisation once, inside a guard node.
void ChooseTarget(VariableState& s) {
    SymbolRecord* r = s.v.record;
    s.staticLocal = s.v.destructions && (r->flags & FlagStatic);
    s.target = s.v.statements;
    if (s.staticLocal) {
        s.guardBit = CurrentCompile.StaticGuardCount++;
        ExprNode guard;
        guard.kind = StmtStaticGuard;
        guard.value.u32 = s.guardBit;
        s.v.statements->push_back(std::move(guard));
        s.target = &s.v.statements->back().children;
    }
    s.start = s.target->size();
}

// The construction of a non-array object: the chosen constructor, default
// initialisation, or construction from the one argument.
ParseOutcome ConstructObject(VariableState& s) {
    AppendHiddenPointerStores(s.object, *s.target);
    SymbolRecord* constructor = nullptr;
    std::vector<ExprNode> arguments;
    CurrentCompile.VariableBeingDeclared = s.v.record;
    ParseOutcome r = ResolveConstruction(s.v.record->type, s.v.scope, s.error, &constructor,
                                         arguments, s.consumed);
    CurrentCompile.VariableBeingDeclared = nullptr;
    if (r == ParseStop || r == ParseEnd) return r;
    if (r != ParseParsed) return s.error.line == 0 || s.error.file < 0 ? FailAtName(s) : ParseWrong;
    size_t before = s.target->size();
    if (constructor) {
        s.target->push_back(MakeConstructorCall(constructor, s.object, arguments));
        BindVirtualCallStatically(s.target->back());
    } else if (arguments.empty()) {
        if (!s.reference && !InitialiseVariable(s.object, s.error, *s.target, 0, 0, 0, 0, 0,
                                                s.v.scope, 2))
            return FailAtName(s);
    } else {
        // The argument as written: ResolveConstruction converts only copies of it.
        ExprNode& first = arguments[0];
        if (!BuildConstructorCall(s.object, first, &s.error, *s.target, s.v.scope, 1))
            return FailAtName(s);
    }
    if (s.target->size() > before) s.constructed = true;
    return ParseParsed;
}

// The construction step: the element loop of an array, else ConstructObject.
ParseOutcome Construct(VariableState& s) {
    if (!s.array) return ConstructObject(s);
    s.openBound = s.v.record->type.modifiers[0].argument.number == UnknownArrayBound;
    if (!BuildArrayConstruction(s.object, *s.target, s.loopIndex, s.error, s.v.scope)) {
        FailAtName(s);
        s.error.firstText = s.v.name->text;
        return ParseWrong;
    }
    if (s.loopIndex != -1) s.constructed = true;
    return ParseParsed;
}

// "=" "{" list "}"
ParseOutcome ReadBracedInitialiser(VariableState& s, const Token& open) {
    if (!s.array && !IsAggregateClass(s.v.record->type)) {
        SetErrorAtToken(s.error, kUnexpectedToken, open);
        return ParseWrong;
    }
    uint8_t zeroFill = s.loopIndex == -1 && !s.constructed ? 1 : 0;
    int32_t n = ReadInitializer(s.object, s.v.scope, s.error, *s.target, 1, s.consumed, zeroFill);
    if (n < 0) return n;
    if (s.array) {
        s.v.record->type.modifiers[0].argument.number = n;
        s.object.type.modifiers[0].argument.number = n;
    }
    s.constructed = true;
    return ParseParsed;
}

// "=" string-literal {string-literal} for a char array.
ParseOutcome ReadStringInitialiser(VariableState& s, const Token& first) {
    ExprNode copy;
    copy.kind = StmtStringCopy;
    Token last;
    ParseOutcome r = ReadJoinedStringLiterals(first, copy.literalBytes, last, s.error, s.consumed);
    if (r < 0) return r;
    int32_t& bound = s.v.record->type.modifiers[0].argument.number;
    int64_t needed = static_cast<int64_t>(copy.literalBytes.size()) + 1;
    if (bound == UnknownArrayBound) {
        bound = static_cast<int32_t>(needed);
        s.object.type.modifiers[0].argument.number = bound;
    } else if (bound < needed) {
        return ErrorAtName(s, kStringTooLong);
    }
    copy.children.push_back(s.object);
    s.target->push_back(std::move(copy));
    s.constructed = true;
    return ParseParsed;
}

// The temporary a reference's initialiser binds directly: a class-valued
// call or a converted value, reached through one-operand operators only (the
// address taken, the reference formed, a base conversion); null otherwise.
ExprNode* BoundTemporaryOf(ExprNode& value) {
    ExprNode* n = &value;
    while (n->valueClass == ValueOperator && n->children.size() == 1) n = &n->children[0];
    if (n->valueClass == ValueTemporary) return n;
    bool call = n->valueClass == ValueCall || n->valueClass == ValueVirtualCall;
    if (call && GetClassOfType(n->type) && !IsReferenceType(n->type)) return n;
    return nullptr;
}

// A temporary bound to a block-scope reference variable lives as long as the
// reference: it is built into a hidden object of the block, whose destruction
// the block runs with its other objects, instead of at the statement's end.
ParseOutcome KeepBoundTemporary(VariableState& s, ExprNode& value) {
    if (!s.v.destructions || s.staticLocal) return ParseParsed;
    ExprNode* temporary = BoundTemporaryOf(value);
    if (!temporary) return ParseParsed;
    SymbolRecord& holder =
        AppendChildRecord(*s.v.scope, SymVariable, MakeAnonymousName(AnonymousSymbolPrefix));
    holder.type = temporary->type;
    holder.address = -1;
    // the temporary's own destruction statements follow its constructions or arguments
    size_t first = temporary->valueClass == ValueTemporary ? temporary->count.word
                                                           : 2 + temporary->count.word;
    if (first < temporary->children.size())
        temporary->children.erase(temporary->children.begin() + static_cast<std::ptrdiff_t>(first),
                                  temporary->children.end());
    ExprNode lasting;
    lasting.kind = temporary->kind;
    lasting.valueClass = ValueLastingTemporary;
    lasting.value.symbol = &holder;
    lasting.type = temporary->type;
    lasting.lvalue = temporary->lvalue;
    lasting.file = temporary->file;
    lasting.line = temporary->line;
    lasting.column = temporary->column;
    lasting.children.push_back(std::move(*temporary));
    *temporary = std::move(lasting);
    ScopeEvent entry;
    entry.kind = EventObjectDefined;
    entry.value.record = &holder;
    entry.initialised = 1;
    s.v.destructions->push_back(std::move(entry));
    bool constObject = false;
    ExprNode object = MakeVariableNode(&holder, constObject);
    SymbolRecord* cls = GetNamedRecordOfType(holder.type);
    if (cls && cls->kind == SymClass && FindChildRecordInList(*cls) &&
        !BuildDestructorCall(object, s.error, s.v.destructions->back().destruction, s.v.scope, 1,
                             0))
        return FailAtName(s);
    return ParseParsed;
}

// Whether a reference type refers to a const object.
bool ReferredToConst(const TypeDesc& reference) {
    TypeDesc referred = reference;
    referred.modifiers.erase(referred.modifiers.begin());
    return GetObjectCvQualifier(referred) == 1;
}

// "=" assignment-expression
ParseOutcome ReadExpressionInitialiser(VariableState& s) {
    if (s.array) return ErrorAtName(s, kArrayNeedsBraces);
    ExprNode value;
    ParseOutcome r = ParseAssignmentExpression(s.v.scope, s.error, value, s.consumed);
    if (r > 0) return ParseWrong;
    if (r < 0) return r;
    s.target->emplace_back();
    ExprNode assignment;
    ErrorRecord refusal = s.error;
    bool bound = ApplyOperator(&s.object, OpAssign, nullptr, &value, nullptr, assignment,
                               &s.error, s.v.scope);
    // A const class reference binds a temporary made by a converting constructor.
    if (!bound && s.reference && ReferredToConst(s.v.record->type) &&
        ConvertByConstructor(s.v.record->type, value, true, s.v.scope)) {
        ErrorRecord retried = refusal;
        bound = ApplyOperator(&s.object, OpAssign, nullptr, &value, nullptr, assignment,
                              &retried, s.v.scope);
        if (bound) s.error = refusal;
    }
    if (!bound) {
        s.target->pop_back();
        FailAtName(s);
        s.error.firstText = "=";
        return ParseWrong;
    }
    assignment.kind = StmtExpression;
    if (s.reference && assignment.children.size() == 2) {
        ParseOutcome kept = KeepBoundTemporary(s, assignment.children[1]);
        if (kept != ParseParsed) {
            s.target->pop_back();
            return kept;
        }
    }
    s.target->back() = std::move(assignment);
    s.constructed = true;
    return ParseParsed;
}

// ["=" initialiser]
ParseOutcome ReadInitialiser(VariableState& s) {
    size_t mark = s.consumed.size();
    Token* t = NextParserToken(s.consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctAssign) {
        GiveBackTokensSince(s.consumed, mark);
        return ParseParsed;
    }
    t = NextParserToken(s.consumed);
    if (!t) return ParseEnd;
    Token first = *t;
    if (first.kind == PunctOpenBrace) return ReadBracedInitialiser(s, first);
    if (first.kind == TokenStringLiteral && GetCharArrayLength(s.v.record->type) != -2)
        return ReadStringInitialiser(s, first);
    GiveBackTokensSince(s.consumed, s.consumed.size() - 1);
    return ReadExpressionInitialiser(s);
}

// The outer bound an initialiser had to give, and the element loop's count.
ParseOutcome SettleArrayBound(VariableState& s) {
    if (!s.array) return ParseParsed;
    int32_t bound = s.v.record->type.modifiers[0].argument.number;
    if (bound == UnknownArrayBound) return ErrorAtName(s, kArrayWithoutSize);
    if (s.openBound && s.loopIndex >= 0 && static_cast<size_t>(s.loopIndex) < s.target->size()) {
        ExprNode& loop = (*s.target)[static_cast<size_t>(s.loopIndex)];
        if (loop.children.size() > 2) loop.children[2].value.i32 *= bound;
    }
    return ParseParsed;
}

// Registers the destruction; `grew` tells whether a destruction was appended.
ParseOutcome Destroy(VariableState& s, bool& grew) {
    std::vector<ExprNode>* destination = &CurrentCompile.GlobalDestructorList;
    if (s.v.destructions) {
        ScopeEvent entry;
        entry.kind = EventObjectDefined;
        entry.value.record = s.v.record;
        entry.initialised = s.constructed ? 1 : 0;
        s.v.destructions->push_back(std::move(entry));
        destination = &s.v.destructions->back().destruction;
        if (s.staticLocal) {
            ExprNode guard;
            guard.kind = StmtDestructorGuard;
            guard.value.u32 = s.guardBit;
            CurrentCompile.GlobalDestructorList.push_back(std::move(guard));
            destination = &CurrentCompile.GlobalDestructorList.back().children;
        }
    }
    size_t before = destination->size();
    // Only a class object with a destructor needs a call; nothing else is built.
    SymbolRecord* cls = GetNamedRecordOfType(s.v.record->type);
    if (cls && cls->kind == SymClass && FindChildRecordInList(*cls) &&
        !BuildDestructorCall(s.object, s.error, *destination, s.v.scope, 1, 0))
        return FailAtName(s);
    grew = destination->size() > before;
    if (s.staticLocal && !grew) CurrentCompile.GlobalDestructorList.pop_back();
    return ParseParsed;
}

// The section of a namespace-level variable from its initialisation statements.
uint32_t ChooseSection(VariableState& s, bool destroyed) {
    if (s.target->size() == s.start) return SectionZeroFilled;
    for (size_t i = s.start; i < s.target->size(); ++i)
        if (!IsConstantInitialisation((*s.target)[i])) return SectionZeroFilled;
    if (destroyed) return SectionWritableData;
    const TypeDesc& type = s.v.record->type;
    SymbolRecord* cls = nullptr;
    if (s.array) {
        if (GetPointeeCvQualifier(type) != 1) return SectionWritableData;
        cls = StripToPointee(type);
    } else {
        if (GetObjectCvQualifier(type) != 1) return SectionWritableData;
        cls = GetClassOfType(type);
    }
    return cls && ContainsMutableMember(*cls) ? SectionWritableData : SectionReadOnlyImage;
}

// Writes the constant initialisations into the section's data file and drops
// them from the statements. A file error is reported here: -3 follows it.
ParseOutcome WriteConstantData(VariableState& s) {
    uint32_t section = StorageSection(*s.v.record);
    if (section != SectionWritableData && section != SectionReadOnlyImage) return ParseParsed;
    std::FILE* file = section == SectionWritableData ? DataTempFile : ConstDataTempFile;
    for (size_t i = s.start; i < s.target->size(); ++i) {
        if (!file || !WriteConstantInitialisation((*s.target)[i], file, s.error)) {
            if (!file) SetErrorAt(s.error, kTempFileWrite, -1, 0, 0);
            ReportDiagnostic(s.error);
            return ParseEnd;
        }
    }
    s.target->erase(s.target->begin() + static_cast<std::ptrdiff_t>(s.start), s.target->end());
    return ParseParsed;
}

// The checks after the initialiser, the destruction, the storage section and
// offset, and the constant data.
ParseOutcome Finish(VariableState& s) {
    ParseOutcome r = SettleArrayBound(s);
    if (r != ParseParsed) return r;
    if (s.constObject && !GetNamedRecordOfType(s.v.record->type) && !s.constructed)
        return ErrorAtName(s, kUninitialisedConst);
    if (s.reference && !s.constructed) return ErrorAtName(s, kUninitialisedReference);
    bool destroyed = false;
    if ((r = Destroy(s, destroyed)) != ParseParsed) return r;
    if (!s.v.destructions) StorageSection(*s.v.record) = ChooseSection(s, destroyed);
    if (!AssignStorageOffset(*s.v.record)) return ErrorAtName(s, kBadArraySize);
    return WriteConstantData(s);
}

// A data member, or a variable where no statements may be made: a class
// member gets its offset in its class; anything else is left as declared.
ParseOutcome PlaceWithoutStatements(const DefinedVariable& v, ErrorRecord& error,
                                    std::vector<Token>& consumed) {
    SymbolRecord* owner = v.record->parent;
    if (owner && owner->kind == SymClass) {
        if (AssignStorageOffset(*v.record)) return ParseParsed;
        SetErrorAtToken(error, kBadArraySize, *v.name);
        return ParseWrong;
    }
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctAssign) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return ParseWrong;
    }
    GiveBackTokensSince(consumed, mark);
    return ParseParsed;
}

}  // namespace

ParseOutcome InitialiseDefinedVariable(const DefinedVariable& variable, ErrorRecord& error,
                                       std::vector<Token>& consumed) {
    if (!variable.statements) return PlaceWithoutStatements(variable, error, consumed);
    VariableState s(variable, error, consumed);
    ChooseTarget(s);
    const TypeDesc& type = variable.record->type;
    s.reference = !type.modifiers.empty() && type.modifiers[0].kind == ModReference;
    s.array = IsArrayType(type) == 2;
    s.object = MakeVariableNode(variable.record, s.constObject);
    ParseOutcome r = Construct(s);
    if (r != ParseParsed) return r;
    if ((r = ReadInitialiser(s)) != ParseParsed) return r;
    return Finish(s);
}
