#include "host/instruction_encoder.h"

#include "host/encoder_record_forms.h"
#include "host/encoding_cache.h"

#include <Zydis/Zydis.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace host_encoder;

// A value that needs a full 32-bit field; the real value is written over it.
constexpr int64_t FullFieldPlaceholder = 0x12345678;
constexpr uint8_t FwaitByte = 0x9B;
constexpr size_t MaxCodeBytes = 32;

// Registers by RegisterMask bit number (EAX, EBX, ECX, EDX, ESI, EDI, ESP, EBP).
const ZydisRegister Registers32[8] = {ZYDIS_REGISTER_EAX, ZYDIS_REGISTER_EBX, ZYDIS_REGISTER_ECX,
                                      ZYDIS_REGISTER_EDX, ZYDIS_REGISTER_ESI, ZYDIS_REGISTER_EDI,
                                      ZYDIS_REGISTER_ESP, ZYDIS_REGISTER_EBP};
const ZydisRegister Registers16[8] = {ZYDIS_REGISTER_AX, ZYDIS_REGISTER_BX, ZYDIS_REGISTER_CX,
                                      ZYDIS_REGISTER_DX, ZYDIS_REGISTER_SI, ZYDIS_REGISTER_DI,
                                      ZYDIS_REGISTER_SP, ZYDIS_REGISTER_BP};
const ZydisRegister Registers8[4] = {ZYDIS_REGISTER_AL, ZYDIS_REGISTER_BL, ZYDIS_REGISTER_CL,
                                     ZYDIS_REGISTER_DL};
const ZydisRegister Registers8High[4] = {ZYDIS_REGISTER_AH, ZYDIS_REGISTER_BH, ZYDIS_REGISTER_CH,
                                         ZYDIS_REGISTER_DH};
const ZydisRegister SegmentRegisters[6] = {ZYDIS_REGISTER_ES, ZYDIS_REGISTER_CS,
                                           ZYDIS_REGISTER_SS, ZYDIS_REGISTER_DS,
                                           ZYDIS_REGISTER_FS, ZYDIS_REGISTER_GS};

// Upper-case Zydis mnemonic names.
const std::map<std::string, ZydisMnemonic>& ZydisMnemonicsByName() {
    static std::map<std::string, ZydisMnemonic> names;
    if (names.empty()) {
        for (int m = ZYDIS_MNEMONIC_INVALID + 1; m <= ZYDIS_MNEMONIC_MAX_VALUE; ++m) {
            const char* text = ZydisMnemonicGetString(static_cast<ZydisMnemonic>(m));
            if (!text) continue;
            std::string upper;
            for (const char* p = text; *p; ++p)
                upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            names.emplace(upper, static_cast<ZydisMnemonic>(m));
        }
    }
    return names;
}

// Register number of a one-bit RegisterMask, or -1.
int MaskBitNumber(uint8_t mask) {
    for (int i = 0; i < 8; ++i)
        if (mask == (1u << i)) return i;
    return -1;
}

// Where a value the encoder did not see goes after encoding.
struct DeferredField {
    enum { None, Displacement, Immediate } where = None;
    int immediateNumber = 0;   // which immediate of the instruction
    uint32_t value = 0;        // the real value of the field
    uint32_t relocation = 0;   // the operand's extra word, 0 when not relocated
    bool codeTarget = false;   // an absolute code position (the code-target field)
    int operand = -1;          // the record operand the value comes from
};

// Everything the request needs beyond the Zydis operands.
struct EncodingPlan {
    ZydisEncoderRequest request;
    DeferredField fields[3];
    int fieldCount = 0;
    bool branchTarget = false;       // a relative code target is encoded
    uint32_t branchWidth = 0;        // 8 or 32
    bool noSizeMemory = false;       // an operand of kind 4 whose size is left open
    int noSizeOperand = -1;
    bool anySizeMemory = false;      // LEA, CLFLUSH, ...: only the address counts
    // Immediates are tried sign-extended first, then zero-extended, so that a
    // value fitting the destination's width either way is accepted.
    // Relocated 8- and 16-bit immediates are not retried.
    struct PlainImmediate {
        int operand;      // position in the request
        int number;       // which immediate of the instruction
        uint32_t kind;
        uint32_t value;
        int origin;       // the record operand it comes from, -1 for one made up
        bool retried;
    } immediates[3] = {};
    int immediateCount = 0;
    FieldSource immediateForm = FieldSource::ImmediateSigned;  // the attempt that encoded
    int displacementOperand = -1;  // the record operand of a displacement written as is
    int branchOperand = -1;        // the record operand of a relative code target
    bool allowAddressPrefix = false; // JCXZ is an address-size form by definition
};

