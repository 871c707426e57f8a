// The debugger services: loading a debug block, and the host's queries.
#pragma once
#include <cstdint>

#include "api/vorel.h"

// Raised while the debugger's expression service parses an expression.
extern uint8_t DebuggerExpressionMode;

// Rebuilds symbol records under GlobalSpace from a debug block in the debugged process.
uint32_t LoadDebugInfoBlock(uint32_t blockAddress, ReadMemoryCallbackFn readMemory,
                            uint32_t codeBase, uint32_t dataBase, uint32_t zeroDataBase,
                            uint32_t constDataBase);
// Empties the global space's children, name map and enumerators and the function table.
void ClearDebugInfoTables();
// Parses and evaluates an expression against the debugged process (GetCPPExpress).
int32_t CompileDebuggerExpression(uint32_t codeAddress, const char* expression,
                                  uint32_t frameBase, uint32_t** typeDescription,
                                  uint32_t* typeLength, uint32_t* value, double* floatValue,
                                  uint32_t* bitMask, char** errorText,
                                  ReadMemoryCallbackFn readMemory,
                                  NumberValueCallbackFn numberValue);
// The readable name of a class handle, as a fresh array for DeleteMemory.
void FormatStructName(uint32_t typeHandle, char** name);
// The index-th member name of a class: bases first (in braces), then data members.
bool FindStructMemberName(uint32_t typeHandle, uint32_t index, char** name);
