/*
 * Turns the next tokens of the parser's stream into a leaf of the expression tree: a constant, a
 * string, this, a named entity or a member selected from *this. ReadPrimaryExpression tries an
 * operator-function name first, then chooses by the token's first character or keyword kind; plain
 * names go through lookup to ReadFoundName, which decides by the symbol's kind. Non-static members
 * from either route meet in BuildImplicitThisMember, which assembles (*this).member and hands it
 * to the operator rules. Tokens read are recorded in `consumed`, so that a reading that turns out
 * not to be a primary expression can be given back.
 */
#include "parser/expressions/primary_expressions.h"

#include <cstring>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/operator_codes.h"
#include "core/qualified_names.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "core/compile_state.h"
#include "parser/declarations/declaration_services.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/number_literals.h"
#include "parser/expressions/operator_application.h"
#include "preprocessor/literals.h"
#include "preprocessor/token_stream.h"

namespace {

// No C++ token starts with a backquote, so these texts cannot collide with a name in the source.
// ReadPrimaryExpression compares the whole text and refuses any other token starting that way.
const char* const DefinedTrueMarker = "`宏定義判斷_true";
const char* const DefinedFalseMarker = "`宏定義判斷_false";

// Bytes from 0x80 up count as letters, which admits names in multibyte encodings. The parameter
// has to stay unsigned: as a signed char such a byte would be negative and fail the test.
bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

void PlaceAt(ExprNode& node, const Token& at) {
    node.file = static_cast<uint32_t>(at.file);
    node.line = static_cast<uint32_t>(at.line);
    node.column = static_cast<uint32_t>(at.column);
}

ExprNode BoolConstant(bool value) { return MakeConstantNode(KindBool, value ? 1 : 0); }

// A number literal token into a constant through the host's callback.
bool ReadNumber(const Token& token, ErrorRecord& error, ExprNode& result) {
    std::string notation;
    uint32_t kind = ClassifyNumberLiteral(token.text.c_str(), notation, error);
    if (kind != LiteralInvalid) {
        // The node is built before the callback runs because the callback writes straight into its
        // value; building it afterwards would wipe the number. With no callback installed, every
        // number literal ends in kInvalidNumber.
        result = MakeConstantNode(FundamentalKindOfLiteral(kind), 0);
        if (NumberValueCallback && NumberValueCallback(notation.c_str(), &result.value, kind))
            return true;
    }
    SetErrorAtToken(error, kInvalidNumber, token);
    return false;
}

// The string literal starting with `first` and every literal adjacent to it;
// false with the decoding error placed at the piece that failed.
bool ReadStringLiterals(const Token& first, ErrorRecord& error, ExprNode& result,
                                std::vector<Token>& consumed) {
    result.kind = NodeExpression;
    result.valueClass = ValueStringLiteral;
    Token piece = first;
    for (;;) {
        std::vector<uint8_t> bytes;
        if (!DecodeStringLiteral(bytes, piece.text, error)) {
            // The decoder's error code is kept and only the place and text are filled in, from the
            // piece being decoded, which may be a later one than `first`.
            error.file = piece.file;
            error.line = static_cast<uint32_t>(piece.line);
            error.column = static_cast<uint32_t>(piece.column);
            error.firstText = piece.text;
            return false;
        }
        result.literalBytes.insert(result.literalBytes.end(), bytes.begin(), bytes.end());
        // the end of input after a complete literal ends the sequence
        Token* next = NextParserToken(consumed);
        if (!next) break;
        if (next->kind != TokenStringLiteral) {
            // The token read to look ahead is not part of the string. It must go back to the
            // stream and also leave `consumed`, or a later give-back would return it a second
            // time.
            UnreadTokens(1, next);
            consumed.pop_back();
            break;
        }
        piece = *next;
    }
    result.type = MakeFundamentalType(KindChar);
    // The array counts a terminating zero that is not stored in literalBytes: "ab" "c" holds 3
    // bytes and has the type char[4]. Modifiers run from the outside in, so array before const
    // reads as an array of const char.
    result.type.modifiers.emplace_back(ModArray,
                                       static_cast<uint32_t>(result.literalBytes.size() + 1));
    result.type.modifiers.emplace_back(ModConst);
    return true;
}

// `this` in the scope: a pointer to the class of the enclosing member function.
bool ReadThis(SymbolRecord* scope, const Token& token, ErrorRecord& error, ExprNode& result) {
    uint32_t qualifier = ThisPlain;
    SymbolRecord* cls = GetEnclosingClass(scope, &qualifier);
    if (!cls || qualifier == ThisAbsent) {
        SetErrorAtToken(error, kThisOutsideMember, token);
        return false;
    }
    result = ExprNode();
    result.kind = NodeExpression;
    result.valueClass = ValueNamed;
    // A named node with a null symbol is how `this` is represented, so code handling ValueNamed
    // has to test the symbol before using it.
    result.value.symbol = nullptr;
    result.type = MakeRecordType(cls);
    // Const is appended behind and the pointer put in front, which gives a pointer to a const
    // class and not a const pointer.
    if (qualifier == ThisConst) result.type.modifiers.emplace_back(ModConst);
    result.type.modifiers.insert(result.type.modifiers.begin(), TypeModifier(ModPointer));
    return true;
}

bool IsClassMember(const SymbolRecord& s) { return s.parent && s.parent->kind == SymClass; }

// What a plain name found by lookup stands for. False with the error set.
bool ReadFoundName(SymbolRecord* scope, SymbolRecord* found, const EnumeratorEntry* enumerator,
                   const BasePath& path, const Token& name, ErrorRecord& error, ExprNode& result) {
    if (enumerator) {
        // The constant is made as an int and then retyped to its enumeration, keeping the value.
        // The cast zero-extends: an enumerator of -1 is held as 0xFFFFFFFF with the upper 32 bits
        // clear.
        result = MakeConstantNode(KindInt, static_cast<uint32_t>(enumerator->value));
        result.type = MakeRecordType(enumerator->owningEnum);
        return true;
    }
    // The target replaces the using-declaration before any test of kind, so the name behaves as
    // the entity it brings in. One without a target keeps its kind and is refused below as not
    // being a variable.
    if (found && found->kind == SymUsingDeclaration && UsingTarget(*found))
        found = UsingTarget(*found);
    if (!found) {
        SetErrorAtToken(error, kUnexpectedToken, name);
        return false;
    }
    if (found->kind == SymFunctionTemplate) {
        // A member template named inside a member function is selected from
        // `this`; where there is none it stays a name (a static one is
        // called without an object).
        ErrorRecord unused;
        // The attempt gets its own error record, because its failure is not an error of the
        // expression and must not leave a code behind in `error`.
        if (IsClassMember(*found) && !(scope && scope->kind == SymClass) &&
            BuildImplicitThisMember(found, scope, path, unused, result))
            return true;
        result = MakeNamedEntity(found);
        return true;
    }
    if (found == CurrentCompile.VariableBeingDeclared) {
        SetErrorAtToken(error, kObjectInOwnConstruction, name);
        return false;
    }
    if (found->kind == SymTemplateValueParam) {
        // Either way the result is a constant: a copy of the parameter's stored value node, or an
        // int 0 while that node is empty.
        if (found->valueNode.kind != NodeEmpty) result = found->valueNode;
        else result = MakeConstantNode(KindInt, 0);
        return true;
    }
    if (found->kind != SymVariable) {
        SetErrorAtToken(error, kUnexpectedToken, name);
        return false;
    }
    // Globals, locals and static members need no object. This test precedes the class-scope
    // refusal below, so a static member can still be named directly in a class body.
    if (!IsClassMember(*found) || (found->flags & FlagStatic)) {
        result = MakeNamedEntity(found);
        WrapIfReference(result);
        return true;
    }
    if (scope && scope->kind == SymClass) {
        SetErrorAtToken(error, kNonStaticMemberHere, name);
        return false;
    }
    if (!BuildImplicitThisMember(found, scope, path, error, result)) {
        // BuildImplicitThisMember may set a code without a position, so the code is taken out and
        // stored again at the name.
        uint32_t code = error.code;
        SetErrorAtToken(error, code, name);
        return false;
    }
    return true;
}

// An operator-function name read into `name`: the function it names. The
// errors 122 and 169 are stored with the outcome -2 (reported once, by the
// caller that receives -2).
ParseOutcome ReadOperatorName(SymbolRecord* scope, const Token& name, ErrorRecord& error,
                              ExprNode& result) {
    const EnumeratorEntry* enumerator = nullptr;
    BasePath path;
    uint8_t ambiguous = 0;
    SymbolRecord* found = LookupName(name.text.c_str(), scope, LookupUnqualified, &enumerator,
                                     &path, &ambiguous);
    if (ambiguous) {
        SetErrorAtToken(error, kOperatorInSeveralBases, name);
        error.relatedSymbol = GetEnclosingClass(scope, nullptr);
        return ParseWrong;
    }
    if (!found) {
        const std::string& n = name.text;
        // Reached only when lookup found nothing, so a declared operator takes precedence over the
        // default function. The default may itself be null, hence the second test of `found`.
        if (n == "new" || n == "operator new")
            found = CurrentCompile.DefaultNewFunction;
        else if (n == "delete" || n == "operator delete")
            found = CurrentCompile.DefaultDeleteFunction;
        if (!found) {
            SetErrorAtToken(error, kOperatorNotOverloaded, name);
            return ParseWrong;
        }
    }
    if (IsClassMember(*found) && !(found->flags & FlagStatic)) {
        if (!BuildImplicitThisMember(found, scope, path, error, result)) {
            uint32_t code = error.code;
            SetErrorAtToken(error, code, name);
            return ParseWrong;
        }
        return ParseParsed;
    }
    result = MakeNamedEntity(found);
    // MakeNamedEntity marks anything but a function or template as an lvalue; an operator name is
    // never one, whatever symbol was found.
    result.lvalue = 0;
    return ParseParsed;
}

}  // namespace