bool ConvertRegister(const HostAsmOperand& op, ZydisEncoderOperand& out) {
    int n = MaskBitNumber(op.base);
    ZydisRegister reg = ZYDIS_REGISTER_NONE;
    switch (op.kind) {
    case KindReg32:
        if (n >= 0) reg = Registers32[n];
        break;
    case KindReg16:
        if (n >= 0) reg = Registers16[n];
        break;
    case KindReg8:
        if (n >= 0 && n < 4) reg = Registers8[n];
        break;
    case KindReg8High:
        if (n >= 0 && n < 4) reg = Registers8High[n];
        break;
    case KindFpuReg:
        if (op.base < 8) reg = static_cast<ZydisRegister>(ZYDIS_REGISTER_ST0 + op.base);
        break;
    case KindXmmReg:
        if (op.base < 8) reg = static_cast<ZydisRegister>(ZYDIS_REGISTER_XMM0 + op.base);
        break;
    case KindMmxReg:
        if (op.base < 8) reg = static_cast<ZydisRegister>(ZYDIS_REGISTER_MM0 + op.base);
        break;
    case KindSegReg:
        if (op.base < 6) reg = SegmentRegisters[op.base];
        break;
    default:
        break;
    }
    if (reg == ZYDIS_REGISTER_NONE) return false;
    out.type = ZYDIS_OPERAND_TYPE_REGISTER;
    out.reg.value = reg;
    return true;
}

bool ConvertMemory(const HostAsmOperand& op, ZydisEncoderOperand& out, DeferredField& field) {
    out.type = ZYDIS_OPERAND_TYPE_MEMORY;
    out.mem.size = MemorySize(op.kind);
    if (op.base) {
        int n = MaskBitNumber(op.base);
        if (n < 0) return false;
        out.mem.base = Registers32[n];
    }
    if (op.index) {
        int n = MaskBitNumber(op.index);
        if (n < 0) return false;
        out.mem.index = Registers32[n];
        uint8_t scale = op.scale ? op.scale : 1;
        if (scale != 1 && scale != 2 && scale != 4 && scale != 8) return false;
        out.mem.scale = scale;
    }
    out.mem.displacement = static_cast<int32_t>(op.value);
    if (op.extra || (!op.base && !op.index)) {
        // A relocated displacement, and any absolute address, is a full 32-bit field.
        out.mem.displacement = FullFieldPlaceholder;
        field.where = DeferredField::Displacement;
        field.value = op.value;
        field.relocation = op.extra;
    }
    return true;
}

void ConvertImmediate(const HostAsmOperand& op, ZydisEncoderOperand& out, DeferredField& field,
                      int immediateNumber) {
    out.type = ZYDIS_OPERAND_TYPE_IMMEDIATE;
    out.imm.s = SignExtendedImmediate(op.kind, op.value);
    if (op.kind == KindImm32 && op.extra) {
        out.imm.s = FullFieldPlaceholder;
        field.where = DeferredField::Immediate;
        field.immediateNumber = immediateNumber;
        field.value = op.value;
        field.relocation = op.extra;
    }
}

ZydisInstructionAttributes PrefixAttributes(uint32_t word, const std::string& name) {
    ZydisInstructionAttributes attributes = 0;
    bool compares = name.compare(0, 4, "CMPS") == 0 || name.compare(0, 4, "SCAS") == 0;
    switch (word & 3) {
    case 1: attributes |= ZYDIS_ATTRIB_HAS_LOCK; break;
    case 2: attributes |= compares ? ZYDIS_ATTRIB_HAS_REPE : ZYDIS_ATTRIB_HAS_REP; break;
    case 3: attributes |= ZYDIS_ATTRIB_HAS_REPNE; break;
    default: break;
    }
    if (word & 4) attributes |= ZYDIS_ATTRIB_HAS_SEGMENT_FS;
    if (word & 8) attributes |= ZYDIS_ATTRIB_HAS_SEGMENT_GS;
    return attributes;
}

