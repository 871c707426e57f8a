/*
 * Builds encoder input records operand by operand, runs one of two host encoder entry points on
 * them, and turns the resulting bytes back into text or words that tests can compare. The operand
 * helpers go through one function that starts from a value-initialised operand, and Record packs
 * them behind a mnemonic. Both encode functions share one wrapper, so their results can differ
 * only through the encoder called. The wrapper copies the bytes out of its local buffer, and the
 * Zydis-based readers then walk them instruction by instruction as 32-bit code.
 */
#include "encoder_test_support.h"

#include <Zydis/Zydis.h>

#include <cstring>

#include "host/instruction_encoder.h"

namespace enc {

namespace {
HostAsmOperand Operand(uint32_t kind, uint32_t value, uint8_t base, uint32_t extra) {
    HostAsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.base = base;
    op.extra = extra;
    return op;
}
}  // namespace

HostAsmOperand Reg32(uint8_t mask) { return Operand(1, 0, mask, 0); }
HostAsmOperand Reg16(uint8_t mask) { return Operand(2, 0, mask, 0); }
HostAsmOperand Reg8(uint8_t mask) { return Operand(3, 0, mask, 0); }
HostAsmOperand Mem(uint32_t kind, uint8_t base, int32_t displacement, uint32_t extra,
                   uint8_t index, uint8_t scale) {
    // A negative displacement travels as its two's complement: -4 becomes 0xFFFFFFFC in the value
    // field.
    HostAsmOperand op = Operand(kind, static_cast<uint32_t>(displacement), base, extra);
    op.index = index;
    op.scale = scale;
    return op;
}
HostAsmOperand Imm(uint32_t kind, uint32_t value, uint32_t extra) {
    return Operand(kind, value, 0, extra);
}
HostAsmOperand St(uint8_t i) { return Operand(14, 0, i, 0); }
HostAsmOperand Xmm(uint8_t i) { return Operand(15, 0, i, 0); }
HostAsmOperand Mmx(uint8_t i) { return Operand(16, 0, i, 0); }
HostAsmOperand Code(uint32_t kind, uint32_t position) { return Operand(kind, position, 0, 0); }
HostAsmOperand Raw(uint32_t kind, uint8_t base) { return Operand(kind, 0, base, 0); }

HostAsmRecord Record(const char* mnemonic, std::vector<HostAsmOperand> operands,
                     uint32_t prefixes) {
    HostAsmRecord record;
    // Zeroing first leaves unused operand slots empty and supplies the mnemonic's terminator:
    // strncpy below stops one byte short of the array, so an overlong name is cut but still ends
    // in NUL.
    std::memset(&record, 0, sizeof record);
    std::strncpy(record.mnemonic, mnemonic, sizeof record.mnemonic - 1);
    record.prefixes = prefixes;
    for (size_t i = 0; i < operands.size() && i < 3; ++i) record.operands[i] = operands[i];
    return record;
}

namespace {
Encoded EncodeWith(HostInstructionEncoderFn encoder, const HostAsmRecord& record,
                   uint32_t codePosition) {
    Encoded out;
    // A field that still holds this pattern after the call was not written by the encoder. Both
    // entry points start from the same presets, so comparing two results also shows an output that
    // only one of them sets.
    uint32_t garbage = 0xDEADBEEF;
    out.targetA = out.offsetA = out.targetB = out.offsetB = out.codeFieldOffset = garbage;
    out.codeFieldIsRelative = 0xCC;
    uint8_t buffer[32];
    std::memset(buffer, 0xCC, sizeof buffer);
    out.result = encoder(&record, codePosition, &out.targetA, &out.offsetA, &out.targetB,
                         &out.offsetB, &out.codeFieldOffset, &out.codeFieldIsRelative, buffer);
    // A positive result is the byte count. Zero or a negative result leaves bytes empty, so the
    // 0xCC filling doesn't pass for code.
    if (out.result > 0) out.bytes.assign(buffer, buffer + out.result);
    return out;
}
}  // namespace

Encoded Encode(const HostAsmRecord& record, uint32_t codePosition) {
    return EncodeWith(HostEncodeInstruction, record, codePosition);
}

Encoded EncodeUncached(const HostAsmRecord& record, uint32_t codePosition) {
    return EncodeWith(HostEncodeInstructionUncached, record, codePosition);
}

bool operator==(const Encoded& a, const Encoded& b) {
    return a.result == b.result && a.bytes == b.bytes && a.targetA == b.targetA &&
           a.offsetA == b.offsetA && a.targetB == b.targetB && a.offsetB == b.offsetB &&
           a.codeFieldOffset == b.codeFieldOffset && a.codeFieldIsRelative == b.codeFieldIsRelative;
}

std::string Disassemble(const std::vector<uint8_t>& bytes, uint32_t codePosition) {
    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    ZydisFormatter formatter;
    ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
    ZydisFormatterSetProperty(&formatter, ZYDIS_FORMATTER_PROP_FORCE_SIZE, ZYAN_TRUE);
    std::string text;
    size_t at = 0;
    while (at < bytes.size()) {
        ZydisDecodedInstruction instruction;
        ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
        if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, bytes.data() + at, bytes.size() - at,
                                                 &instruction, operands)))
            return text + "<undecodable>";
        char line[256];
        // The runtime address makes relative branches print their absolute target: EB 02 at
        // position 0x100 shows 0x104, the end of the two-byte jump plus 2.
        ZydisFormatterFormatInstruction(&formatter, &instruction, operands,
                                        instruction.operand_count_visible, line, sizeof line,
                                        codePosition + at, nullptr);
        if (!text.empty()) text += "; ";
        text += line;
        at += instruction.length;
    }
    return text;
}

bool HasAddressSizePrefix(const std::vector<uint8_t>& bytes) {
    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    // Stepping by whole instructions keeps a 0x67 inside an immediate or displacement from
    // counting as a prefix. Bytes that fail to decode end the search with false.
    for (size_t at = 0; at < bytes.size();) {
        ZydisDecodedInstruction instruction;
        if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes.data() + at,
                                                        bytes.size() - at, &instruction)))
            return false;
        if (instruction.attributes & ZYDIS_ATTRIB_HAS_ADDRESSSIZE) return true;
        at += instruction.length;
    }
    return false;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, uint32_t offset) {
    uint32_t value = 0;
    // Assembles the word little-endian, and bytes past the end count as zero: {0x34, 0x12} at
    // offset 0 gives 0x1234.
    for (uint32_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

}  // namespace enc
