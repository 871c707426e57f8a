// Operators run over tables of operand values in each integer type: the
// operands as locals, members, registers and constants, and the whole
// expression folded by the parser; every form must give the value the
// dialect defines (arithmetic in the operands' own type).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "expression_harness.h"

namespace optable {

struct IntegerType {
    const char* name;
    uint32_t bits;
    bool isUnsigned;
    // The value cut to the type and read back.
    int64_t Narrow(int64_t v) const {
        uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
        uint64_t u = uint64_t(v) & mask;
        if (!isUnsigned && (u >> (bits - 1)) & 1) return int64_t(u | ~mask);
        return int64_t(u);
    }
};

const IntegerType IntegerTypes[] = {
    {"char", 8, false},  {"unsigned char", 8, true}, {"short", 16, false},
    {"unsigned short", 16, true}, {"int", 32, false}, {"unsigned", 32, true},
};

// The edge values, cut to each type by the table users.
const int64_t EdgeValues[] = {0, 1, -1, 0x80, 0xFF, 0x8000, 0x7FFFFFFF, int64_t(0x80000000)};

// A literal of the type, as the source writes it.
inline std::string Literal(const IntegerType& t, int64_t v) {
    char text[64];
    std::snprintf(text, sizeof text, "((%s)0x%X)", t.name, unsigned(uint32_t(v)));
    return text;
}

// A parameterised fixture: one integer type per instance, its operands declared.
class IntegerTable : public codegentest::CodegenTest,
                     public ::testing::WithParamInterface<IntegerType> {
protected:
    void SetUp() override {
        codegentest::CodegenTest::SetUp();
        DeclareOperands(GetParam());
    }
    // Locals x, y, a zero z and a two-member struct m of the type.
    void DeclareOperands(const IntegerType& t) {
        std::string n = t.name;
        Declare("struct M_" + std::to_string(t.bits) + (t.isUnsigned ? "u" : "s") + " { " + n +
                " a; " + n + " b; };");
        x_ = &Local(n + " x", int32_t(0));
        y_ = &Local(n + " y", int32_t(0));
        z_ = &Local(n + " z", int32_t(0));
        m_ = &Local("M_" + std::to_string(t.bits) + (t.isUnsigned ? "u" : "s") + " m",
                    std::array<int32_t, 2>{0, 0});
    }
    // x, y and the members m.a, m.b for the runs that follow.
    void SetOperands(int64_t x, int64_t y) {
        SetValue(*x_, int32_t(x));
        SetValue(*y_, int32_t(y));
        std::array<uint8_t, 8> members{};
        // The types here are at most 32 bits: two members fill the eight bytes.
        const uint32_t size = std::min<uint32_t>(GetParam().bits / 8, members.size() / 2);
        for (uint32_t k = 0; k < size; ++k) {
            members[k] = uint8_t(uint64_t(x) >> (8 * k));
            members[size + k] = uint8_t(uint64_t(y) >> (8 * k));
        }
        SetValue(*m_, members);
    }
    // Sets the operands and runs `x op y` in every form against `expected`.
    void CheckBinary(const std::string& op, int64_t x, int64_t y, int64_t expected) {
        const IntegerType& t = GetParam();
        SetOperands(x, y);
        const std::string lx = Literal(t, x), ly = Literal(t, y);
        const std::string forms[] = {"x " + op + " y",          "m.a " + op + " m.b",
                                     "(x|z) " + op + " (y|z)",  "x " + op + " " + ly,
                                     lx + " " + op + " y",      "(x|z) " + op + " " + ly,
                                     lx + " " + op + " " + ly};
        // Locals and the folded form always; one of the others in turn.
        const std::string* chosen[] = {&forms[0], &forms[1 + rotation_ % 5], &forms[6]};
        for (const std::string* form : chosen) {
            codegentest::RunOutcome r = Run(*form);
            ASSERT_TRUE(r.ran) << t.name << ": " << *form << " x=" << x << " y=" << y;
            EXPECT_EQ(r.Int(), int32_t(t.Narrow(expected)))
                << t.name << ": " << *form << " x=" << x << " y=" << y;
        }
        // The constants' form was folded by the parser: a constant, no code.
        if (rotation_++ % 8 == 0) {
            EXPECT_EQ(Run(forms[6]).where.kind, LocAddress) << forms[6];
        }
    }

    // Every pair of edge values, cut to the type.
    template <class Check>
    void ForEachPair(Check check) {
        const IntegerType& t = GetParam();
        for (int64_t x : EdgeValues)
            for (int64_t y : EdgeValues) check(t.Narrow(x), t.Narrow(y));
    }

    uint32_t rotation_ = 0;
    SymbolRecord *x_ = nullptr, *y_ = nullptr, *z_ = nullptr, *m_ = nullptr;
};

inline std::string TypeName(const ::testing::TestParamInfo<IntegerType>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

}  // namespace optable