// Builds the Zydis request of a normalised record.
bool BuildPlan(const std::string& name, const HostAsmRecord& record, const int* origin,
               EncodingPlan& plan) {
    const auto& mnemonics = ZydisMnemonicsByName();
    std::string zydisName = name;
    bool farReturn = name == "RETF";
    if (farReturn) zydisName = "RET";
    auto found = mnemonics.find(zydisName);
    if (found == mnemonics.end()) return false;

    ZydisEncoderRequest& req = plan.request;
    std::memset(&req, 0, sizeof req);
    req.machine_mode = ZYDIS_MACHINE_MODE_LEGACY_32;
    req.mnemonic = found->second;
    req.prefixes = PrefixAttributes(record.prefixes, name);
    plan.allowAddressPrefix = name == "JCXZ";
    // Absolute addresses always get 32-bit addressing.
    req.address_size_hint = plan.allowAddressPrefix ? ZYDIS_ADDRESS_SIZE_HINT_NONE
                                                    : ZYDIS_ADDRESS_SIZE_HINT_32;
    if (farReturn) req.branch_type = ZYDIS_BRANCH_TYPE_FAR;

    bool branch = IsBranchName(name);
    int immediates = 0;
    for (int i = 0; i < 3; ++i) {
        const HostAsmOperand& op = record.operands[i];
        if (op.kind == KindNone) continue;
        ZydisEncoderOperand& out = req.operands[req.operand_count];
        DeferredField& field = plan.fields[plan.fieldCount];
        field.operand = origin[i];
        switch (op.kind) {
        case KindReg32: case KindReg16: case KindReg8: case KindReg8High: case KindFpuReg:
        case KindXmmReg: case KindMmxReg: case KindSegReg:
            if (!ConvertRegister(op, out)) return false;
            break;
        case KindMemNoSize: case KindMem80: case KindMem64: case KindMem32:
        case KindMem16: case KindMem8: case KindMem128:
            if (!ConvertMemory(op, out, field)) return false;
            if (field.where == DeferredField::None) plan.displacementOperand = origin[i];
            // Where only the address counts, a written size is no constraint.
            if (op.kind == KindMemNoSize || IsAddressOnlyName(name)) {
                if (plan.noSizeMemory) return false;
                plan.noSizeMemory = true;
                plan.noSizeOperand = req.operand_count;
                plan.anySizeMemory = IsAddressOnlyName(name);
                // An indirect jump or call is near unless a far pointer is asked for.
                if (branch) req.branch_type = ZYDIS_BRANCH_TYPE_NEAR;
            }
            break;
        case KindImm32: case KindImm16: case KindImm8:
            ConvertImmediate(op, out, field, immediates++);
            if (field.where == DeferredField::None)
                plan.immediates[plan.immediateCount++] = {
                    req.operand_count, immediates - 1, op.kind, op.value, origin[i], !op.extra};
            break;
        case KindCodeShort: case KindCodeNear:
            out.type = ZYDIS_OPERAND_TYPE_IMMEDIATE;
            if (branch) {
                if (plan.branchTarget) return false;
                out.imm.u = op.value;
                plan.branchTarget = true;
                plan.branchOperand = origin[i];
                plan.branchWidth = op.kind == KindCodeShort ? 8 : 32;
                req.branch_type =
                    op.kind == KindCodeShort ? ZYDIS_BRANCH_TYPE_SHORT : ZYDIS_BRANCH_TYPE_NEAR;
                req.branch_width =
                    op.kind == KindCodeShort ? ZYDIS_BRANCH_WIDTH_8 : ZYDIS_BRANCH_WIDTH_32;
                ++immediates;
            } else {
                // A code position as an operand value: an absolute 32-bit field.
                out.imm.s = FullFieldPlaceholder;
                field.where = DeferredField::Immediate;
                field.immediateNumber = immediates++;
                field.value = op.value;
                field.codeTarget = true;
            }
            break;
        default:
            return false;
        }
        ++req.operand_count;
        if (plan.fields[plan.fieldCount].where != DeferredField::None) ++plan.fieldCount;
    }
    return true;
}

// Sizes tried for a memory operand written without one.
const uint16_t OpenMemorySizes[] = {4, 1, 2, 8, 6, 10, 16, 14, 28, 64, 94, 108, 512};

