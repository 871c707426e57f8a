// Friend declarations: "friend" with a function declaration or an elaborated
// class specifier, each kept as a friend record of the class, resolved at
// once when its name can be found and otherwise when an access check needs it.
#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/param_desc.h"
#include "parser/declarations/class_parser.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "preprocessor/token_stream.h"

namespace {

// A friend function: looked up where its declaration named it, else in the
// nearest scope around the class that is not a class.
void AddFriendFunction(SymbolRecord* cls, const SymbolRecord& declared) {
    cls->friends.emplace_back();
    FriendRecord& f = InitFriendRecord(cls->friends.back());
    f.kind = FriendFunction;
    f.name = declared.name;
    bool qualified = declared.parent && declared.parent != cls;
    f.scope = qualified ? declared.parent : EnclosingNonClassScope(cls->parent);
    if (!declared.type.modifiers.empty()) f.functionModifier = declared.type.modifiers.front();
    f.resolved = nullptr;
    ResolveFriendRecord(f);
}

// A friend class: the class found, or its name to be found later.
void AddFriendClass(SymbolRecord* cls, SymbolRecord* found, const Token& name) {
    cls->friends.emplace_back();
    FriendRecord& f = InitFriendRecord(cls->friends.back());
    f.kind = FriendClass;
    f.resolved = found;
    if (found) return;
    f.name = name.text;
    f.scope = EnclosingNonClassScope(cls->parent);
}

// "class" name ";" after "friend": 0 when it is one (the friend is added);
// otherwise every token is given back and the error stays in `error`.
ParseOutcome ParseFriendClass(SymbolRecord* cls, ErrorRecord& error) {
    std::vector<Token> consumed;
    SymbolRecord* found = nullptr;
    Token name;
    ParseOutcome r = ParseElaboratedClassSpecifier(cls, error, &found, &name, consumed);
    if (r != ParseParsed) return r;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctSemicolon) {
        SetErrorAtToken(error, kExpectedOtherToken, *t);
        error.secondText = ";";
        return GiveBackTokensSince(consumed, 0);
    }
    AddFriendClass(cls, found, name);
    return ParseParsed;
}

}  // namespace

FriendRecord& InitFriendRecord(FriendRecord& friendRecord) {
    friendRecord.name.clear();
    friendRecord.functionModifier.parameters.clear();
    friendRecord.functionModifier.memberPath.clear();
    return friendRecord;
}

ParseOutcome ParseFriendDeclaration(SymbolRecord* cls, ErrorRecord& error) {
    std::vector<Token> consumed;
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    if (t->kind != KwFriend) {
        SetErrorAtToken(error, kUnexpectedToken, *t);
        return GiveBackTokensSince(consumed, 0);
    }
    // From here on nothing is given back. The class form is tried first: it
    // declares nothing, where a function declaration naming "class B" would.
    ErrorRecord classError;
    ParseOutcome r = ParseFriendClass(cls, classError);
    if (r <= 0) return r;
    SymbolRecord declared;
    r = ParseDeclaration(cls, error, nullptr, nullptr, &declared, nullptr, 0);
    if (r < 0) return r;
    if (r > 0) {
        AssignErrorRecord(error, classError);
        return ReportAndSkip(error);
    }
    if (declared.kind == SymVariable) AddFriendFunction(cls, declared);
    return ParseParsed;
}
