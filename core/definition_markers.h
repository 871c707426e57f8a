// Definition markers: the one token that stands for a class or enum definition
// already parsed, so that backtracking over it yields the type again. A marker
// names its record by a number into the table of records this compile made;
// a marker text that the table does not know resolves to nothing. A marker
// token made with MakeToken (core/token.h) has the kind TokenDefinitionMarker.
#pragma once
#include <string>

struct SymbolRecord;

extern const char* const ClassMarkerPrefix;  // "`類定義_", followed by the class-key letter
extern const char* const EnumMarkerPrefix;   // "`枚舉定義_"

// The marker of a class ("`類定義_" letter, eight upper-case hex digits) with
// `keyLetter` 'C', 'S' or 'U'; the record is entered in the table (once).
std::string MakeClassDefinitionMarker(SymbolRecord* cls, char keyLetter);
// The marker of an enum ("`枚舉定義_", eight upper-case hex digits).
std::string MakeEnumDefinitionMarker(SymbolRecord* enumRecord);
// True when the text begins with either marker prefix.
bool IsDefinitionMarker(const std::string& text);
// The record a marker names, or null for a malformed marker, a number the
// table does not hold or a record of the wrong kind for its prefix.
SymbolRecord* ResolveDefinitionMarker(const std::string& text);
// Forgets every record (part of the core's reset).
void ResetDefinitionMarkers();
