// What the operator generators share: operand widths and signedness by type,
// operands built from locations, loads into registers and onto the x87 stack,
// and the registers an operator may overwrite.
#pragma once
#include <cstdint>

#include "codegen/expression_context.h"

struct SymbolRecord;

// Operand width in bits: 8 for bool and the chars, 16 for the shorts, 32 else.
uint32_t OperandBits(const TypeDesc& type);
// Unsigned integer types and fields without sign (pointers count as unsigned).
bool IsUnsignedType(const TypeDesc& type);
bool IsFloatingType(const TypeDesc& type);
bool IsPointerType(const TypeDesc& type);
// The element size of a pointer or array type (1 for void).
uint32_t PointeeSize(const TypeDesc& type);
// The field a bit-field expression designates; null for other expressions.
const SymbolRecord* BitFieldOf(const ExprNode& node);

uint32_t RegKind(uint32_t bits);
uint32_t MemKind(uint32_t bits);
uint32_t ImmKind(uint32_t bits);
// A register location may be overwritten: never EBP, ESP, or EBX holding `this`.
bool IsOwnedRegister(uint8_t reg);
// The location as an instruction source of `bits`: immediate, memory or register.
AsmOperand SourceOf(const ValueLocation& where, uint32_t bits);
ValueLocation RegisterLocation(uint8_t reg);
ValueLocation FlagsLocation(ConditionCode code);
ValueLocation FrameSlot(int32_t displacement);
// An immediate without registers or relocation target.
bool IsPlainConstant(const ValueLocation& where);

// Emits at the node's position.
void EmitAt(ExprGen& g, InstrList& code, uint32_t opcode,
            std::initializer_list<AsmOperand> operands = {});
// A register free outside `busy` (8 or 32 bits); it joins the used registers.
uint8_t TakeRegister(ExprGen& g, uint32_t busy, uint32_t bits);
// Moves a value into `reg` in the width `bits`: MOV from a constant, memory
// or register, SETcc for flags, LEA for an address with registers, the
// field's load for a bit field in memory.
void LoadRegister(ExprGen& g, InstrList& code, uint8_t reg, const ValueLocation& where,
                  uint32_t bits, const SymbolRecord* field = nullptr);
// Loads a value of `bits` into the whole 32-bit `reg`, sign- or zero-extended.
void LoadExtended(ExprGen& g, InstrList& code, uint8_t reg, const ValueLocation& where,
                  uint32_t bits, bool isUnsigned);
// Brings an operand into a register of its own that the operator may change:
// a register it owns stays, anything else is loaded into a new register.
// False when none is free outside `busy`.
bool OwnRegister(ExprGen& g, GeneratedOperand& operand, uint32_t busy, uint32_t bits,
                 const SymbolRecord* field = nullptr);
// Readies an operand of `bits` for an integer instruction: flags, a bit field
// in memory, an address with registers, or a byte in ESI or EDI are loaded
// into a register of their own.
bool PrepareIntegerOperand(ExprGen& g, GeneratedOperand& operand, uint32_t busy,
                           const ExprNode& node, uint32_t bits);
// Generates both operands of the node and readies them for `bits`.
bool GenerateIntegerOperands(ExprGen& g, GeneratedOperand& a, GeneratedOperand& b,
                             uint32_t bits);
// Generates the node's only operand in mode 1 and splices its code.
bool GenerateSingleOperand(ExprGen& g, GeneratedOperand& a);
// NOT or NEG of an integer operand in a register of its own (a bit field in
// memory is loaded as int); the register is the result.
bool EmitUnaryInPlace(ExprGen& g, GeneratedOperand& a, uint32_t opcode);
// OP d, src of `bits`: d is the left operand's own register, or the right
// one's when `commutative`, else a new register loaded from the left. With
// `reverseNegates` an exchange of the operands is undone by NEG d. The result
// is the register d.
bool EmitIntegerOperation(ExprGen& g, GeneratedOperand& a, GeneratedOperand& b, uint32_t opcode,
                          uint32_t bits, bool commutative, bool reverseNegates = false);
// A floating operation on two operands of the node's type: `onLeft` (the left
// value on the stack, the right from memory), `onRight` (the reverse) and
// `popped` (both on the stack, the left one below). The result is ST0.
void EmitFloatOperation(ExprGen& g, GeneratedOperand& a, GeneratedOperand& b, uint32_t onLeft,
                        uint32_t onRight, uint32_t popped);
// The register result of an integer operation narrowed for a bit-field type,
// or turned into flags for bool.
void FinishIntegerResult(ExprGen& g);

// The count of a shift as an immediate, or loaded into CL (ECX saved first
// when busy); a register count is copied whole, since ESI, EDI and EBP have no
// byte form. The shifted value must not be in ECX.
AsmOperand ShiftCountOperand(ExprGen& g, GeneratedOperand& count, const ExprNode& node);

// The memory operand of a floating value of `type` at a memory location, or
// of a floating constant interned in the pool.
AsmOperand FloatSourceOf(const ValueLocation& where, const TypeDesc& type);
// FLD of a floating operand not yet on the x87 stack, where `onStack` values
// already are; raises the depth.
void PushFloat(ExprGen& g, InstrList& code, GeneratedOperand& operand, const TypeDesc& type,
               uint32_t onStack);
AsmOperand StackRegister(uint8_t index);

// Signed or unsigned 32-bit division of `dividend` by `divisor` (each of
// `bits`, widened first); the quotient or the remainder ends in a register
// that becomes g.result. EAX and EDX are saved when busy.
bool EmitDivision(ExprGen& g, GeneratedOperand& dividend, GeneratedOperand& divisor,
                  uint32_t bits, bool isUnsigned, bool remainder);
// Right after FCOMIP: == or != as flags that treat unordered operands (a NaN)
// as unequal, combined in two byte registers; the result is `ConditionCode` 9.
bool EmitFloatEquality(ExprGen& g, bool equal);
