// Instruction lists printed one record a line, for tests that check the exact
// sequences the code generators produce: "LEA EBX,[EBX+ESI*4+8]",
// "AND dword [EBP-8],0xFFFFFF8F", "SHR EAX,4", "JE L7", "JMP L1+3", "L7:",
// "U7:" (a user label, by its label number), "JMP @5" (a code position),
// "JMP symbol", "DATA 2", "BLOCK", "END BLOCK", "-" for a deleted record.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codegen/instr_list.h"
#include "codegen/mnemonic_table.h"
#include "core/symbol_record.h"

namespace codetext {

inline std::string RegisterName(uint8_t mask, uint32_t kind) {
    static const char* const r32[] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "ESP", "EBP"};
    static const char* const r8[] = {"AL", "BL", "CL", "DL", "?", "?", "?", "?"};
    for (int i = 0; i < 8; ++i)
        if (mask == (1u << i)) return kind == OpReg8 ? r8[i] : r32[i];
    return "?";
}

// "+d" or "-d" behind something, nothing for 0.
inline std::string Addend(uint32_t value) {
    int32_t d = static_cast<int32_t>(value);
    return d == 0 ? "" : d < 0 ? std::to_string(d) : "+" + std::to_string(d);
}

inline std::string Address(const AsmOperand& op) {
    std::string out = "[";
    if (op.base) out += RegisterName(op.base, OpReg32);
    if (op.index) {
        if (op.base) out += "+";
        out += RegisterName(op.index, OpReg32) + "*" + std::to_string(op.scale);
    }
    int32_t d = static_cast<int32_t>(op.value);
    if (op.extra) out += (op.base || op.index ? "+" : "") + std::string("T") + std::to_string(op.extra);
    if (d != 0 || (!op.base && !op.index && !op.extra))
        out += (d < 0 ? "" : (op.base || op.index || op.extra ? "+" : "")) + std::to_string(d);
    return out + "]";
}

inline std::string CodeTargetText(const AsmOperand& op) {
    if (op.extra == CodeTargetIsPosition) return "@" + std::to_string(op.value);
    return "symbol" + Addend(op.value);
}

inline std::string OperandText(const AsmOperand& op) {
    char hex[16];
    switch (op.kind) {
    case OpReg32: case OpReg16: case OpReg8: return RegisterName(op.base, op.kind);
    case OpMemNoSize: return Address(op);
    case OpMem64: return "qword " + Address(op);
    case OpMem32: return "dword " + Address(op);
    case OpMem16: return "word " + Address(op);
    case OpMem8: return "byte " + Address(op);
    case OpImm8: return std::to_string(op.value);
    case OpImm16: case OpImm32:
        std::snprintf(hex, sizeof hex, "0x%X", op.value);
        return op.extra ? std::string(hex) + "+T" + std::to_string(op.extra) : hex;
    case OpFpuReg: return "ST" + std::to_string(op.base);
    case OpCodeTarget: case OpCodeTargetShort: case OpCodeTargetNear: return CodeTargetText(op);
    case OpLabelRef: case OpLabelRefShort: case OpLabelRefNear:
        return "L" + std::to_string(op.extra) + Addend(op.value);
    default: return "?";
    }
}

// The records that only mark places or stand for no instruction.
inline std::string MarkerText(const AsmInstruction& r, uint32_t opcode) {
    switch (opcode) {
    case AsmOpDeleted: return "-";
    case AsmOpCompilerLabel: return "L" + std::to_string(r.operands[0].value) + ":";
    case AsmOpUserLabel: {
        const SymbolRecord* label =
            reinterpret_cast<const SymbolRecord*>(static_cast<uintptr_t>(r.operands[0].value));
        return "U" + std::to_string(label ? label->sectionWord.word : 0) + ":";
    }
    case AsmOpData: return "DATA " + std::to_string(r.data.count);
    case AsmOpBlockStart: return "BLOCK";
    case AsmOpBlockEnd: return "END BLOCK";
    default: return "";
    }
}

inline std::string InstructionText(const AsmInstruction& r) {
    uint32_t opcode = InstrOpcode(r);
    std::string marker = MarkerText(r, opcode);
    if (!marker.empty()) return marker;
    const char* name = MnemonicText(opcode);
    std::string out = name ? name : "op" + std::to_string(opcode);
    for (int i = 0; i < 3 && r.operands[i].kind != OpNone; ++i)
        out += (i ? "," : " ") + OperandText(r.operands[i]);
    return out;
}

// Every record of the list; with skipLabels, label and deleted records are left out.
inline std::vector<std::string> Lines(const InstrList& list, bool skipLabels = false) {
    std::vector<std::string> out;
    for (const AsmInstruction* r = list.head; r; r = r->next) {
        uint32_t opcode = InstrOpcode(*r);
        bool label = opcode == AsmOpCompilerLabel || opcode == AsmOpUserLabel || opcode == AsmOpDeleted;
        if (!(skipLabels && label)) out.push_back(InstructionText(*r));
    }
    return out;
}

}  // namespace codetext
