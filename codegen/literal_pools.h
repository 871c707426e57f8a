// The floating-constant and string-literal pools of a compile. Code refers to
// their entries through a relocation area plus the entry's offset; each distinct
// constant and each distinct literal is stored once.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// Relocation areas of the two pools.
constexpr uint32_t StringLiteralArea = 5;
constexpr uint32_t FloatConstantArea = 6;

enum FloatConstantKind : uint32_t {
    FloatConstantFloat = 1,
    FloatConstantDouble = 2,
};

struct FloatConstantEntry {
    uint32_t offset;  // in the floating-constant area
    FloatConstantKind kind;
    uint8_t value[8];  // the float in the first 4 bytes, or the double
};

struct LiteralPoolState {
    // A deque keeps interned entries in place, so the references handed out stay valid.
    std::deque<FloatConstantEntry> FloatConstantList;
    uint32_t FloatConstantAreaSize = 0;
    // Literal bytes (no terminating NUL) to offset in the string-literal area.
    std::map<std::string, uint32_t> StringLiteralMap;
    uint32_t StringLiteralAreaSize = 0;
};

extern LiteralPoolState LiteralPools;

// The entry of an equal constant of `kind` (numeric equality: 0.0 and -0.0 share,
// a NaN never matches), appended when there is none. `floatValue` is used for
// floats, `doubleValue` for doubles.
const FloatConstantEntry& InternFloatConstant(FloatConstantKind kind, float floatValue,
                                              double doubleValue);
// Offset of the literal's bytes in the string-literal area, added when new.
uint32_t InternStringLiteral(const std::string& bytes);

// The areas as the target file holds them: constants packed in list order,
// literals in offset order each followed by a NUL.
std::vector<uint8_t> FloatConstantAreaBytes();
std::vector<uint8_t> StringLiteralAreaBytes();

// Empties both pools.
inline void ResetLiteralPools() { LiteralPools = {}; }
