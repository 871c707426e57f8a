// The words of the debug records, as the target file's writer puts them and
// the debugger's loader reads them back from the debugged process.
#pragma once
#include <cstdint>

// The kind word that starts each record.
enum DebugRecordKind : uint32_t {
    DebugGlobalSpace = 1,
    DebugNamespace = 2,
    DebugClass = 3,
    DebugVariable = 4,
    DebugFunction = 5,
    DebugEnum = 6,
    DebugBlock = 7,
};

// Type words of a variable's modifiers; a fundamental base is its negated
// host type code.
constexpr uint32_t TypeWordPointer = 0xFFFFFFF4u;    // -12
constexpr uint32_t TypeWordReference = 0xFFFFFFF3u;  // -13
constexpr uint32_t TypeWordArray = 0xFFFFFFF2u;      // -14, then the count
constexpr uint32_t TypeWordBitField = 0xFFFFFFF1u;   // -15, then the width

// Storage words of variables and functions.
constexpr uint32_t StorageStatic = 1;
constexpr uint32_t StorageOther = 2;
