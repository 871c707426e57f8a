// Data definitions of inline-assembler lines: db, dw and dd with numbers,
// characters, texts (db) and floating numbers (dd).
#pragma once
#include <cstdint>

#include "host/asm_parse_context.h"

// The record's mnemonic for data: the GBK text "`數據".
extern const char AsmDataMnemonic[];
constexpr uint32_t AsmDataCapacity = 32;

// The width in bytes of a data keyword (db 1, dw 2, dd 4), 0 for another token.
uint32_t AsmDataWidth(const AsmToken& token);

// data := keyword item { ',' item } — the keyword already read. Fills the
// record's count and bytes; returns 0, -1 after a reported error, -2 for more
// than 32 bytes, -3 for an item that is an address (a label, function or variable).
int32_t ParseAsmDataDefinition(AsmParseContext& ctx, uint32_t width);
