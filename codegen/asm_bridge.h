// The inline-assembler bridge: one _asm line handed to the host's assembler
// parser, whose record comes back as one instruction record. The callbacks
// the parser calls while it works are in asm_callbacks.h; they read the line's
// scope and position from the function's code-generation state.
#pragma once
#include <cstdint>

#include "codegen/codegen_state.h"
#include "codegen/instr_list.h"
#include "core/expr_node.h"

struct SymbolRecord;

// What TranslateAsmLine answers.
enum AsmLineResult : int32_t {
    AsmLineTranslated = 0,  // `out` holds the instruction (opcode 0: the line holds none)
    AsmLineStopped = -1,    // an error was reported and the host said stop
    AsmLineDropped = -2,    // an error reported with go on, or a silent host failure
};

// Translates the text of one _asm line, whose names are looked up from
// `scope`, into `out` (every field the host's record does not give is zero).
// Errors are reported at (file, line) without a column.
int32_t TranslateAsmLine(SymbolRecord* scope, const char* text, uint32_t line, AsmInstruction* out,
                         uint32_t file);

// The code of a StmtInlineAsm statement: its line translated and, when it gives an
// instruction, appended to `code` marked as an _asm record at the node's
// position. An _asm line uses no registers the prologue must save, so
// `usedRegisters` is left as it is. Always true: a refused line is reported
// and dropped, and code generation goes on.
bool GenerateAsmStatement(const ExprNode& node, InstrList& code, uint32_t& usedRegisters);