bool RunEncoder(const ZydisEncoderRequest& prepared, bool branchTarget, uint32_t codePosition,
                uint8_t* out, ZyanUSize& length) {
    ZydisEncoderRequest request = prepared;
    length = MaxCodeBytes;
    if (branchTarget)
        return ZYAN_SUCCESS(
            ZydisEncoderEncodeInstructionAbsolute(&request, out, &length, codePosition));
    return ZYAN_SUCCESS(ZydisEncoderEncodeInstruction(&request, out, &length));
}

// The decoder of 32-bit code that reads encoded bytes back.
const ZydisDecoder& Decoder32() {
    static const ZydisDecoder decoder = [] {
        ZydisDecoder d;
        ZydisDecoderInit(&d, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
        return d;
    }();
    return decoder;
}

// True when a 32-bit immediate fits a destination of `bits`, signed or unsigned.
bool FitsWidth(uint32_t value, uint32_t bits) {
    if (bits >= 32) return true;
    int32_t half = 1 << (bits - 1);
    int32_t signedValue = static_cast<int32_t>(value);
    return (signedValue >= -half && signedValue < half) || value < (1u << bits);
}

// Every 32-bit immediate of the plan fits its destination in the encoded bytes.
bool ImmediatesFitTheirWidths(const EncodingPlan& plan, const uint8_t* bytes, ZyanUSize length) {
    const ZydisDecoder& decoder = Decoder32();
    ZydisDecodedInstruction decoded;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, bytes, length, &decoded, operands)))
        return false;
    // The destination's width decides (ADD AX, 0xFFFF is ADD AX, -1 with an
    // 8-bit field); an immediate without a destination (INT, ENTER) fits its field.
    uint32_t destination = 0;
    if (decoded.operand_count_visible > 0 && operands[0].type != ZYDIS_OPERAND_TYPE_IMMEDIATE)
        destination = operands[0].size;
    int number = 0;
    for (int i = 0; i < decoded.operand_count_visible; ++i) {
        if (operands[i].type != ZYDIS_OPERAND_TYPE_IMMEDIATE) continue;
        uint32_t width = destination ? destination : operands[i].size;
        for (int k = 0; k < plan.immediateCount; ++k) {
            const auto& imm = plan.immediates[k];
            if (imm.number == number && (imm.kind == KindImm32 || imm.kind == KindImm16) &&
                !FitsWidth(ZeroExtendedImmediate(imm.kind, imm.value), width))
                return false;
        }
        ++number;
    }
    return true;
}

// Tries the immediates sign-extended, then zero-extended, then narrowed (the
// encoder wants 0xFF for AL as -1, and -1 for PSHUFD's unsigned byte as 0xFF),
// checked against the destination's width.
// Records in the plan which attempt encoded.
bool EncodeWithImmediates(EncodingPlan& plan, const ZydisEncoderRequest& request,
                          uint32_t codePosition, uint8_t* out, ZyanUSize& length) {
    plan.immediateForm = FieldSource::ImmediateSigned;
    if (RunEncoder(request, plan.branchTarget, codePosition, out, length)) return true;
    ZydisEncoderRequest retry = request;
    bool retried = false;
    for (int i = 0; i < plan.immediateCount; ++i) {
        const auto& imm = plan.immediates[i];
        if (!imm.retried) continue;
        retry.operands[imm.operand].imm.u = ZeroExtendedImmediate(imm.kind, imm.value);
        retried = true;
    }
    plan.immediateForm = FieldSource::ImmediateUnsigned;
    if (retried && RunEncoder(retry, plan.branchTarget, codePosition, out, length)) return true;
    bool narrowed = false;
    retry = request;
    for (int i = 0; i < plan.immediateCount; ++i) {
        const auto& imm = plan.immediates[i];
        int64_t value;
        if (!imm.retried || !NarrowedImmediate(imm.kind, imm.value, value)) continue;
        retry.operands[imm.operand].imm.s = value;
        narrowed = true;
    }
    plan.immediateForm = FieldSource::ImmediateNarrowed;
    return narrowed && RunEncoder(retry, plan.branchTarget, codePosition, out, length) &&
           ImmediatesFitTheirWidths(plan, out, length);
}

bool HasOperandSizePrefix(const uint8_t* bytes, ZyanUSize length) {
    const ZydisDecoder& decoder = Decoder32();
    ZydisDecodedInstruction decoded;
    return ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes, length, &decoded)) &&
           (decoded.attributes & ZYDIS_ATTRIB_HAS_OPERANDSIZE);
}

