// The fixed words of the precompiled-header file: magic, version, record and
// node tags, and the limits the reader holds a file to.
#pragma once
#include <cstddef>
#include <cstdint>

// "预编译头" in GBK, without terminator, at offset 0.
constexpr uint8_t PchMagic[8] = {0xD4, 0xA4, 0xB1, 0xE0, 0xD2, 0xEB, 0xCD, 0xB7};
constexpr uint32_t PchVersion = 1;
// The word after the version: the debug-information switch the file was made
// with (0 or 1). Code and frames in the file depend on it.
constexpr size_t PchDebugSwitchOffset = 12;

// Number of u32 counters and of fixed record references after the record tree.
constexpr size_t PchCounterCount = 10;
constexpr size_t PchFixedReferenceCount = 5;

// A record's tag is its kind plus 1; every kind beyond is a failed instance.
constexpr uint32_t PchFailedInstanceTag = 14;

// Tag of an expression node (and of every node kind the statement table lacks).
constexpr uint32_t PchExpressionTag = 9;

// Relocation targets up to this value are areas, above it a record plus it.
constexpr uint32_t PchLastAreaTarget = 10;

// Nesting of types inside nodes inside types that a file may hold; node
// children and record children are walked without recursion and are not bound.
constexpr uint32_t PchMaxTypeNesting = 200;

// Smallest encoded sizes, used to refuse a count that the rest of the file
// cannot hold before anything is allocated for it.
constexpr size_t PchMinNodeBytes = 16;
constexpr size_t PchMinTypeBytes = 4;
constexpr size_t PchMinTokenBytes = 17;
constexpr size_t PchMinParamBytes = 4 + PchMinTypeBytes + PchMinNodeBytes;

// The operator code of a C-style cast, whose node also keeps the low byte of
// its count word (the object-conversion mark).
constexpr uint32_t PchCStyleCastOperator = 36;