ExprNode MakeConstantNode(uint32_t kind, uint64_t bits) {
    ExprNode n;
    n.kind = NodeExpression;
    n.valueClass = ValueConstant;
    n.type = MakeFundamentalType(kind);
    n.value.bits = bits;
    return n;
}

ExprNode MakeNamedEntity(SymbolRecord* symbol) {
    ExprNode n = MakeFunctionNode(symbol);
    if (symbol->kind == SymFunctionTemplate) {
        // The type is replaced as a whole by one that merely refers to the template.
        // QualifySelection recognises such a node by its category and gives it no lvalue.
        n.type = TypeDesc();
        n.type.category = CategoryTemplateName;
        n.type.base.record = symbol;
        return n;
    }
    n.lvalue = IsFunctionType(symbol->type) ? 0 : 1;
    return n;
}

ExprNode MakeMemberEntity(SymbolRecord* member) {
    ExprNode n = MakeNamedEntity(member);
    TypeModifier entry(ModClassMember);
    entry.argument.record = member->parent;
    // The entry has to be the first modifier: MemberSelection reads the base path from
    // modifiers[0] and erases that entry to get the member's own type.
    n.type.modifiers.insert(n.type.modifiers.begin(), entry);
    return n;
}

void WrapIfReference(ExprNode& node) {
    if (!IsReferenceType(node.type)) return;
    node.lvalue = 0;
    WrapInDereference(node);
}

