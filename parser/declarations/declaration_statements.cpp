// Declaration statements: the specifier and declarator loop, the rules on
// specifiers, main, conversion functions and friends, and the ways out
// (given back, reported, or parsed).
#include "parser/declarations/declaration_statements.h"

#include <cstring>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/internal_names.h"
#include "core/name_lookup.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declared_names.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/parameter_lists.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/operand_conversion.h"
#include "preprocessor/token_stream.h"

namespace {

// The specifiers a friend function may not carry, in the order that names the last one.
constexpr uint32_t FriendRefusedSpecifiers = SpecStorageGroup | SpecInline;

// One call's working state.
struct DeclarationState {
    SymbolRecord* scope;
    ErrorRecord& error;
    std::vector<ExprNode>* statements;
    ScopeEventList* destructions;
    SymbolRecord* friendRecord;
    SymbolRecord* instance;
    uint8_t classBody;
    std::vector<Token> consumed = TakeTokenVector();
    bool templateEntryPopped = false;
    bool finished = false;  // the statement has ended (parsed, given back or recovered)

    ~DeclarationState() {
        if (instance && !templateEntryPopped) PopTemplateParameterList(1);
        KeepTokenVector(std::move(consumed));
    }
};

// Gives every token read back; the count plus a sub-reader's.
ParseOutcome GiveBack(DeclarationState& s, ParseOutcome extra) {
    s.finished = true;
    return GiveBackTokensSince(s.consumed, 0) + extra;
}

// Reports the stored error and recovers.
ParseOutcome Report(DeclarationState& s) {
    s.finished = true;
    if (ReportDiagnostic(s.error)) return ParseStop;
    if (s.friendRecord) s.friendRecord->kind = SymGlobalSpace;  // not filled
    return SkipToRecoveryPoint();
}

// The error exit: given back unreported in template-instance mode.
ParseOutcome ErrorExit(DeclarationState& s, ParseOutcome extra = 0) {
    return s.instance ? GiveBack(s, extra) : Report(s);
}

// One declarator with what the statement learnt of it.
struct Declarator {
    TypeDesc type;
    uint32_t flags = 0;
    Token name;
    SymbolRecord* owner = nullptr;
    uint32_t kind = 0;
    bool onlyDeclares = false;
    bool pure = false;
    bool isMain = false;
};

// The "= 0" after a function declarator, its "=" already read.
ParseOutcome ReadPureSpecifier(DeclarationState& s, Declarator& d, const Token& equals) {
    ExprNode value;
    ParseOutcome r = ParseAssignmentExpression(s.scope, s.error, value, s.consumed);
    if (r == ParseWrong || r > 0) return ErrorExit(s, r > 0 ? r : 0);
    if (r < 0) return r;
    bool zero = ConvertOperand(value, MakeFundamentalType(KindInt), nullptr, ConvertImplicit,
                               s.scope) &&
                value.valueClass == ValueConstant && value.value.i32 == 0;
    if (!zero) {
        SetErrorAtToken(s.error, kPureSpecifierNotZero, equals);
        s.error.firstText.clear();
        return ErrorExit(s);
    }
    d.pure = true;
    return ParseParsed;
}

// Stores an error at the declarator's name with the name as text.
void SetErrorAtName(DeclarationState& s, const Declarator& d, uint32_t code) {
    SetErrorAtToken(s.error, code, d.name);
}

// A friend function's declarator: fills the friend record, enters nothing.
ParseOutcome DeclareFriend(DeclarationState& s, Declarator& d, const Token& next) {
    if (next.kind != PunctSemicolon) {
        SetErrorAtToken(s.error, kExpectedOtherToken, next);
        s.error.secondText = ";";
        return ErrorExit(s);
    }
    if (d.type.category == CategoryNone) AssignTypeDescHead(d.type, MakeFundamentalType(KindInt));
    if (const char* keyword = LastSpecifierKeyword(d.flags, FriendRefusedSpecifiers)) {
        // The message names the specifier, so it is the first text.
        SetErrorAtName(s, d, kSpecifierOnFriend);
        s.error.firstText = keyword;
        s.error.secondText = keyword;
        return ErrorExit(s);
    }
    SymbolRecord& f = *s.friendRecord;
    f.kind = SymVariable;
    f.name = d.name.text;
    f.definitionFile = d.name.file;
    f.definitionLine = d.name.line;
    f.parent = d.owner;
    f.type = d.type;
    s.finished = true;
    return ParseParsed;
}

// What follows a function declarator: throw(...), "= 0"; then main's rules and
// whether it defines. `first` is the statement's first declarator.
ParseOutcome ReadFunctionSuffix(DeclarationState& s, Declarator& d, bool first) {
    size_t mark = s.consumed.size();
    Token* t = NextParserToken(s.consumed);
    if (!t) return ParseEnd;
    if (s.friendRecord) return DeclareFriend(s, d, *t);
    if (t->kind == KwThrow) {
        ParseOutcome r = ReadExceptionSpecification(s.scope, s.error, s.consumed);
        if (r == ParseWrong || r > 0) return ErrorExit(s, r > 0 ? r : 0);
        if (r < 0) return r;
        mark = s.consumed.size();
        if (!(t = NextParserToken(s.consumed))) return ParseEnd;
    }
    if (t->kind == PunctAssign) {
        Token equals = *t;
        ParseOutcome r = ReadPureSpecifier(s, d, equals);
        if (r != ParseParsed || s.finished) return r;
    } else {
        GiveBackTokensSince(s.consumed, mark);
    }
    // Only a main of the global space itself: a class member named main
    // defined there (C::main) is an ordinary member function.
    if (s.scope->kind == SymGlobalSpace && d.owner == s.scope && d.name.text == "main") {
        d.flags |= FlagCLinkage;
        if ((d.type.modifiers.front().argument.word & CallConventionMask) != CallCdecl) {
            SetErrorAtName(s, d, kMainNotCdecl);
            s.error.firstText.clear();
            return ErrorExit(s);
        }
        d.isMain = true;
    }
    d.onlyDeclares = true;
    if (first) {
        mark = s.consumed.size();
        if (!(t = NextParserToken(s.consumed))) return ParseEnd;
        d.onlyDeclares = !(t->kind == PunctOpenBrace ||
                           (d.kind == DeclaresConstructor && t->kind == PunctColon));
        GiveBackTokensSince(s.consumed, mark);
    }
    return ParseParsed;
}

// A conversion function's type: the target decoded from its name follows the
// function entry. False (219 stored) when a return type was written.
bool TypeConversionFunction(DeclarationState& s, Declarator& d) {
    if (d.type.category != CategoryNone || d.type.modifiers.size() != 1) {
        SetErrorAtName(s, d, kConversionReturnType);
        return false;
    }
    TypeDesc target;
    if (!ParseExternalTypeName(d.name.text.c_str(), target)) {
        SetErrorAtName(s, d, kConversionReturnType);
        return false;
    }
    AssignTypeDescHead(d.type, target);
    for (TypeModifier& m : target.modifiers) d.type.modifiers.push_back(m);
    return true;
}

bool IsConversionFunction(const Declarator& d) {
    return d.kind == DeclaresOperatorFunction &&
           std::strncmp(d.name.text.c_str(), TypeStringPrefix, TypeStringPrefixLength) == 0;
}

// A missing type becomes int; false (28 or 84 stored) when nothing at all was written.
bool SupplyMissingType(DeclarationState& s, Declarator& d) {
    if (d.type.category != CategoryNone) return true;
    if (d.flags == 0) {
        if (d.kind == DeclaresVariable) {
            SetErrorAtName(s, d, kMissingType);
            return false;
        }
        if (d.type.modifiers.size() > 1) {
            SetErrorAtName(s, d, kMissingReturnType);
            return false;
        }
    }
    AssignTypeDescHead(d.type, MakeFundamentalType(KindInt));
    return true;
}

// The specifier rules; the last one that applies decides. 0 when none does.
uint32_t SpecifierRuleCode(const DeclarationState& s, const Declarator& d) {
    const uint32_t f = d.flags;
    const bool variable = d.kind == DeclaresVariable;
    const bool ownerIsClass = d.owner->kind == SymClass;
    uint32_t code = 0;
    if ((f & SpecExplicit) && d.kind != DeclaresConstructor) code = kExplicitOnNonConstructor;
    if ((f & SpecVirtual) && d.kind == DeclaresConstructor) code = kVirtualConstructor;
    if ((f & SpecVirtual) && variable) code = kVirtualVariable;
    if ((f & SpecInline) && variable) code = kInlineVariable;
    if ((f & SpecAuto) && !variable) code = kAutoFunction;
    if ((f & SpecRegister) && !variable) code = kRegisterFunction;
    if ((f & SpecMutable) && !variable) code = kMutableFunction;
    if ((f & (SpecStatic | SpecExtern | SpecCLinkage)) && ownerIsClass && d.owner != s.scope)
        code = kStorageOnForeignMember;
    if ((f & (SpecExtern | SpecCLinkage)) && ownerIsClass) code = kExternMember;
    if ((f & SpecStatic) && d.kind == DeclaresConstructor) code = kStaticConstructor;
    if ((f & SpecStatic) && d.kind == DeclaresDestructor) code = kStaticDestructor;
    return code;
}

// Enters the declarator's name and deals with its body or its initialisation.
ParseOutcome DeclareOne(DeclarationState& s, Declarator& d) {
    DeclaredName n;
    n.scope = s.scope;
    n.owner = d.owner;
    n.name = &d.name;
    n.type = &d.type;
    n.flags = d.flags;
    n.kind = d.kind;
    n.onlyDeclares = d.onlyDeclares;
    n.pure = d.pure;
    n.isMain = d.isMain;
    n.hasStatementList = s.statements != nullptr;
    n.destructions = s.destructions;
    n.instance = s.instance;
    n.templateEntryPopped = &s.templateEntryPopped;
    ParseOutcome r = DeclareName(n, s.error);
    if (r == ParseWrong) return n.reportAlways ? Report(s) : ErrorExit(s);
    if (r < 0) return r;
    if (n.bodyHandled) s.finished = true;
    if (d.kind != DeclaresVariable || d.onlyDeclares) return ParseParsed;
    DefinedVariable v;
    // A static member defined outside its class is initialised in the class's
    // scope: its initialiser sees the class's names.
    v.scope = d.owner && d.owner != s.scope && d.owner->kind == SymClass ? d.owner : s.scope;
    v.record = n.record;
    v.name = &d.name;
    v.statements = s.statements;
    v.destructions = s.destructions;
    r = InitialiseDefinedVariable(v, s.error, s.consumed);
    return r == ParseWrong ? Report(s) : r;
}

// Reads one declarator and everything up to its name being entered. A
// positive result is the count to return (the statement was given back).
ParseOutcome ReadOneDeclarator(DeclarationState& s, Declarator& d, bool first) {
    ParseOutcome r = ReadCheckedDeclarator(s.scope, s.error, d.type, d.name, &d.owner, d.kind, 0,
                                           s.consumed, s.classBody, 0, s.scope,
                                           first && s.friendRecord ? 1 : 0);
    if (r == ParseWrong) return ErrorExit(s);
    if (r < 0) return r;
    if (r > 0) return first ? GiveBack(s, r) : ErrorExit(s);
    if (!d.owner) d.owner = s.scope;
    if (d.kind == DeclaresVariable) {
        if (s.friendRecord) {
            SetErrorAtName(s, d, kVariableAsFriend);
            return ErrorExit(s);
        }
        d.onlyDeclares = (d.owner->kind == SymClass && (d.flags & SpecStatic)) ||
                         (d.flags & SpecExtern);
    } else {
        r = ReadFunctionSuffix(s, d, first);
        if (r != ParseParsed || s.finished) return r;
    }
    if (IsConversionFunction(d) && !TypeConversionFunction(s, d)) return GiveBack(s, 0);
    if (!SupplyMissingType(s, d)) return GiveBack(s, 0);
    if (uint32_t code = SpecifierRuleCode(s, d)) {
        SetErrorAtName(s, d, code);
        return ErrorExit(s);
    }
    if (d.owner->kind == SymGlobalSpace && (GlobalSpace.flags & FlagCLinkage))
        d.flags |= FlagCLinkage;
    return ParseParsed;
}

// The ";" that ends the statement: the statements made for it take its line.
void PlaceStatements(DeclarationState& s, size_t statementsAtEntry, const Token& semicolon) {
    if (!s.statements) return;
    for (size_t i = statementsAtEntry; i < s.statements->size(); ++i)
        SetNodePosition((*s.statements)[i], static_cast<uint32_t>(semicolon.file),
                        static_cast<uint32_t>(semicolon.line));
}

}  // namespace

