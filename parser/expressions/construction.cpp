// Argument lists of constructions and the choice of the constructor.
#include "parser/expressions/construction.h"

#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/expressions/calls.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/expressions/primary_expressions.h"
#include "preprocessor/token_stream.h"

namespace {

// What LookupAndResolveCall answers about a class's constructors.
constexpr int32_t kConstructorsAmbiguous = -2;

// Whether `argument` converts implicitly to `target`.
bool Converts(const ExprNode& argument, const TypeDesc& target, SymbolRecord* scope) {
    // ConvertOperand rewrites the operand it is given, so the trial runs on a copy. A yes
    // therefore leaves the argument unconverted for the caller.
    ExprNode copy = argument;
    return ConvertOperand(copy, target, nullptr, ConvertImplicit, scope);
}

// A diagnostic without position; every token read since `mark` given back,
// their number plus `extra` returned.
ParseOutcome Unplaced(ErrorRecord& error, uint32_t code, std::vector<Token>& consumed,
                      size_t mark, ParseOutcome extra) {
    error = ErrorRecord();
    error.code = code;
    // With two tokens read since `mark` and an `extra` of 1 the result is 3. An `extra` of 1 keeps
    // the count positive even when no token was read.
    return GiveBackTokensSince(consumed, mark) + extra;
}

// A class without constructors, or a type that is no class: nothing, or one
// argument that converts to the type.
ParseOutcome ConstructWithoutConstructor(const TypeDesc& type, SymbolRecord* scope,
                                         ErrorRecord& error, const std::vector<ExprNode>& given,
                                         std::vector<Token>& consumed, size_t mark) {
    // Success here leaves the caller's constructor pointer null. An empty "()" and a missing list
    // look the same at this point.
    if (given.empty()) return ParseParsed;
    if (given.size() == 1 && Converts(given[0], type, scope)) return ParseParsed;
    ParseOutcome r = Unplaced(error, kBadConstructionArguments, consumed, mark, 0);
    // Zero would read as ParseParsed, so a failure reports at least 1.
    return r > 0 ? r : 1;
}

}  // namespace

void PlaceErrorIfUnplaced(ErrorRecord& error, const Token& at) {
    // A file of -1 marks a diagnostic without position. One placed deeper in the parse keeps its
    // more exact place and its text.
    if (error.file != -1) return;
    error.file = at.file;
    error.line = static_cast<uint32_t>(at.line);
    error.column = static_cast<uint32_t>(at.column);
    if (error.firstText.empty()) error.firstText = at.text;
}

// [ "(" arguments ")" ]
ParseOutcome ResolveConstruction(const TypeDesc& type, SymbolRecord* scope, ErrorRecord& error,
                                 SymbolRecord** constructor, std::vector<ExprNode>& arguments,
                                 std::vector<Token>& consumed) {
    *constructor = nullptr;
    // The caller's vector may already hold entries. With two present and three read, `first` is 2
    // and only the last three take part in the resolution.
    size_t first = arguments.size();
    size_t mark = consumed.size();
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctOpenParen) {
        ParseOutcome r = ReadCallArguments(scope, error, arguments, consumed);
        if (r < 0) return r;
        // ReadCallArguments has given back what followed the "("; this step gives back the "(" too
        // and counts it.
        if (r > 0) return r + GiveBackTokensSince(consumed, mark);
    } else {
        // Without a "(" the token belongs to whatever follows, and the construction goes on with
        // no arguments.
        GiveBackTokensSince(consumed, mark);
    }
    // Resolution works on this copy, so `arguments` keeps the expressions as read unless a
    // constructor is chosen.
    std::vector<ExprNode> given(arguments.begin() + static_cast<std::ptrdiff_t>(first),
                                arguments.end());
    SymbolRecord* cls = GetClassOfType(type);
    // LookupAndResolveCall answers -1 both for no constructor declared and for
    // none viable: only the first is a construction without constructor.
    if (!cls || !FirstConstructorOf(cls))
        return ConstructWithoutConstructor(type, scope, error, given, consumed, mark);
    int32_t found = LookupAndResolveCall(cls, given, constructor, scope);
    if (found == 0 && *constructor) {
        if (CheckMemberAccess(cls, *constructor, BasePath{}, scope)) {
            // the arguments as the chosen constructor takes them: converted,
            // with its default arguments appended
            arguments.resize(first);
            // The entries as read were cut off above, so these replace them. One argument read for
            // a constructor with one further default parameter leaves two here.
            for (ExprNode& a : given) arguments.push_back(std::move(a));
            return ParseParsed;
        }
        error = ErrorRecord();
        error.code = kConstructorNotPublic;
        error.relatedSymbol = *constructor;
        *constructor = nullptr;
        return ParseWrong;
    }
    *constructor = nullptr;
    if (found == kConstructorsAmbiguous) {
        ParseOutcome r = Unplaced(error, kAmbiguousConstructor, consumed, mark, 1);
        // Set after Unplaced, which clears the whole record.
        error.relatedSymbol = cls;
        return r;
    }
    TypeDesc constReference = MakeRecordType(cls);
    constReference.modifiers.emplace_back(ModReference);
    constReference.modifiers.emplace_back(ModConst);
    // A single argument that binds to a const reference to the class is accepted although no
    // constructor was viable. The result is success with a null constructor, so callers can't take
    // null to mean that the class declares none.
    if (given.size() == 1 && Converts(given[0], constReference, scope)) return ParseParsed;
    ParseOutcome r = Unplaced(error, kNoMatchingConstructor, consumed, mark, 1);
    error.relatedSymbol = cls;
    return r;
}

// Builds the call node in the order callee, object, optional flag, arguments. The arguments are
// moved out, so the caller's vector holds only emptied nodes afterwards.
ExprNode MakeConstructorCall(SymbolRecord* constructor, const ExprNode& object,
                             std::vector<ExprNode>& arguments) {
    ExprNode call;
    call.kind = NodeExpression;
    call.valueClass = ValueCall;
    call.type = constructor->type;
    if (!call.type.modifiers.empty()) call.type.modifiers.erase(call.type.modifiers.begin());
    ExprNode callee = MakeFunctionNode(constructor);
    call.children.push_back(std::move(callee));
    call.children.push_back(object);
    SymbolRecord* cls = constructor->parent;
    if (cls && cls->virtualBaseEntryCount > 0) {
        // The flag must precede the declared arguments and counts as one: with two arguments there
        // are five children and the count word is 3.
        ExprNode flag = MakeConstantNode(KindBool, 1);
        call.children.push_back(std::move(flag));
    }
    for (ExprNode& a : arguments) call.children.push_back(std::move(a));
    call.count.word = static_cast<uint32_t>(call.children.size() - 2);
    BindVirtualCallStatically(call);
    return call;
}
