#include "host/encoder_record_forms.h"

#include <cstring>
#include <utility>

namespace host_encoder {

namespace {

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

// The string instructions and the explicit operands they may be written with,
// one letter per operand: D the byte at [EDI], S the byte at [ESI], A the
// accumulator of the size, X the port register DX.
struct StringForm {
    const char* name;
    const char* operands[2];
};
const StringForm StringForms[] = {
    {"MOVS", {"DS", nullptr}}, {"CMPS", {"SD", nullptr}}, {"STOS", {"D", "DA"}},
    {"LODS", {"S", "AS"}},     {"SCAS", {"D", "AD"}},     {"INS", {"DX", nullptr}},
    {"OUTS", {"XS", nullptr}},
};

const char* FindPair(const NamePair* pairs, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == pairs[i].from) return pairs[i].to;
    return nullptr;
}

template <size_t N>
const char* FindPair(const NamePair (&pairs)[N], const std::string& name) {
    return FindPair(pairs, N, name);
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

// The string form a name spells, generic (MOVS) or sized (MOVSB); null for others.
const StringForm* FindStringForm(const std::string& name, char& sizeLetter) {
    for (const StringForm& form : StringForms) {
        size_t n = std::strlen(form.name);
        if (name.compare(0, n, form.name) != 0) continue;
        if (name.size() == n) {
            sizeLetter = 0;
            return &form;
        }
        if (name.size() == n + 1 && std::strchr("BWD", name[n])) {
            sizeLetter = name[n];
            return &form;
        }
    }
    return nullptr;
}

bool HasXmmOperand(const HostAsmRecord& record) {
    for (const HostAsmOperand& op : record.operands)
        if (op.kind == KindXmmReg) return true;
    return false;
}

// The size letter of a memory kind or a register kind, 0 for other kinds.
char MemorySizeLetter(uint32_t kind) {
    if (kind == KindMem8) return 'B';
    if (kind == KindMem16) return 'W';
    if (kind == KindMem32) return 'D';
    return 0;
}

char RegisterSizeLetter(uint32_t kind) {
    if (kind == KindReg8) return 'B';
    if (kind == KindReg16) return 'W';
    if (kind == KindReg32) return 'D';
    return 0;
}

// One explicit string operand against its letter of the pattern; agrees the size.
bool MatchesStringOperand(const HostAsmOperand& op, char role, char& size) {
    char opSize = 0;
    switch (role) {
    case 'D': case 'S': {
        uint8_t base = role == 'D' ? 32 : 16;  // EDI, ESI
        if (op.base != base || op.index || op.value || op.extra) return false;
        if (op.kind == KindMemNoSize) return true;
        opSize = MemorySizeLetter(op.kind);
        break;
    }
    case 'A':
        if (op.base != 1) return false;  // EAX
        opSize = RegisterSizeLetter(op.kind);
        break;
    default:  // 'X'
        return op.kind == KindReg16 && op.base == 8;  // DX
    }
    if (!opSize || (size && size != opSize)) return false;
    size = opSize;
    return true;
}

bool MatchesStringPattern(const HostAsmRecord& record, const char* pattern, char& size) {
    size_t n = std::strlen(pattern);
    for (size_t i = 0; i < 3; ++i) {
        const HostAsmOperand& op = record.operands[i];
        if (i >= n) {
            if (op.kind != KindNone) return false;
        } else if (!MatchesStringOperand(op, pattern[i], size)) {
            return false;
        }
    }
    return true;
}

// The size letter of a string instruction written with its implicit operands
// (or none); 0 when the operands are not the implicit ones or give no size.
char StringSize(const StringForm& form, char sizeLetter, const HostAsmRecord& record) {
    bool noOperands = true;
    for (const HostAsmOperand& op : record.operands)
        if (op.kind != KindNone) noOperands = false;
    if (noOperands) return sizeLetter;
    for (const char* pattern : form.operands) {
        char size = sizeLetter;
        if (pattern && MatchesStringPattern(record, pattern, size)) return size;
    }
    return 0;
}

}  // namespace

bool IsBranchName(const std::string& name) {
    return name[0] == 'J' || name == "CALL" || name.compare(0, 4, "LOOP") == 0;
}

bool IsAddressOnlyName(const std::string& name) {
    return name == "LEA" || name == "INVLPG" || name.compare(0, 7, "CLFLUSH") == 0 ||
           name.compare(0, 8, "PREFETCH") == 0;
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

int64_t SignExtendedImmediate(uint32_t kind, uint32_t value) {
    if (kind == KindImm8) return static_cast<int8_t>(value);
    if (kind == KindImm16) return static_cast<int16_t>(value);
    return static_cast<int32_t>(value);
}

bool NarrowedImmediate(uint32_t kind, uint32_t value, int64_t& narrowed) {
    if (kind != KindImm32 && kind != KindImm16) return false;
    value = ZeroExtendedImmediate(kind, value);
    if (value <= 0xFF)
        narrowed = static_cast<int8_t>(value);
    else if (kind == KindImm32 && value <= 0xFFFF)
        narrowed = static_cast<int16_t>(value);
    else if (kind == KindImm32 && value >= 0xFFFFFF80u)
        narrowed = value & 0xFFu;
    else
        return false;
    return true;
}

uint32_t ZeroExtendedImmediate(uint32_t kind, uint32_t value) {
    if (kind == KindImm8) return value & 0xFFu;
    if (kind == KindImm16) return value & 0xFFFFu;
    return value;
}

const char* NonWaitingForm(const std::string& name) { return FindPair(WaitingForms, name); }

namespace {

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
    static const char* const oneRegister[] = {"FXCH",   "FCOM",  "FCOMP",  "FUCOM",  "FUCOMP",
                                              "FCOMI",  "FCOMIP", "FUCOMI", "FUCOMIP"};
    static const char* const withST0[] = {"FCOMI", "FCOMIP", "FUCOMI", "FUCOMIP", "FUCOMP", "FADD",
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

bool IsRegisterKind(uint32_t kind) {
    return (kind >= KindReg32 && kind <= KindReg8) || kind == KindReg8High;
}
bool IsImmediateKind(uint32_t kind) { return kind >= KindImm32 && kind <= KindImm8; }
bool IsMemoryKind(uint32_t kind) { return MemorySize(kind) || kind == KindMemNoSize; }

// A string instruction becomes its sized operand-less form; false when its
// operands are not its implicit ones.
bool NormaliseStringForm(std::string& name, HostAsmRecord& record) {
    char sizeLetter = 0;
    const StringForm* form = FindStringForm(name, sizeLetter);
    // MOVSD and CMPSD name a string instruction unless an XMM register takes part.
    if (!form || HasXmmOperand(record)) return true;
    char size = StringSize(*form, sizeLetter, record);
    if (!size) return false;
    name = std::string(form->name) + size;
    std::memset(record.operands, 0, sizeof record.operands);
    return true;
}

}  // namespace

bool HasValidOperandKinds(const std::string& name, const HostAsmRecord& record) {
    const HostAsmOperand* ops = record.operands;
    if (name == "UC2")
        return record.prefixes == 0 && ops[0].kind == KindNone && ops[1].kind == KindNone &&
               ops[2].kind == KindNone;
    if (name == "BSWAP") return ops[0].kind == KindReg32;
    // A relative branch takes a code target; an immediate would become its displacement.
    if (IsBranchName(name))
        for (int i = 0; i < 3; ++i)
            if (IsImmediateKind(ops[i].kind)) return false;
    return true;
}

bool NormaliseRecord(std::string& name, HostAsmRecord& record, int* origin) {
    for (int i = 0; i < 3; ++i) origin[i] = i;
    name = CanonicalName(name);
    if (!HasValidOperandKinds(name, record) || !NormaliseStringForm(name, record)) return false;
    HostAsmOperand* ops = record.operands;
    // IMUL r, imm is IMUL r, r, imm.
    if (name == "IMUL" && IsRegisterKind(ops[0].kind) && IsImmediateKind(ops[1].kind) &&
        ops[2].kind == KindNone) {
        ops[2] = ops[1];
        ops[1] = ops[0];
        origin[2] = 1;
        origin[1] = 0;
    }
    // TEST and XCHG are symmetric; the encoder knows them memory first.
    if ((name == "TEST" || name == "XCHG") && IsRegisterKind(ops[0].kind) &&
        IsMemoryKind(ops[1].kind)) {
        std::swap(ops[0], ops[1]);
        std::swap(origin[0], origin[1]);
    }
    // AAD and AAM without an operand work in base 10.
    if ((name == "AAD" || name == "AAM") && ops[0].kind == KindNone) {
        ops[0].kind = KindImm8;
        ops[0].value = 10;
        origin[0] = -1;
    }
    CompleteFpuOperands(name, record);
    return true;
}

}  // namespace host_encoder
