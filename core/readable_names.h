// Readable names: the source-language text of internal names and types, so
// that no internal name reaches a user.
#pragma once
#include <string>
#include <vector>

#include "core/type_desc.h"

// Sets out to the readable text of a NUL-terminated name and returns it.
std::string& PrintSymbolName(std::string& out, const char* name);
// Sets out to the declaration text of a type string wrapped around the
// declarator name; stores the position after the type string through end.
std::string& PrintTypeName(std::string& out, const char* typeString, const char* declarator,
                           const char** end = nullptr);
// Sets out to the text of a TypeDesc (names of records printed readably).
std::string& TypeToString(std::string& out, const TypeDesc& type);
// Sets out to the parameter types of a function modifier joined by ","
// ("..." for the ellipsis entry; empty for an empty list).
std::string& ParameterListToString(std::string& out, const std::vector<ParamDesc>& parameters);
