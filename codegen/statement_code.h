// Statement code generation: one statement node into an instruction list.
#pragma once
#include <cstdint>

#include "core/expr_node.h"

struct InstrList;
struct ValueLocation;

// Generates `node` into `code` (emptied first). busy: the registers not to be
// chosen; x87Depth and usedRegisters report what the code needs; tempOffset:
// where the statement's temporaries start in the frame; context1 and context2:
// the locations placeholders stand for. False when registers ran out (the
// list then holds partial code).
bool GenerateStatement(const ExprNode& node, InstrList& code, uint32_t busy, uint32_t& x87Depth,
                       uint32_t& usedRegisters, uint32_t tempOffset,
                       const ValueLocation* context1, const ValueLocation* context2);
