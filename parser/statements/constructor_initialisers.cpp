// A constructor's initialiser list: each item names a virtual base, a direct
// base or a non-static data member of the constructor's class and builds that
// part from its arguments; the statements go into three groups that the
// constructor's default initialisation places in construction order.
#include <algorithm>

#include "core/diagnostic_codes.h"
#include "core/qualified_names.h"
#include "core/type_queries.h"
#include "parser/expressions/construction.h"
#include "parser/expressions/expression_services.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/lifetime_parts.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

// State shared by the items of one list. Apart from the token buffer and the two symbol pointers
// it holds references to the caller's objects, so results and errors land there directly.
struct ListContext {
    SymbolRecord* constructor;
    SymbolRecord* cls;
    const ExprNode& self;
    ErrorRecord& error;
    ConstructorInitialisers& lists;
    std::vector<Token> consumed;
};

// The part an item names: its expression over `*this` and its group.
struct NamedPart {
    // ChooseBase or ChooseMember must succeed before BuildPart uses this: until then `group` is
    // null. It points to one of the groups in the caller's lists, and `kind` keeps its default for
    // a data member.
    ExprNode target;
    PartKind kind = PartKind::Member;
    std::vector<ExprNode>* group = nullptr;
};

bool Contains(const std::vector<SymbolRecord*>& names, SymbolRecord* r) {
    return std::find(names.begin(), names.end(), r) != names.end();
}

bool IsDirectBase(const SymbolRecord& cls, const SymbolRecord* r) {
    for (const BaseEntry& e : cls.bases)
        if (e.baseClass == r) return true;
    return false;
}

// Fills in the error but does not report it; the 1 travels up through the list parser to its
// caller. `named` must not be null, as its name becomes the error text.
ParseOutcome RefuseItem(ListContext& c, uint32_t code, const Token& at, SymbolRecord* named) {
    SetErrorAtToken(c.error, code, at);
    c.error.firstText = named->name;
    return 1;
}

// A class named in the list must be a direct or a virtual base; a virtual one
// is reached along its base path.
ParseOutcome ChooseBase(ListContext& c, SymbolRecord* base, const Token& open, NamedPart& part) {
    if (Contains(c.lists.namedBases, base)) return RefuseItem(c, kBaseInitialisedTwice, open, base);
    // The virtual test goes first, so a base that is both direct and virtual is placed in the
    // virtual group and not built a second time as an ordinary base.
    bool isVirtual = c.cls->virtualBaseMap.count(base) != 0;
    if (!isVirtual && !IsDirectBase(*c.cls, base)) {
        RefuseItem(c, kNotADirectBaseOrMember, open, base);
        c.error.relatedSymbol = c.cls;
        return 1;
    }
    // Default initialisation skips the bases recorded here, which keeps an explicitly built base
    // from being constructed twice.
    c.lists.namedBases.push_back(base);
    part.kind = isVirtual ? PartKind::VirtualBase : PartKind::Base;
    part.group = isVirtual ? &c.lists.virtualBaseInits : &c.lists.baseInits;
    if (!isVirtual) {
        part.target = MakeBaseSubObject(c.self, base);
        return ParseParsed;
    }
    if (MakeVirtualBaseSubObject(c.self, base, c.constructor, part.target)) return ParseParsed;
    SetErrorAtToken(c.error, kAmbiguousInBases, open);
    RefuseUnreachableBase(&c.error, base);
    return ParseWrong;
}

// The member must belong to the class itself. With "struct B { int x; }; struct D : B { D() : x(1)
// {} };" the parent of `x` is B and not D, so the item is refused even if the lookup finds it.
ParseOutcome ChooseMember(ListContext& c, SymbolRecord* member, const Token& open,
                          NamedPart& part) {
    if (!IsObjectSymbol(*member) || member->parent != c.cls) {
        RefuseItem(c, kNotANonStaticDataMember, open, member);
        c.error.secondText = c.cls->name;
        c.error.relatedSymbol = member;
        return 1;
    }
    if (Contains(c.lists.namedMembers, member))
        return RefuseItem(c, kMemberInitialisedTwice, open, member);
    c.lists.namedMembers.push_back(member);
    part.target = MakeMemberSelection(c.self, member);
    part.group = &c.lists.memberInits;
    return ParseParsed;
}

