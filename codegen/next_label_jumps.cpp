// Jumps that only lead to the label after them (a return that is a body's last
// statement, a loop's exit right behind its jump) are deleted.
#include "codegen/function_body_code.h"
#include "codegen/mnemonic_table.h"
#include "core/symbol_record.h"

namespace {

bool IsLabelReference(uint32_t kind) {
    return kind == OpLabelRef || kind == OpLabelRefShort || kind == OpLabelRefNear;
}

// A jump to a label: an instruction, not from an _asm line, not a call and not
// a loop instruction, whose first operand names a label.
bool IsLabelJump(const AsmInstruction& r) {
    uint32_t opcode = InstrOpcode(r);
    if ((r.code & AsmFromAsmLineBit) || opcode == AsmOpDeleted || opcode > MnemonicCount)
        return false;
    if (opcode == MnCALL || (opcode >= MnLOOP && opcode <= MnLOOPNZ)) return false;
    return IsLabelReference(r.operands[0].kind);
}

// The label number a label record places; false for any other record.
bool PlacedLabel(const AsmInstruction& r, uint32_t& number) {
    uint32_t opcode = InstrOpcode(r);
    if (opcode == AsmOpCompilerLabel) {
        number = r.operands[0].value;
        return true;
    }
    if (opcode == AsmOpUserLabel) {
        const SymbolRecord* label =
            reinterpret_cast<const SymbolRecord*>(static_cast<uintptr_t>(r.operands[0].value));
        if (!label) return false;
        number = LabelNumber(*label);
        return true;
    }
    return false;
}

// True when only labels lie between `jump` and the label it names.
bool LeadsToNextLabel(const AsmInstruction& jump) {
    if (jump.operands[0].value != 0) return false;
    uint32_t number = 0;
    for (const AsmInstruction* r = jump.next; r && PlacedLabel(*r, number); r = r->next)
        if (number == jump.operands[0].extra) return true;
    return false;
}

}  // namespace

void RemoveJumpsToNextLabel(InstrList& code) {
    for (AsmInstruction* r = code.head; r; r = r->next)
        if (IsLabelJump(*r) && LeadsToNextLabel(*r)) r->code = AsmOpDeleted;
}
