#include "host/frame_setup.h"

#include <Zydis/Zydis.h>

namespace {

// The decoded instructions from a position on, one at a time.
struct CodeReader {
    ZydisDecoder decoder;
    const std::vector<uint8_t>& code;
    uint32_t limit;
    uint32_t at;
    ZydisDecodedInstruction instruction;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];

    // Decodes the instruction at `at`; false at the limit or on bytes that are none.
    bool Decode() {
        if (at >= limit) return false;
        return ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, code.data() + at, limit - at,
                                                   &instruction, operands));
    }
    bool Is(ZydisMnemonic mnemonic) { return Decode() && instruction.mnemonic == mnemonic; }
    bool Register(int k, ZydisRegister reg) {
        return operands[k].type == ZYDIS_OPERAND_TYPE_REGISTER && operands[k].reg.value == reg;
    }
    void Next() { at += instruction.length; }
};

// PUSH EBP / MOV EBP, ESP [/ SUB ESP, n [/ MOV EAX, n / INC [..] / SUB EAX, n / JNZ]].
bool SkipPushedFrame(CodeReader& r) {
    if (!r.Is(ZYDIS_MNEMONIC_PUSH) || !r.Register(0, ZYDIS_REGISTER_EBP)) return false;
    r.Next();
    if (!r.Is(ZYDIS_MNEMONIC_MOV) || !r.Register(0, ZYDIS_REGISTER_EBP) || !r.Register(1, ZYDIS_REGISTER_ESP))
        return false;
    r.Next();
    if (!r.Is(ZYDIS_MNEMONIC_SUB) || !r.Register(0, ZYDIS_REGISTER_ESP)) return true;
    r.Next();
    uint32_t probe = r.at;
    const ZydisMnemonic loop[] = {ZYDIS_MNEMONIC_MOV, ZYDIS_MNEMONIC_INC, ZYDIS_MNEMONIC_SUB,
                                  ZYDIS_MNEMONIC_JNZ};
    for (ZydisMnemonic mnemonic : loop) {
        if (!r.Is(mnemonic)) {
            r.at = probe;
            break;
        }
        r.Next();
    }
    return true;
}

}  // namespace

uint32_t PastFrameSetup(const std::vector<uint8_t>& code, uint32_t position, uint32_t limit) {
    if (limit > code.size()) limit = static_cast<uint32_t>(code.size());
    CodeReader r{{}, code, limit, position, {}, {}};
    if (ZYAN_FAILED(ZydisDecoderInit(&r.decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32)))
        return position;
    if (r.Is(ZYDIS_MNEMONIC_ENTER)) {
        r.Next();
    } else if (!SkipPushedFrame(r)) {
        return position;
    }
    // The saved registers: PUSH of a register other than EBP.
    while (r.Is(ZYDIS_MNEMONIC_PUSH) && r.operands[0].type == ZYDIS_OPERAND_TYPE_REGISTER &&
           !r.Register(0, ZYDIS_REGISTER_EBP))
        r.Next();
    // A `this` passed in EBX or ECX, stored in the frame.
    if (r.Is(ZYDIS_MNEMONIC_MOV) && r.operands[0].type == ZYDIS_OPERAND_TYPE_MEMORY &&
        r.operands[0].mem.base == ZYDIS_REGISTER_EBP && r.operands[0].mem.disp.value < 0 &&
        (r.Register(1, ZYDIS_REGISTER_EBX) || r.Register(1, ZYDIS_REGISTER_ECX)))
        r.Next();
    return r.at;
}
