#include "host/instruction_encoder.h"

#include <Zydis/Zydis.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace {

// The operand kinds of the wire record.
enum : uint32_t {
    KindNone = 0,
    KindReg32 = 1,
    KindReg16 = 2,
    KindReg8 = 3,
    KindMemNoSize = 4,
    KindMem80 = 5,
    KindMem64 = 6,
    KindMem32 = 7,
    KindMem16 = 8,
    KindMem8 = 9,
    KindMem128 = 10,
    KindImm32 = 11,
    KindImm16 = 12,
    KindImm8 = 13,
    KindFpuReg = 14,
    KindXmmReg = 15,
    KindMmxReg = 16,
    KindSegReg = 17,
    KindCodeShort = 20,
    KindCodeNear = 21,
};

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
const ZydisRegister SegmentRegisters[6] = {ZYDIS_REGISTER_ES, ZYDIS_REGISTER_CS,
                                           ZYDIS_REGISTER_SS, ZYDIS_REGISTER_DS,
                                           ZYDIS_REGISTER_FS, ZYDIS_REGISTER_GS};

struct NamePair {
    const char* from;
    const char* to;
};

// Names of the mnemonic table that the encoder knows under another name.
const NamePair MnemonicAliases[] = {
    {"WAIT", "FWAIT"},         {"SAL", "SHL"},           {"RETN", "RET"},
    {"LOOPZ", "LOOPE"},        {"LOOPNZ", "LOOPNE"},     {"PREFETCH0", "PREFETCHT0"},
    {"PREFETCH1", "PREFETCHT1"}, {"PREFETCH2", "PREFETCHT2"}, {"XLATB", "XLAT"},
    {"PUSHF", "PUSHFD"},       {"POPF", "POPFD"},        {"PUSHA", "PUSHAD"},
    {"POPA", "POPAD"},         {"IRET", "IRETD"},
};

// Condition suffixes of Jcc, SETcc and CMOVcc and their canonical spelling.
const NamePair ConditionAliases[] = {
    {"A", "NBE"}, {"AE", "NB"}, {"C", "B"},   {"E", "Z"},   {"G", "NLE"},
    {"GE", "NL"}, {"NA", "BE"}, {"NAE", "B"}, {"NC", "NB"}, {"NE", "NZ"},
    {"NG", "LE"}, {"NGE", "L"}, {"PE", "P"},  {"PO", "NP"},
};

// The waiting x87 forms: FWAIT followed by the non-waiting form.
const NamePair WaitingForms[] = {
    {"FSTCW", "FNSTCW"},   {"FSTSW", "FNSTSW"}, {"FSTENV", "FNSTENV"},
    {"FSAVE", "FNSAVE"},   {"FCLEX", "FNCLEX"}, {"FINIT", "FNINIT"},
};

// String instructions whose size comes from the operands.
const char* const GenericStringForms[] = {"MOVS", "CMPS", "STOS", "LODS", "SCAS", "INS", "OUTS"};

const char* FindPair(const NamePair* pairs, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == pairs[i].from) return pairs[i].to;
    return nullptr;
}

template <size_t N>
const char* FindPair(const NamePair (&pairs)[N], const std::string& name) {
    return FindPair(pairs, N, name);
}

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

// The canonical name of a table mnemonic (aliases and condition synonyms resolved).
std::string CanonicalName(const std::string& name) {
    if (const char* to = FindPair(MnemonicAliases, name)) return to;
    for (const char* prefix : {"CMOV", "SET", "J"}) {
        size_t n = std::strlen(prefix);
        if (name.compare(0, n, prefix) != 0) continue;
        if (const char* to = FindPair(ConditionAliases, name.substr(n))) return prefix + std::string(to);
    }
    return name;
}

bool IsStringInstruction(const std::string& name) {
    static const char* const forms[] = {"MOVS", "CMPS", "STOS", "LODS", "SCAS", "INS", "OUTS"};
    for (const char* form : forms) {
        size_t n = std::strlen(form);
        if (name.size() == n + 1 && name.compare(0, n, form) == 0 &&
            std::strchr("BWD", name[n]))
            return true;
    }
    return false;
}