bool BuildImplicitThisMember(SymbolRecord* member, SymbolRecord* scope, const BasePath& path,
                             ErrorRecord& error, ExprNode& result) {
    uint32_t qualifier = ThisPlain;
    SymbolRecord* cls = GetEnclosingClass(scope, &qualifier);
    if (!cls || qualifier == ThisAbsent) {
        // Just the code is set here, since this function has no token; callers that report it add
        // the position.
        error.code = kMemberInStaticFunction;
        return false;
    }
    ExprNode thisNode;
    Token none;
    ErrorRecord unused;
    // The result can be ignored: ReadThis repeats the class and qualifier test that has just
    // passed, and the empty token would serve only to place an error.
    ReadThis(scope, none, unused, thisNode);
    TypeDesc objectType = MakeRecordType(cls);
    // The const of the member function goes on the object, from where the member selection carries
    // it to the member: in a const function an int member becomes a const int lvalue, while a
    // mutable one stays int.
    if (qualifier == ThisConst) objectType.modifiers.emplace_back(ModConst);
    ExprNode object = MakeOperatorNode(OpMul, objectType, true);
    object.children.push_back(std::move(thisNode));
    ExprNode memberNode = MakeMemberEntity(member);
    // A member of an indirect base is reached through the classes between.
    memberNode.type.modifiers[0].memberPath = path;
    return ApplyOperator(&object, OpDot, nullptr, &memberNode, nullptr, result, &error, scope);
}

