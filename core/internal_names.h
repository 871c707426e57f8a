// Internal names: type strings, template-instance names and external symbol
// names. Every one begins with a backquote, which no source identifier holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/expr_node.h"
#include "core/type_desc.h"

struct SymbolRecord;

// The GBK prefixes of the three families.
extern const char* const TypeStringPrefix;        // "`類型_", 6 bytes
extern const char* const TemplateInstancePrefix;  // "`模板_", 6 bytes
extern const char* const ExternalSymbolPrefix;    // "`C++符號_", 9 bytes
constexpr size_t TypeStringPrefixLength = 6;
constexpr size_t TemplateInstancePrefixLength = 6;
constexpr size_t ExternalSymbolPrefixLength = 9;

// True when text begins with prefix.
bool StartsWith(const char* text, const char* prefix);

// The position of the first byte of `stops` in text that stands outside the
// "<" ">" and "@" "$" spans of a name, or of the terminating NUL. GBK pairs are
// stepped over whole; a lead byte before the NUL ends the scan at the NUL.
const char* ScanNameEnd(const char* text, const char* stops);

// Builds the type string of a type; a leading const is written only when asked.
void TypeToExternalName(std::string& out, const TypeDesc& type, bool writeLeadingConst);
// The type string naming a conversion function's target; true when a const was left out.
bool MakeConversionTypeName(std::string& out, const TypeDesc& type);
// Rebuilds a type from a type string; returns the position after the type, or
// null when the text is not a type string this code could have written.
const char* ParseExternalTypeName(const char* text, TypeDesc& type);
// Resolves a scope path from the global space and advances past its "$" or "#";
// null when a segment is not found or the path has no end mark.
SymbolRecord* ResolveScopePath(const char*& position);
// The scope path of a record: its name and its enclosing scopes' below the
// global space, outermost first, joined by "+".
void AppendScopePath(std::string& out, const SymbolRecord* record);

// "`模板_" name "`<" arguments ">".
void MakeTemplateInstanceName(std::string& out, const std::string& templateName,
                              const std::vector<ExprNode>& arguments);
// The name under which a variable or function appears in the target file.
void MakeSymbolExternalName(const SymbolRecord& record, std::string& out);
// Readable C++ text of an external name, in one string the next call overwrites.
const char* ConvertExternalNameToReadable(const char* name);

// n for 2^n (n from 0 to 30), else -1.
int32_t Log2OfPowerOfTwo(uint32_t value);
// Compares as signed bytes with ASCII capitals folded, until a ends.
int CompareNoCase(const char* a, const char* b);
// True when the two strings are equal, whole, with ASCII capitals folded.
bool EqualNoCase(const char* a, const char* b);