bool HasXmmOperand(const HostAsmRecord& record) {
    for (const HostAsmOperand& op : record.operands)
        if (op.kind == KindXmmReg) return true;
    return false;
}

// The size letter of a generic string form: a memory operand first, else a register.
char StringSizeLetter(const HostAsmRecord& record) {
    for (const HostAsmOperand& op : record.operands) {
        if (op.kind == KindMem8) return 'B';
        if (op.kind == KindMem16) return 'W';
        if (op.kind == KindMem32) return 'D';
    }
    for (const HostAsmOperand& op : record.operands) {
        if (op.kind == KindReg8) return 'B';
        if (op.kind == KindReg16) return 'W';
        if (op.kind == KindReg32) return 'D';
    }
    return 0;
}

bool IsBranchName(const std::string& name) {
    return name[0] == 'J' || name == "CALL" || name.compare(0, 4, "LOOP") == 0;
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
    // 8- and 16-bit immediates are tried sign-extended first, then zero-extended.
    int narrowImmediates[3] = {-1, -1, -1};
    uint32_t narrowUnsigned[3] = {0, 0, 0};
    int narrowCount = 0;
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

uint16_t MemorySize(uint32_t kind) {
    switch (kind) {
    case KindMem80: return 10;
    case KindMem64: return 8;
    case KindMem32: return 4;
    case KindMem16: return 2;
    case KindMem8: return 1;
    case KindMem128: return 16;
    default: return 0;
    }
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
    if (op.kind == KindImm8)
        out.imm.s = static_cast<int8_t>(op.value);
    else if (op.kind == KindImm16)
        out.imm.s = static_cast<int16_t>(op.value);
    else
        out.imm.s = static_cast<int32_t>(op.value);
    if (op.kind == KindImm32 && op.extra) {
        out.imm.s = FullFieldPlaceholder;
        field.where = DeferredField::Immediate;
        field.immediateNumber = immediateNumber;
        field.value = op.value;
        field.relocation = op.extra;
    }
}

// Operand-less and one-operand x87 forms spelled out as the encoder wants them.
void CompleteFpuOperands(const std::string& name, HostAsmRecord& record) {
    HostAsmOperand* ops = record.operands;
    auto fpu = [](uint8_t i) {
        HostAsmOperand op{};
        op.kind = KindFpuReg;
        op.base = i;
        return op;
    };
    static const char* const popping[] = {"FADDP", "FSUBP", "FSUBRP", "FMULP", "FDIVP", "FDIVRP"};
    static const char* const oneRegister[] = {"FXCH", "FCOM", "FCOMP", "FUCOM", "FUCOMP"};
    static const char* const withST0[] = {"FCOMI", "FCOMIP", "FUCOMI", "FUCOMIP", "FADD",
                                          "FSUB", "FSUBR", "FMUL", "FDIV", "FDIVR",
                                          "FCMOVB", "FCMOVE", "FCMOVBE", "FCMOVU", "FCMOVNB",
                                          "FCMOVNE", "FCMOVNBE", "FCMOVNU"};
    for (const char* form : popping) {
        if (name != form) continue;
        if (ops[0].kind == KindNone) ops[0] = fpu(1);
        if (ops[0].kind == KindFpuReg && ops[1].kind == KindNone) ops[1] = fpu(0);
        return;
    }
    for (const char* form : oneRegister)
        if (name == form && ops[0].kind == KindNone) ops[0] = fpu(1);
    for (const char* form : withST0) {
        if (name != form || ops[0].kind != KindFpuReg || ops[1].kind != KindNone) continue;
        ops[1] = ops[0];
        ops[0] = fpu(0);
    }
}

// Rewrites the record into the form the encoder knows; false when it cannot.
bool NormaliseRecord(std::string& name, HostAsmRecord& record) {
    name = CanonicalName(name);
    for (const char* form : GenericStringForms) {
        if (name != form) continue;
        char size = StringSizeLetter(record);
        if (!size) return false;
        name += size;
    }
    // MOVSD and CMPSD name a string instruction unless an XMM register takes part.
    if (IsStringInstruction(name) && !HasXmmOperand(record))
        std::memset(record.operands, 0, sizeof record.operands);
    // IMUL r, imm is IMUL r, r, imm.
    HostAsmOperand* ops = record.operands;
    if (name == "IMUL" && ops[0].kind >= KindReg32 && ops[0].kind <= KindReg8 &&
        ops[1].kind >= KindImm32 && ops[1].kind <= KindImm8 && ops[2].kind == KindNone) {
        ops[2] = ops[1];
        ops[1] = ops[0];
    }
    CompleteFpuOperands(name, record);
    return true;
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
bool BuildPlan(const std::string& name, const HostAsmRecord& record, EncodingPlan& plan) {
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
        switch (op.kind) {
        case KindReg32: case KindReg16: case KindReg8: case KindFpuReg:
        case KindXmmReg: case KindMmxReg: case KindSegReg:
            if (!ConvertRegister(op, out)) return false;
            break;
        case KindMemNoSize: case KindMem80: case KindMem64: case KindMem32:
        case KindMem16: case KindMem8: case KindMem128:
            if (!ConvertMemory(op, out, field)) return false;
            if (op.kind == KindMemNoSize) {
                plan.noSizeMemory = true;
                plan.noSizeOperand = req.operand_count;
            }
            break;
        case KindImm32: case KindImm16: case KindImm8:
            ConvertImmediate(op, out, field, immediates++);
            if (op.kind != KindImm32) {
                plan.narrowImmediates[plan.narrowCount] = req.operand_count;
                plan.narrowUnsigned[plan.narrowCount++] =
                    op.value & (op.kind == KindImm8 ? 0xFFu : 0xFFFFu);
            }
            break;
        case KindCodeShort: case KindCodeNear:
            out.type = ZYDIS_OPERAND_TYPE_IMMEDIATE;
            if (branch) {
                if (plan.branchTarget) return false;
                out.imm.u = op.value;
                plan.branchTarget = true;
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

// Sizes tried, in order, for a memory operand written without one.
const uint16_t OpenMemorySizes[] = {0, 4, 1, 2, 8, 6, 10, 16, 14, 28, 64, 94, 108, 512};

bool RunEncoder(const ZydisEncoderRequest& prepared, bool branchTarget, uint32_t codePosition,
                uint8_t* out, ZyanUSize& length) {
    ZydisEncoderRequest request = prepared;
    length = MaxCodeBytes;
    if (branchTarget)
        return ZYAN_SUCCESS(
            ZydisEncoderEncodeInstructionAbsolute(&request, out, &length, codePosition));
    return ZYAN_SUCCESS(ZydisEncoderEncodeInstruction(&request, out, &length));
}

// Tries the immediates sign-extended, then zero-extended.
bool EncodeWithImmediates(const EncodingPlan& plan, const ZydisEncoderRequest& request,
                          uint32_t codePosition, uint8_t* out, ZyanUSize& length) {
    if (RunEncoder(request, plan.branchTarget, codePosition, out, length)) return true;
    if (plan.narrowCount == 0) return false;
    ZydisEncoderRequest unsignedForm = request;
    for (int i = 0; i < plan.narrowCount; ++i)
        unsignedForm.operands[plan.narrowImmediates[i]].imm.u = plan.narrowUnsigned[i];
    return RunEncoder(unsignedForm, plan.branchTarget, codePosition, out, length);
}

bool EncodePlan(EncodingPlan& plan, uint32_t codePosition, uint8_t* out, ZyanUSize& length) {
    if (!plan.noSizeMemory)
        return EncodeWithImmediates(plan, plan.request, codePosition, out, length);
    for (uint16_t size : OpenMemorySizes) {
        plan.request.operands[plan.noSizeOperand].mem.size = size;
        if (EncodeWithImmediates(plan, plan.request, codePosition, out, length)) return true;
    }
    return false;
}

void StoreWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// What the library is told about one encoded instruction.
struct EncoderAnswer {
    uint32_t targets[2] = {0, 0};
    uint32_t offsets[2] = {0, 0};
    uint32_t codeFieldOffset = 0;
    bool codeFieldIsRelative = true;
};

// Reads the field offsets back from the encoded bytes, writes the deferred values.
bool FinishEncoding(const EncodingPlan& plan, uint8_t* bytes, ZyanUSize length,
                    EncoderAnswer& answer) {
    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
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
        if (field.codeTarget) {
            answer.codeFieldOffset = offset;
            answer.codeFieldIsRelative = false;
        } else if (field.relocation) {
            if (relocations == 2) return false;
            answer.targets[relocations] = field.relocation;
            answer.offsets[relocations] = offset;
            ++relocations;
        }
    }
    if (plan.branchTarget) {
        const auto& imm = decoded.raw.imm[0];
        if (!imm.is_relative || imm.size != plan.branchWidth ||
            imm.offset + imm.size / 8 != length)
            return false;
        answer.codeFieldOffset = imm.offset;
        answer.codeFieldIsRelative = true;
    }
    return true;
}

// Encodes one record (without a waiting prefix) into `bytes`; -1 when it cannot.
int32_t EncodeRecord(std::string name, HostAsmRecord record, uint32_t codePosition,
                     uint8_t* bytes, EncoderAnswer& answer) {
    if (name == "UC2") {  // the table's spelling of UD2
        bytes[0] = 0x0F;
        bytes[1] = 0x0B;
        return 2;
    }
    EncodingPlan plan;
    if (!NormaliseRecord(name, record) || !BuildPlan(name, record, plan)) return -1;
    ZyanUSize length = 0;
    if (!EncodePlan(plan, codePosition, bytes, length)) return -1;
    if (!FinishEncoding(plan, bytes, length, answer)) return -1;
    return static_cast<int32_t>(length);
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostEncodeInstruction(
    const HostAsmRecord* record, uint32_t codePosition, uint32_t* targetA, uint32_t* offsetA,
    uint32_t* targetB, uint32_t* offsetB, uint32_t* codeFieldOffset,
    uint8_t* codeFieldIsRelative, uint8_t* buffer32) {
    EncoderAnswer answer;
    int32_t result = -1;
    if (record && buffer32) {
        char text[sizeof record->mnemonic + 1] = {};
        std::memcpy(text, record->mnemonic, sizeof record->mnemonic);
        std::string name;
        for (const char* p = text; *p; ++p)
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));

        uint8_t bytes[MaxCodeBytes] = {};
        if (const char* plain = FindPair(WaitingForms, name)) {
            bytes[0] = FwaitByte;
            result = EncodeRecord(plain, *record, codePosition + 1, bytes + 1, answer);
            if (result > 0 && static_cast<size_t>(result) < MaxCodeBytes) {
                ++result;
                // Every field lies one byte further on, behind the FWAIT.
                for (int i = 0; i < 2; ++i)
                    if (answer.targets[i]) ++answer.offsets[i];
                if (!answer.codeFieldIsRelative) ++answer.codeFieldOffset;
            } else {
                result = -1;
            }
        } else if (!name.empty()) {
            result = EncodeRecord(name, *record, codePosition, bytes, answer);
        }
        if (result > 0) std::memcpy(buffer32, bytes, static_cast<size_t>(result));
        else answer = EncoderAnswer();
    }
    if (targetA) *targetA = answer.targets[0];
    if (offsetA) *offsetA = answer.offsets[0];
    if (targetB) *targetB = answer.targets[1];
    if (offsetB) *offsetB = answer.offsets[1];
    if (codeFieldOffset) *codeFieldOffset = answer.codeFieldOffset;
    if (codeFieldIsRelative) *codeFieldIsRelative = answer.codeFieldIsRelative ? 1 : 0;
    return result;
}
