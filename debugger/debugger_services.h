// The debugger services: loading a debug block, and the host's queries.
// No worker lets an exception out: a failure is its documented empty answer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "api/vorel.h"
#include "core/error_record.h"
#include "core/token.h"

struct SymbolRecord;

// ---- loading ---------------------------------------------------------------
// Rebuilds symbol records under GlobalSpace from the debug block at
// `blockAddress` in the debugged process (the global-space record first) and
// adds its functions to the function table. Returns the number of functions
// loaded, 0 when nothing was.
uint32_t LoadDebugInfoBlock(uint32_t blockAddress, ReadMemoryCallbackFn readMemory,
                            uint32_t codeBase, uint32_t dataBase, uint32_t zeroDataBase,
                            uint32_t constDataBase);
// Empties the global space's children, name map, enumerators, template
// instances and using-directive targets, resets the debugger's state (the
// function table, the handle set, the load addresses and reader) and restarts
// the generated names (so a reload names its blocks as before).
void ClearDebugInfoTables();

// ---- address queries -------------------------------------------------------
// The first loaded function whose code covers the address, or null.
SymbolRecord* FindFunctionAtAddress(uint32_t address);
// The innermost block below `scope` (a function or block) covering the
// address, or `scope` itself; only blocks are descended into.
SymbolRecord* FindBlockAtAddress(uint32_t address, SymbolRecord* scope);
// The innermost block or function covering the address, or null.
SymbolRecord* FindScopeAtAddress(uint32_t address);
// The worker of GetFunctionInfoFromAddr: the size of the function holding the
// address (0 when none, *name then null); its start, its qualified name (a
// fresh array for DeleteMemory) and its convention code (2 _cdecl, 1 _stdcall).
uint32_t DescribeFunctionAtAddress(uint32_t address, uint32_t* start, char** name,
                                   int32_t* convention);

// ---- expressions -----------------------------------------------------------
// Splits the host's text into tokens (only their texts are set); false with
// 233, 234 or 235 in the record.
bool TokenizeExpressionText(std::vector<Token>& tokens, ErrorRecord& error, const char* text);
// One token from `text` into `token`: the position after it, the position of
// the terminating NUL with an empty text at the end, null after a lexer error.
const char* ScanExpressionToken(ErrorRecord& error, Token& token, const char* text);
// Parses and evaluates an expression against the debugged process (GetCPPExpress):
// 1 a value, 2 an object in the process's memory, 0 an error text, -1 a failed
// read, -2 not evaluable.
int32_t CompileDebuggerExpression(uint32_t codeAddress, const char* expression,
                                  uint32_t frameBase, uint32_t** typeDescription,
                                  uint32_t* typeLength, uint32_t* value, double* floatValue,
                                  uint32_t* bitMask, char** errorText,
                                  ReadMemoryCallbackFn readMemory,
                                  NumberValueCallbackFn numberValue);

// ---- type, enumerator and member names -------------------------------------
// IsStruct: true exactly for the handle of a loaded class, struct or union.
bool IsStructHandle(uint32_t typeHandle);
// The readable name of a loaded class or enum, as a fresh array for
// DeleteMemory; null for a value that is no loaded handle.
void FormatStructName(uint32_t typeHandle, char** name);
// The first enumerator of the enum with the value, copied as stored.
bool FindEnumValueName(uint32_t typeHandle, int32_t value, char** name);
// The index-th member name of a class: bases first (in braces), then data members.
bool FindStructMemberName(uint32_t typeHandle, uint32_t index, char** name);

// A fresh NUL-terminated copy of the text for the host to release with DeleteMemory.
char* CopyToHostText(const std::string& text);
