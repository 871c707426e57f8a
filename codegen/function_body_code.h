// Function body code: the statements of one function wrapped in the prologue
// that builds its frame (probing large frames page by page) and saves the
// registers it uses, and in the epilogue of its EpilogueKind; jumps that only
// lead to the next label; this-adjusting and virtual dispatch entries. GenerateFunctionBody and
// EmitThisAdjustingThunk are declared in codegen_services.h.
//
// Calling convention: arguments lie from [EBP+8] upward; `this` arrives in
// EBX and stays there (never saved); results come back in EAX or ST0; a
// _cdecl function saves ECX and EDX like ESI and EDI when it uses them, a
// _stdcall one may change them; EAX is never saved.
#pragma once
#include <cstdint>

#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "codegen/instr_list.h"
#include "core/type_desc.h"

struct SymbolRecord;

// The external entries that the unit's global construction and destruction
// entries jump to when they are done; set by the end-of-unit steps before
// those entries are generated, cleared by ResetCodegenTables.
extern SymbolRecord* ExternalConstructionEntry;
extern SymbolRecord* ExternalDestructionEntry;

// The code position of the entry that the address of a virtual member function
// stands for: it loads the table of the object in EBX and jumps through the
// function's slot, so that a call through a pointer to the member reaches the
// object's overrider. One per class and slot, assembled at the current code
// position when first asked for (between functions: a body's code is
// assembled after its generation); -1 when the assembler fails.
int32_t VirtualDispatchEntry(const SymbolRecord& function);
// Forgets the entries; called by ResetCodegenTables.
void ResetVirtualDispatchEntries();

// Everything the prologue and epilogue of one function depend on.
struct FunctionFrame {
    uint32_t frameSize = 0;       // bytes below EBP, temporaries included
    int32_t argumentBytes = -1;   // removed by the return; -1: the caller removes them
    uint8_t hasThis = 0;
    uint8_t keepValueOnStack = 0;
    const TypeDesc* returnType = nullptr;  // null: no value
    uint32_t epilogueKind = EpilogueReturn;
    uint32_t classSize = 0;       // returned by a destructor
    uint32_t startFile = 0, startLine = 0;  // the prologue's position
    uint32_t endFile = 0, endLine = 0;      // the epilogue's position
};

// Appends to `code` the prologue, the register saves, `body` (emptied; its
// code writes `usedRegisters`), the epilogue of the frame's kind, then drops
// the jumps that only lead to the next label. The global destruction entry
// with an empty frame is only its body and the jump to its external entry.
void WrapFunctionBody(const FunctionFrame& frame, uint32_t usedRegisters, InstrList& body,
                      InstrList& code);

// Deletes (code word 0) every jump, outside _asm lines, whose label follows
// it with only labels in between and which has no addend.
void RemoveJumpsToNextLabel(InstrList& code);

// Values kept on the stack while the exit destructions run. A function that
// keeps its value (CurrentFunctionKeepsValueOnStack) reaches its exit label
// with the value's bytes on top of the stack on every path:
// - GenerateFunctionBody reserves the slot (AppendKeptValuePlaceholder, zero
//   bytes) before the first statement, so every statement of the body runs
//   with it below and every label, also one in the destruction code that
//   returns share with the ends of blocks, is reached at the same depth;
// - a return statement pushes the value by its type (a double high word
//   first, a float or a one-byte value as a full word) before its clean-up
//   code, then moves it down into the slot and jumps to the exit label;
// - the epilogue reloads it with AppendKeptValueReload before the registers
//   are restored.
// A return statement that pushed its value in a function that does not keep
// it (clean-up code ran after the value) reloads it with the same helper.

// Bytes a kept value of the type takes: 8 for double, 0 for void, a class and
// no type, 4 for every other type.
uint32_t KeptValueBytes(const TypeDesc& type);
// Pushes zero bytes standing for a value of the type that no return pushed.
void AppendKeptValuePlaceholder(InstrList& code, const TypeDesc& type, uint32_t file,
                                uint32_t line);
// Takes a kept value back: a float into ST0 (FLD dword [ESP], POP EAX), a
// double into ST0 (FLD qword [ESP], ADD ESP, 8), any other value into EAX.
void AppendKeptValueReload(InstrList& code, const TypeDesc& type, uint32_t file, uint32_t line);
