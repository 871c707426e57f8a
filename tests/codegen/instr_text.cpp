/*
 * Turns instruction records into text by switching on the opcode first: labels, deleted records,
 * data and block marks have fixed forms, and other records print a mnemonic followed by their
 * operands. Each operand goes by its kind to the register, number, jump-target or memory
 * formatter. ListText follows the next links from the list's head and formats one record at a
 * time, without changing the list.
 */
#include "instr_text.h"

#include <cstdint>

#include "codegen/mnemonic_table.h"
#include "core/symbol_record.h"

namespace asmtest {

namespace {

// Ordered by bit number in the register mask, so a reordering changes what RegisterName prints.
const char* const RegisterNames[8] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "ESP", "EBP"};

// Looks for the one bit set in the mask: 4 equals 1u << 2 and gives ECX. Zero or several bits
// match no entry and give "?". Byte and word registers print under the 32-bit name too.
std::string RegisterName(uint8_t mask) {
    for (int i = 0; i < 8; ++i)
        if (mask == (1u << i)) return RegisterNames[i];
    return "?";
}

const char* SizeName(uint32_t kind) {
    switch (kind) {
    case OpMem64: return "qword ";
    case OpMem32: return "dword ";
    case OpMem16: return "word ";
    case OpMem8: return "byte ";
    default: return "";
    }
}

std::string Signed(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }

std::string Displacement(uint32_t value) {
    int32_t d = static_cast<int32_t>(value);
    return d < 0 ? std::to_string(d) : "+" + std::to_string(d);
}

std::string MemoryText(const AsmOperand& op) {
    std::string inside;
    if (op.base) inside = RegisterName(op.base);
    if (op.index) {
        if (!inside.empty()) inside += "+";
        inside += RegisterName(op.index) + "*" + std::to_string(op.scale);
    }
    if (op.extra) inside += (inside.empty() ? "@" : "+@") + std::to_string(op.extra);
    // With no other part printed, the value stands alone as a signed number, so the brackets are
    // never empty and zero shows as [0]. After another part a zero is dropped, and 0xFFFFFFFC
    // after EBP gives [EBP-4].
    if (inside.empty())
        inside = Signed(op.value);
    else if (op.value)
        inside += Displacement(op.value);
    return SizeName(op.kind) + ("[" + inside + "]");
}

std::string TargetText(const AsmOperand& op) {
    if (op.extra == CodeTargetIsPosition) return "@" + std::to_string(op.value);
    return "symbol" + (op.value ? Displacement(op.value) : "");
}

std::string OperandText(const AsmOperand& op) {
    switch (op.kind) {
    case OpReg32: case OpReg16: case OpReg8: return RegisterName(op.base);
    case OpImm32: case OpImm16: case OpImm8: return Signed(op.value);
    case OpCodeTarget: case OpCodeTargetShort: case OpCodeTargetNear: return TargetText(op);
    case OpLabelRef: case OpLabelRefShort: case OpLabelRefNear:
        return "L" + std::to_string(op.extra) + (op.value ? Displacement(op.value) : "");
    default: return MemoryText(op);
    }
}

}  // namespace

std::string InstrText(const AsmInstruction& r) {
    uint32_t opcode = InstrOpcode(r);
    switch (opcode) {
    case AsmOpDeleted: return "-";
    case AsmOpCompilerLabel: return "L" + std::to_string(r.operands[0].value) + ":";
    case AsmOpUserLabel: {
        // The operand carries the record's address as a 32-bit number, so the symbol must still
        // exist when the text is made. A null address prints U0.
        const SymbolRecord* label =
            reinterpret_cast<const SymbolRecord*>(static_cast<uintptr_t>(r.operands[0].value));
        return "U" + std::to_string(label ? label->sectionWord.word : 0) + ":";
    }
    case AsmOpData: return "DATA " + std::to_string(r.data.count);
    case AsmOpBlockStart: return "BLOCK";
    case AsmOpBlockEnd: return "END BLOCK";
    default: break;
    }
    std::string text = MnemonicText(opcode) ? MnemonicText(opcode) : "?";
    // The count is tested before the kind, so three operands end the loop without reading a
    // fourth.
    for (int i = 0; i < 3 && r.operands[i].kind != OpNone; ++i)
        text += (i ? ", " : " ") + OperandText(r.operands[i]);
    return text;
}

std::vector<std::string> ListText(const InstrList& list, bool skipLabels) {
    std::vector<std::string> lines;
    for (const AsmInstruction* r = list.head; r; r = r->next) {
        uint32_t opcode = InstrOpcode(*r);
        bool label = opcode == AsmOpCompilerLabel || opcode == AsmOpUserLabel ||
                     opcode == AsmOpDeleted;
        if (!(skipLabels && label)) lines.push_back(InstrText(*r));
    }
    return lines;
}

}  // namespace asmtest
