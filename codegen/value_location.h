// Where an expression's value is after its code, how a caller wants the value,
// and the condition codes of flag results.
#pragma once
#include <cstdint>
#include <deque>

#include "core/expr_node.h"

enum LocationKind : uint32_t {
    LocNone = 0,        // no value (a void call)
    LocAddress = 1,     // base + index*scale + displacement + target, held in no register
    LocMemory = 2,      // the memory at such an address
    LocRegister = 3,    // base names the register
    LocFloatStack = 4,  // ST0
    LocFlags = 5,       // value.u32 is the ConditionCode
};

enum EvalMode : uint32_t {
    EvalDiscard = 0,      // the value is not used
    EvalValue = 1,        // the value is needed in the result location
    EvalJumpIfTrue = 2,   // jump to the label when nonzero
    EvalJumpIfFalse = 3,  // jump to the label when zero
};

enum ConditionCode : uint32_t {
    CondAbove = 0,
    CondBelow = 1,
    CondAboveEqual = 2,
    CondBelowEqual = 3,
    CondGreater = 4,
    CondLess = 5,
    CondGreaterEqual = 6,
    CondLessEqual = 7,
    CondEqual = 8,
    CondNotEqual = 9,
};
constexpr uint32_t ConditionCodeCount = 10;

struct ValueLocation {
    LocationKind kind = LocNone;
    // LocAddress: constant in its type's representation or a signed displacement;
    // LocMemory: the displacement; LocFlags: the ConditionCode
    NodeValue value{0};
    uint8_t base = 0;   // RegisterMask bit
    uint8_t index = 0;  // RegisterMask bit
    uint8_t scale = 1;  // 1, 2, 4 or 8
    uint32_t target = 0;  // 0 none, 1..10 a relocation area, else SymbolRecord + 10
};

// The RegisterMask bits a location occupies (base and index, or the register).
uint32_t LocationRegisters(const ValueLocation& where);

// One spilled location: where it lives, its owner's result-register word, and
// its kind before the spill (the spill sets the kind to none).
struct SpillEntry {
    ValueLocation* location;
    uint32_t* resultRegisters;
    LocationKind kind;
};
// Filled at the back by SpillOperand, emptied from the back by RestoreSpilledRegisters.
using SpillQueue = std::deque<SpillEntry>;