ParseOutcome ReadPrimaryExpression(ErrorRecord& error, SymbolRecord* scope, ExprNode& result,
                                   std::vector<Token>& consumed) {
    result = ExprNode();
    result.kind = NodeExpression;
    size_t mark = consumed.size();
    // The result of the give-back is added to the count. With fail(0) it alone makes the outcome
    // positive, which is what tells the caller that no primary expression was here.
    auto fail = [&](ParseOutcome count) { return count + GiveBackTokensSince(consumed, mark); };

    Token operatorName;
    ParseOutcome named = ReadOperatorFunctionName(consumed, error, scope, operatorName);
    // Negative outcomes go up unchanged, without giving tokens back. An outcome of 1 matches none
    // of these tests and falls through to the ordinary token reading below, while a larger one
    // ends the attempt with the error already set.
    if (named < 0) return named;
    if (named > 1) return fail(named);
    if (named == 0) {
        ParseOutcome r = ReadOperatorName(scope, operatorName, error, result);
        if (r == ParseParsed) PlaceAt(result, operatorName);
        return r;
    }

    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    // Copied because the token is still needed for PlaceAt after ReadStringLiterals has read
    // further tokens.
    const Token token = *t;
    unsigned char first = token.text.empty() ? 0 : static_cast<unsigned char>(token.text[0]);

    if ((first >= '0' && first <= '9') || first == '.') {
        // A leading dot belongs here because of literals such as .5; no other primary expression
        // starts with one.
        if (!ReadNumber(token, error, result)) return fail(0);
    } else if (first == '`') {
        if (token.text == DefinedTrueMarker) result = BoolConstant(true);
        else if (token.text == DefinedFalseMarker) result = BoolConstant(false);
        else {
            SetErrorAtToken(error, kUnexpectedToken, token);
            return fail(0);
        }
    } else if (token.kind == KwThis) {
        // The keyword kinds are tested ahead of IsNameStart: this, true and false begin with
        // letters and would otherwise be looked up as names.
        if (!ReadThis(scope, token, error, result)) return fail(0);
    } else if (token.kind == KwTrue || token.kind == KwFalse) {
        result = BoolConstant(token.kind == KwTrue);
    } else if (IsNameStart(first)) {
        // The token is returned first so that ReadNameAndLookup reads the name from its beginning.
        // This branch places the result at `name` and returns by itself, bypassing the shared
        // PlaceAt at the end.
        GiveBackTokensSince(consumed, mark);
        Token name;
        SymbolRecord* found = nullptr;
        const EnumeratorEntry* enumerator = nullptr;
        BasePath path;
        ParseOutcome r = ReadNameAndLookup(scope, LookupUnqualified, scope, error, name, consumed,
                                           &found, &enumerator, &path, nullptr);
        if (r < 0) return r;
        if (r > 0) return fail(r);
        if (!ReadFoundName(scope, found, enumerator, path, name, error, result)) return fail(0);
        PlaceAt(result, name);
        return ParseParsed;
    } else if (first == '"') {
        if (!ReadStringLiterals(token, error, result, consumed)) return fail(0);
    } else if (first == '\'') {
        uint8_t byte = 0;
        if (!DecodeCharLiteral(token.text, byte, error)) {
            uint32_t code = error.code;
            SetErrorAtToken(error, code, token);
            return fail(0);
        }
        // The byte is zero-extended, so a character of value 0xFF is stored as 255 and not as -1.
        result = MakeConstantNode(KindChar, byte);
    } else {
        SetErrorAtToken(error, kUnexpectedToken, token);
        return fail(0);
    }
    PlaceAt(result, token);
    return ParseParsed;
}