// The part built from the arguments: the chosen constructor, default
// initialisation for "()", or construction from the one argument.
ParseOutcome BuildPart(ListContext& c, NamedPart& part, const Token& open, const Token& name) {
    // ResolveConstruction reads the argument list and leaves one of three cases: a chosen
    // constructor, no arguments, or arguments without a constructor. For an int member `n`, "n()"
    // goes to InitialiseVariable and "n(5)" to BuildConstructorCall, while a class with a matching
    // constructor gets a direct call.
    SymbolRecord* constructor = nullptr;
    std::vector<ExprNode> arguments;
    ParseOutcome r = ResolveConstruction(part.target.type, c.constructor, c.error, &constructor,
                                         arguments, c.consumed);
    if (r != ParseParsed) {
        PlaceErrorIfUnplaced(c.error, open);
        return r;
    }
    bool built = true;
    // Starts from a blank record, so that nothing left by the resolution mixes with an error from
    // the building step; the test for an empty `firstText` below relies on this.
    c.error = ErrorRecord();
    if (constructor) {
        part.group->push_back(
            MakeLifetimeCall(constructor, part.target, PartFlag(part.kind), arguments));
    } else if (arguments.empty()) {
        // A member is a complete object and must build its own virtual bases, hence mode 2. A base
        // part gets 0, because its virtual bases are the business of the complete object. The null
        // lists say that no part of it was named.
        built = InitialiseVariable(part.target, c.error, *part.group, 0, 0, 0, 0, 0, c.constructor,
                                   part.kind == PartKind::Member ? 2 : 0);
    } else {
        // The argument as written: ResolveConstruction converts only copies of it.
        ExprNode& first = arguments[0];
        built = BuildConstructorCall(part.target, first, &c.error, *part.group, c.constructor,
                                     PartFlag(part.kind));
    }
    if (built) return ParseParsed;
    // Errors of the building step are placed at the "(", whatever position they had, but the
    // item's name is filled in only where the step left no text of its own.
    c.error.file = open.file;
    c.error.line = static_cast<uint32_t>(open.line);
    c.error.column = static_cast<uint32_t>(open.column);
    if (c.error.firstText.empty()) c.error.firstText = name.text;
    return ParseWrong;
}

// item: name "(" arguments ")"
ParseOutcome ParseInitialiserItem(ListContext& c) {
    // Reads the name, looks at the "(" without consuming it, chooses the part and then lets
    // BuildPart read the arguments.
    Token name;
    SymbolRecord* named = nullptr;
    const EnumeratorEntry* enumerator = nullptr;
    BasePath path;
    ParseOutcome r = ReadNameAndLookup(c.cls, LookupInitialiser, c.constructor, c.error, name,
                                       c.consumed, &named, &enumerator, &path, nullptr);
    if (r < 0) return r;
    // A name that yields no symbol record, even if the lookup itself succeeded, is refused like
    // one that was not found.
    if (r > 0 || !named) return 1;
    Token* next = NextParserToken(c.consumed);
    if (!next) return ParseEnd;
    // Copied before the `pop_back`, since `next` may point at the very entry being removed. The
    // token leaves the buffer and returns to the stream together, so ResolveConstruction reads it
    // again exactly once.
    Token open = *next;
    c.consumed.pop_back();
    UnreadTokens(1, &open);
    if (open.kind != PunctOpenParen) {
        SetErrorAtToken(c.error, kExpectedOtherToken, open);
        c.error.secondText = "(";
        return 1;
    }
    NamedPart part;
    // Anything that is not a class goes to ChooseMember, which itself refuses functions, types and
    // other symbols that are not objects.
    r = named->kind == SymClass ? ChooseBase(c, named, open, part)
                                : ChooseMember(c, named, open, part);
    if (r != ParseParsed) return r;
    return BuildPart(c, part, open, name);
}

}  // namespace

// list: item { "," item }
ParseOutcome ParseConstructorInitialiserList(SymbolRecord* constructor, const ExprNode& thisObject,
                                             ErrorRecord& error, ConstructorInitialisers& lists) {
    // Only the name lists start afresh; the items append to the three statement groups as they
    // find them.
    lists.namedBases.clear();
    lists.namedMembers.clear();
    SymbolRecord* cls = constructor ? constructor->parent : nullptr;
    if (!cls) return 1;
    ListContext c{constructor, cls, thisObject, error, lists, {}};
    // Stops at the first item that fails, leaving the statements of earlier items in `lists`. In
    // ": a(1), b(2) {" the comma leads to another round, and the "{" after `b(2)` is put back for
    // the caller.
    for (;;) {
        ParseOutcome r = ParseInitialiserItem(c);
        if (r != ParseParsed) return r;
        Token* next = NextParserToken(c.consumed);
        if (!next) return ParseEnd;
        if (next->kind == PunctComma) continue;
        Token back = *next;
        c.consumed.pop_back();
        UnreadTokens(1, &back);
        return ParseParsed;
    }
}