ParseOutcome ParseDeclaration(SymbolRecord* scope, ErrorRecord& error,
                              std::vector<ExprNode>* statements, ScopeEventList* destructions,
                              SymbolRecord* friendRecord, SymbolRecord* instance,
                              uint8_t classBody) {
    DeclarationState s{scope, error, statements, destructions, friendRecord, instance,
                       classBody};
    const size_t statementsAtEntry = statements ? statements->size() : 0;
    TypeDesc specifierType;
    uint32_t specifierFlags = 0;
    ParseOutcome r = ReadDeclSpecifierSequence(
        scope, error, specifierType, specifierFlags, s.consumed, 1,
        scope->kind == SymClass ? scope->name.c_str() : nullptr, 0);
    if (r == ParseWrong) return ErrorExit(s);
    if (r < 0) return r;
    if (r > 0) return GiveBack(s, r);

    for (bool first = true;; first = false) {
        Declarator d;
        d.type = specifierType;
        d.flags = specifierFlags;
        r = ReadOneDeclarator(s, d, first);
        if (r != ParseParsed || s.finished) return r;
        r = DeclareOne(s, d);
        if (r != ParseParsed || s.finished) return r;

        Token* t = NextParserToken(s.consumed);
        if (!t) return ParseEnd;
        if (t->kind == PunctSemicolon) {
            PlaceStatements(s, statementsAtEntry, *t);
            return ParseParsed;
        }
        if (t->kind != PunctComma) {
            SetErrorAtToken(error, kExpectedOtherToken, *t);
            error.secondText = ";";
            return ErrorExit(s);
        }
    }
}