// A memory operand without a size takes the one size the form allows. The
// 16-bit variant of a form (an operand-size prefix) gives way to the 32-bit one,
// as 32-bit code means (FNSTENV's 28 bytes, not 14); any other choice is refused.
bool EncodeOpenMemory(EncodingPlan& plan, uint32_t codePosition, uint8_t* out,
                      ZyanUSize& length) {
    ZydisEncoderOperand& memory = plan.request.operands[plan.noSizeOperand];
    uint16_t chosen = 0;
    int choices = 0;
    bool chosenHasPrefix = false;
    for (uint16_t size : OpenMemorySizes) {
        memory.mem.size = size;
        if (!EncodeWithImmediates(plan, plan.request, codePosition, out, length)) continue;
        bool prefixed = HasOperandSizePrefix(out, length);
        if (choices && prefixed && !chosenHasPrefix) continue;
        if (choices && !prefixed && chosenHasPrefix) choices = 0;
        chosen = size;
        chosenHasPrefix = prefixed;
        ++choices;
    }
    if (choices != 1) return false;
    memory.mem.size = chosen;
    return EncodeWithImmediates(plan, plan.request, codePosition, out, length);
}

// An address-only operand (LEA's, CLFLUSH's) has no size of its own: the first
// size the encoder takes will do, whatever size it was written with.
bool EncodeAddressOnly(EncodingPlan& plan, uint32_t codePosition, uint8_t* out,
                       ZyanUSize& length) {
    ZydisEncoderOperand& memory = plan.request.operands[plan.noSizeOperand];
    for (uint16_t size : OpenMemorySizes) {
        memory.mem.size = size;
        if (EncodeWithImmediates(plan, plan.request, codePosition, out, length)) return true;
    }
    return false;
}

bool EncodePlan(EncodingPlan& plan, uint32_t codePosition, uint8_t* out, ZyanUSize& length) {
    if (!plan.noSizeMemory)
        return EncodeWithImmediates(plan, plan.request, codePosition, out, length);
    if (plan.anySizeMemory) return EncodeAddressOnly(plan, codePosition, out, length);
    return EncodeOpenMemory(plan, codePosition, out, length);
}

void StoreWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// What the library is told about one encoded instruction, and where in the
// bytes the record's values went (for remembering the encoding by its shape).
struct EncoderAnswer {
    uint32_t targets[2] = {0, 0};
    uint32_t offsets[2] = {0, 0};
    uint32_t codeFieldOffset = 0;
    bool codeFieldIsRelative = true;
    int8_t targetOperand[2] = {-1, -1};
    FieldWrite writes[4] = {};
    uint8_t writeCount = 0;
    bool describable = true;  // every value-bearing field is among the writes
};

void AddWrite(EncoderAnswer& answer, uint32_t offset, uint32_t bits, int operand,
              FieldSource source) {
    if (bits == 0 || operand < 0) return;
    if (answer.writeCount == std::size(answer.writes)) {
        answer.describable = false;
        return;
    }
    answer.writes[answer.writeCount++] = {static_cast<uint8_t>(offset), static_cast<uint8_t>(bits / 8),
                                          static_cast<uint8_t>(operand), source};
}

// Notes where the displacement and immediates the encoder saw lie.
void DescribePlainFields(const EncodingPlan& plan, const ZydisDecodedInstruction& decoded,
                         EncoderAnswer& answer) {
    AddWrite(answer, decoded.raw.disp.offset, decoded.raw.disp.size, plan.displacementOperand,
             FieldSource::Displacement);
    for (int k = 0; k < plan.immediateCount; ++k) {
        const auto& imm = plan.immediates[k];
        const auto& raw = decoded.raw.imm[imm.number];
        AddWrite(answer, raw.offset, raw.size, imm.origin,
                 imm.retried ? plan.immediateForm : FieldSource::ImmediateSigned);
    }
}

