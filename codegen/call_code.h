// Helpers the call, new and delete generators share.
#pragma once
#include <cstdint>

#include "codegen/expression_context.h"

struct SymbolRecord;

// A LocAddress location that is exactly one register (a base, or an index of
// scale 1) with no displacement and no target; 0 otherwise.
uint8_t SoleAddressRegister(const ValueLocation& where);

// A code-target operand for a function: its code position when placed, else
// 0 with the function's symbol as target.
AsmOperand FunctionCodeTarget(const SymbolRecord& function);

// The symbol a function expression names (through a member selection); null
// for a call through a pointer.
const SymbolRecord* CalleeSymbol(const ExprNode& function);

// The calling convention of a function type (CallCdecl or CallStdcall);
// CallCdecl when the type names none.
uint32_t CallingConventionOf(const TypeDesc& functionType);

// Whether a _cdecl callee may leave ECX and EDX changed: functions this
// library compiles save them, so only callees that are not known to be such
// a function are suspect — functions not defined in the unit (the host's
// runtime and anything else following the usual C convention) and calls
// through pointers to functions. Member functions take `this` in EBX, a
// convention only this library's code follows.
bool MayChangeScratchRegisters(const SymbolRecord* callee, bool hasObject);

// Pushes `reg` when it is busy and records it for the end step; it leaves the
// busy set unless the context locations (`keep`) name it.
void SaveAroundCall(ExprGen& g, uint8_t reg, uint32_t& busy, uint32_t keep);

// The registers of both context locations.
uint32_t ContextRegisters(const ExprGen& g);
