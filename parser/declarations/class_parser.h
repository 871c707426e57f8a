// The readers of the class parser that its own parts share: base clauses,
// access specifiers and access declarations, friend declarations, the
// hoisting of anonymous struct and union members, and small helpers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_record.h"
#include "core/parse_outcome.h"
#include "core/symbol_record.h"
#include "core/token.h"

// What a base clause gives the class it heads: the entries and the totals the
// class starts its own members, slots and virtual-base entries from.
struct BaseClause {
    std::vector<BaseEntry> bases;
    uint32_t nonVirtualSize = 0;        // size of the non-virtual base part
    uint32_t slotCount = 0;             // slots copied from the bases
    uint32_t virtualBaseEntryCount = 0; // direct virtual bases, then the bases' blocks
    uint8_t hasVirtualBases = 0;        // some specifier of this clause says virtual
};

// The base specifiers after the ":" of a class head, looked up from `scope`
// (the scope around the class). `defaultAccess` is the access of a specifier
// without access keyword. When `templateFlag` is set the innermost template
// parameter list is popped once the names are read, and the flag cleared.
// Errors are stored, never reported.
ParseOutcome ReadBaseClause(SymbolRecord* scope, ErrorRecord& error, BaseClause& clause,
                            std::vector<Token>& consumed, uint32_t defaultAccess,
                            uint8_t& templateFlag);

// The access a keyword "public", "private" or "protected" gives; false for
// any other text.
bool AccessOfKeyword(const std::string& text, AccessKind& access);
// "public" | "private" | "protected" ":": sets the class's default access.
ParseOutcome ParseAccessSpecifier(SymbolRecord* cls, ErrorRecord& error);
// Base "::" name ";": the member of a base named again in the class, with the
// class's current default access (a SymUsingDeclaration record).
ParseOutcome ParseAccessDeclaration(SymbolRecord* cls, ErrorRecord& error);
// "friend" with a function declaration or an elaborated class specifier.
ParseOutcome ParseFriendDeclaration(SymbolRecord* cls, ErrorRecord& error);

// Makes the data members and functions of the anonymous struct or union `anon`
// members of `scope`, the class it was defined in, after the scope's members so far.
void HoistAnonymousMembers(SymbolRecord& anon, SymbolRecord& scope);

// The name was made for a class defined without one.
bool IsAnonymousClassName(const std::string& name);
// The first scope from `scope` outwards that is not a class (the scope itself
// when it is none).
SymbolRecord* EnclosingNonClassScope(SymbolRecord* scope);
// The ";" that ends a construct whose reader returned `r` (with its tokens in
// `consumed`, the construct's own vector): negative passed up; a positive
// count, or any token but ";" (error 5), gives every token back and counts them.
ParseOutcome ExpectSemicolonAfter(ParseOutcome r, std::vector<Token>& consumed,
                                  ErrorRecord& error);
// Reports a construct's error and skips past it: -1 when the host says stop,
// else the result of the skip (0, or -3 at end of input).
ParseOutcome ReportAndSkip(const ErrorRecord& error);