// Reads the field offsets back from the encoded bytes, writes the deferred values.
bool FinishEncoding(const EncodingPlan& plan, uint8_t* bytes, ZyanUSize length,
                    EncoderAnswer& answer) {
    const ZydisDecoder& decoder = Decoder32();
    ZydisDecodedInstruction decoded;
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes, length, &decoded)))
        return false;
    if (decoded.length != length) return false;
    if ((decoded.attributes & ZYDIS_ATTRIB_HAS_ADDRESSSIZE) && !plan.allowAddressPrefix)
        return false;

    int relocations = 0;
    for (int i = 0; i < plan.fieldCount; ++i) {
        const DeferredField& field = plan.fields[i];
        uint32_t offset;
        if (field.where == DeferredField::Displacement) {
            if (decoded.raw.disp.size != 32) return false;
            offset = decoded.raw.disp.offset;
        } else {
            const auto& imm = decoded.raw.imm[field.immediateNumber];
            if (imm.size != 32) return false;
            offset = imm.offset;
        }
        StoreWord(bytes + offset, field.value);
        AddWrite(answer, offset, 32, field.operand, FieldSource::Word);
        if (field.codeTarget) {
            answer.codeFieldOffset = offset;
            answer.codeFieldIsRelative = false;
        } else if (field.relocation) {
            if (relocations == 2) return false;
            answer.targets[relocations] = field.relocation;
            answer.targetOperand[relocations] = static_cast<int8_t>(field.operand);
            answer.offsets[relocations] = offset;
            ++relocations;
        }
    }
    DescribePlainFields(plan, decoded, answer);
    if (plan.branchTarget) {
        const auto& imm = decoded.raw.imm[0];
        if (!imm.is_relative || imm.size != plan.branchWidth ||
            imm.offset + imm.size / 8 != length)
            return false;
        answer.codeFieldOffset = imm.offset;
        answer.codeFieldIsRelative = true;
        AddWrite(answer, imm.offset, imm.size, plan.branchOperand, FieldSource::BranchDisplacement);
    }
    return true;
}

// INT 3: encoded as the one-byte breakpoint CC, which debuggers expect of
// `_asm int 3`. Its shape is that of every INT n, so the cache never holds it.
bool IsBreakpoint(const HostAsmRecord& record) {
    const HostAsmOperand& op = record.operands[0];
    char name[4] = {};
    for (int i = 0; i < 4; ++i)
        name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(record.mnemonic[i])));
    return std::memcmp(name, "INT", 4) == 0 && op.kind >= KindImm32 && op.kind <= KindImm8 &&
           op.extra == 0 && op.value == 3 && record.operands[1].kind == KindNone;
}

// Encodes one record (without a waiting prefix) into `bytes`; -1 when it cannot.
int32_t EncodeRecord(std::string name, HostAsmRecord record, uint32_t codePosition,
                     uint8_t* bytes, EncoderAnswer& answer) {
    if (IsBreakpoint(record)) {
        bytes[0] = 0xCC;
        answer.describable = false;
        return 1;
    }
    if (name == "UC2") {  // the table's spelling of UD2
        if (!HasValidOperandKinds(name, record)) return -1;
        bytes[0] = 0x0F;
        bytes[1] = 0x0B;
        return 2;
    }
    EncodingPlan plan;
    int origin[3];
    if (!NormaliseRecord(name, record, origin) || !BuildPlan(name, record, origin, plan))
        return -1;
    ZyanUSize length = 0;
    if (!EncodePlan(plan, codePosition, bytes, length)) return -1;
    if (!FinishEncoding(plan, bytes, length, answer)) return -1;
    return static_cast<int32_t>(length);
}

// Every field lies one byte further on, behind the FWAIT.
void ShiftPastFwait(EncoderAnswer& answer) {
    for (int i = 0; i < 2; ++i)
        if (answer.targets[i]) ++answer.offsets[i];
    if (!answer.codeFieldIsRelative) ++answer.codeFieldOffset;
    for (uint8_t i = 0; i < answer.writeCount; ++i) ++answer.writes[i].offset;
}

// Runs the encoder on one record: `bytes` gets the code, the result is its length or -1.
int32_t EncodeWithoutTemplate(const HostAsmRecord& record, uint32_t codePosition, uint8_t* bytes,
                              EncoderAnswer& answer) {
    char text[sizeof record.mnemonic + 1] = {};
    std::memcpy(text, record.mnemonic, sizeof record.mnemonic);
    std::string name;
    for (const char* p = text; *p; ++p)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    int32_t result = -1;
    if (const char* plain = NonWaitingForm(name)) {
        bytes[0] = FwaitByte;
        result = EncodeRecord(plain, record, codePosition + 1, bytes + 1, answer);
        if (result > 0 && static_cast<size_t>(result) < MaxCodeBytes) {
            ++result;
            ShiftPastFwait(answer);
        } else {
            result = -1;
        }
    } else if (!name.empty()) {
        result = EncodeRecord(name, record, codePosition, bytes, answer);
    }
    if (result <= 0) answer = EncoderAnswer();
    return result;
}

