// Register choice for expression temporaries, the spill protocol that frees
// registers when an operand does not fit, and the bit-field sequences.
#pragma once
#include <cstdint>

#include "codegen/instr_list.h"
#include "codegen/value_location.h"

struct SymbolRecord;

// The first register outside the low 8 bits of `busy` in the order EAX, ESI,
// EDI, ECX, EDX, EBX (ESI and EDI skipped when `bits` is 8); 0 when none.
uint8_t PickFreeRegister(uint32_t busy, uint32_t bits);

// Frees at least one register of `location`: folds a base + index address into
// one register with LEA, or (with a queue) pushes its register and records the
// step. Never folds into EBX while it holds `this`. False when nothing is freed.
bool SpillOperand(ValueLocation& location, SpillQueue* queue, uint32_t file, uint32_t line,
                  InstrList& code, uint32_t& resultRegisters);
// Pops every spilled register back, last first, into the first register free
// outside busy and the other operand's registers, rewriting the locations; may
// fold `otherLocation` to make room. False when no register can be found.
bool RestoreSpilledRegisters(SpillQueue& queue, uint32_t busy, InstrList& code, uint32_t file,
                             uint32_t line, ValueLocation* otherLocation,
                             uint32_t* otherRegisters, uint32_t bits);

// Loads the bit field `field` of the 32-bit unit at `location` into `reg`,
// sign-extended for int fields and zero-extended otherwise.
void EmitBitFieldLoad(const ValueLocation& location, uint32_t file, uint32_t line, uint8_t reg,
                      const SymbolRecord& field, InstrList& code);
// Stores `reg` (or `constant` when reg is 0) into the field, keeping the other
// bits of the unit. The register is shifted and masked in place.
void EmitBitFieldStore(const SymbolRecord& field, const ValueLocation& location, uint8_t reg,
                       uint32_t constant, InstrList& code, uint32_t file, uint32_t line);
// Brings a value in `reg` back to the range of a field of `width`
// (GetBitFieldWidth: negative for fields that are not int).
void EmitBitFieldExtend(int32_t width, uint8_t reg, uint32_t file, InstrList& code,
                        uint32_t line);