void RememberEncoding(const HostAsmRecord& record, int32_t result, const uint8_t* bytes,
                      const EncoderAnswer& answer) {
    if (!answer.describable) return;
    EncodingTemplate encoding;
    encoding.result = result;
    if (result > 0) std::memcpy(encoding.bytes, bytes, static_cast<size_t>(result));
    std::copy(answer.writes, answer.writes + answer.writeCount, encoding.writes);
    encoding.writeCount = answer.writeCount;
    for (int i = 0; i < 2; ++i) {
        encoding.targetOperand[i] = answer.targetOperand[i];
        encoding.offsets[i] = answer.offsets[i];
    }
    encoding.codeFieldOffset = answer.codeFieldOffset;
    encoding.codeFieldIsRelative = answer.codeFieldIsRelative;
    RememberEncodingTemplate(record, encoding);
}

struct Outputs {
    uint32_t* targetA;
    uint32_t* offsetA;
    uint32_t* targetB;
    uint32_t* offsetB;
    uint32_t* codeFieldOffset;
    uint8_t* codeFieldIsRelative;
};

void StoreOutputs(const Outputs& out, const CachedAnswer& answer) {
    if (out.targetA) *out.targetA = answer.targets[0];
    if (out.offsetA) *out.offsetA = answer.offsets[0];
    if (out.targetB) *out.targetB = answer.targets[1];
    if (out.offsetB) *out.offsetB = answer.offsets[1];
    if (out.codeFieldOffset) *out.codeFieldOffset = answer.codeFieldOffset;
    if (out.codeFieldIsRelative) *out.codeFieldIsRelative = answer.codeFieldIsRelative ? 1 : 0;
}

CachedAnswer AnswerOf(const EncoderAnswer& answer) {
    return {{answer.targets[0], answer.targets[1]},
            {answer.offsets[0], answer.offsets[1]},
            answer.codeFieldOffset,
            answer.codeFieldIsRelative};
}

int32_t EncodeDirectly(const HostAsmRecord* record, uint32_t codePosition, const Outputs& out,
                       uint8_t* buffer32, bool remember) {
    EncoderAnswer answer;
    int32_t result = -1;
    if (record && buffer32) {
        uint8_t bytes[MaxCodeBytes] = {};
        result = EncodeWithoutTemplate(*record, codePosition, bytes, answer);
        if (result > 0) std::memcpy(buffer32, bytes, static_cast<size_t>(result));
        if (remember) RememberEncoding(*record, result, bytes, answer);
    }
    StoreOutputs(out, AnswerOf(answer));
    return result;
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostEncodeInstruction(
    const HostAsmRecord* record, uint32_t codePosition, uint32_t* targetA, uint32_t* offsetA,
    uint32_t* targetB, uint32_t* offsetB, uint32_t* codeFieldOffset,
    uint8_t* codeFieldIsRelative, uint8_t* buffer32) {
    Outputs out{targetA, offsetA, targetB, offsetB, codeFieldOffset, codeFieldIsRelative};
    if (record && buffer32 && IsBreakpoint(*record))
        return EncodeDirectly(record, codePosition, out, buffer32, false);
    if (record && buffer32) {
        if (const EncodingTemplate* encoding = FindEncodingTemplate(*record)) {
            CachedAnswer answer;
            if (ApplyEncodingTemplate(*encoding, *record, codePosition, buffer32, answer)) {
                StoreOutputs(out, answer);
                return encoding->result;
            }
            return EncodeDirectly(record, codePosition, out, buffer32, false);
        }
    }
    return EncodeDirectly(record, codePosition, out, buffer32, true);
}

extern "C" int32_t VOREL_CDECL HostEncodeInstructionUncached(
    const HostAsmRecord* record, uint32_t codePosition, uint32_t* targetA, uint32_t* offsetA,
    uint32_t* targetB, uint32_t* offsetB, uint32_t* codeFieldOffset,
    uint8_t* codeFieldIsRelative, uint8_t* buffer32) {
    Outputs out{targetA, offsetA, targetB, offsetB, codeFieldOffset, codeFieldIsRelative};
    return EncodeDirectly(record, codePosition, out, buffer32, false);
}
