#include "codegen/asm_bridge.h"

#include <cstring>

#include "codegen/asm_callbacks.h"
#include "codegen/assembler.h"
#include "codegen/mnemonic_table.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"

namespace {

constexpr uint32_t NoColumn = 0xFFFFFFFFu;
// What the host's parser answers besides success.
constexpr int32_t HostLineFailed = -1, HostDataTooLong = -2, HostDataUsesLabel = -3;
// The mnemonic of a data definition made by the host's parser (five bytes).
const char DataMnemonic[] = "`數據";
constexpr size_t DataMnemonicBytes = sizeof DataMnemonic;  // the NUL included
constexpr size_t DataCountOffset = 36, DataBytesOffset = 40;
constexpr uint32_t MaxDataBytes = 32;

// The host's operand kinds that are not the instruction records' own.
constexpr uint32_t HostCodeTarget = 22, HostCodeTargetShort = 23, HostCodeTargetNear = 24;
constexpr uint32_t HostLastMemoryOrImmediate = 13, HostLastRegisterClass = 19;

// Reports `code` at the line; the result the line then has.
int32_t ReportLineError(uint32_t code, const std::string& text) {
    ErrorRecord error;
    SetErrorAt(error, code, int32_t(FunctionCodegen.CurrentAsmFile), FunctionCodegen.CurrentAsmLine,
               NoColumn);
    error.firstText = text;
    return ReportDiagnostic(error) ? AsmLineStopped : AsmLineDropped;
}

// A record the host's parser answered that no instruction can be made of (a
// mnemonic the table lacks, a code target naming nothing): reported like an
// operand form the encoder cannot take.
int32_t ReportUnusableRecord() {
    ErrorRecord error;
    FillNotEncodableError(error, FunctionCodegen.CurrentAsmFile, FunctionCodegen.CurrentAsmLine);
    return ReportDiagnostic(error) ? AsmLineStopped : AsmLineDropped;
}

char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const char* a, size_t length, const char* b) {
    if (std::strlen(b) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

// The operation number of a mnemonic text, ASCII letters in either case,
// the whole text against a whole entry; 0 when the table lacks it.
uint32_t MnemonicOpcodeIgnoringCase(const char* text, size_t length) {
    for (uint32_t n = 1; n <= MnemonicCount; ++n)
        if (EqualIgnoringAsciiCase(text, length, MnemonicTable[n])) return n;
    return 0;
}

// Code-word prefix fields from the host's prefix word.
uint32_t PrefixFields(uint32_t word) {
    uint32_t second = 0;
    switch (word & 0xC) {
    case 4: second = 1; break;
    case 8: second = 2; break;
    default: break;  // none, or both (12) which no record carries
    }
    return (word & 3) << AsmFirstPrefixShift | second << AsmSecondPrefixShift;
}

// One host operand as an instruction operand; false for a code target that
// names no symbol.
bool TranslateOperand(const HostAsmOperand& host, AsmOperand& out) {
    out = AsmOperand();
    out.value = host.value;
    const uint32_t kind = host.kind;
    if (kind >= HostCodeTarget && kind <= HostCodeTargetNear) {
        if (!host.extra) return false;
        out.kind = OpCodeTarget + (kind - HostCodeTarget);
        out.extra = host.extra + SymbolTargetBias;
        return true;
    }
    out.base = host.base;
    out.index = host.index;
    out.scale = host.scale;
    out.zero = host.zero;
    if (kind == OpNone || kind > HostLastRegisterClass) return true;  // no operand
    out.kind = kind;
    if (kind >= OpMemNoSize && kind <= HostLastMemoryOrImmediate && host.extra)
        out.extra = host.extra + SymbolTargetBias;
    return true;
}

// Data definitions: the byte count and the bytes behind the mnemonic.
int32_t TranslateData(const HostAsmRecord& record, AsmInstruction& out) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    uint32_t count = 0;
    std::memcpy(&count, bytes + DataCountOffset, sizeof count);
    // More than fits breaks the host's protocol: refused like the host's own -2.
    if (count > MaxDataBytes) return ReportLineError(kAsmDataTooLong, std::string());
    out.code = AsmOpData;
    out.data.count = count;
    std::memcpy(out.data.bytes, bytes + DataBytesOffset, count);
    return AsmLineTranslated;
}

int32_t TranslateRecord(const HostAsmRecord& record, AsmInstruction& out) {
    const size_t length = strnlen(record.mnemonic, sizeof record.mnemonic);
    if (length == 0) return AsmLineTranslated;  // no instruction on the line
    if (length + 1 == DataMnemonicBytes &&
        std::memcmp(record.mnemonic, DataMnemonic, DataMnemonicBytes) == 0)
        return TranslateData(record, out);
    if (length == sizeof record.mnemonic) return ReportUnusableRecord();  // no terminator
    uint32_t opcode = MnemonicOpcodeIgnoringCase(record.mnemonic, length);
    if (!opcode) return ReportUnusableRecord();
    AsmInstruction made{};
    made.code = opcode | PrefixFields(record.prefixes);
    for (int i = 0; i < 3; ++i)
        if (!TranslateOperand(record.operands[i], made.operands[i])) return ReportUnusableRecord();
    out = made;
    return AsmLineTranslated;
}

}  // namespace

int32_t TranslateAsmLine(SymbolRecord* scope, const char* text, uint32_t line, AsmInstruction* out,
                         uint32_t file) {
    FunctionCodegen.CurrentAsmScope = scope;
    FunctionCodegen.CurrentAsmFile = file;
    FunctionCodegen.CurrentAsmLine = line;
    FunctionCodegen.AsmStopFlag = 0;
    if (!out) return AsmLineDropped;
    *out = AsmInstruction();
    if (!HostAsmParser) return AsmLineDropped;
    HostAsmRecord record;
    std::memset(&record, 0, sizeof record);
    int32_t answer = HostAsmParser(text ? text : "", &record, ReportAsmError, ResolveAsmIdentifier,
                                   ResolveAsmMember, GetAsmSymbolAddress, ResolveAsmTypeSize);
    switch (answer) {
    case HostLineFailed: return FunctionCodegen.AsmStopFlag ? AsmLineStopped : AsmLineDropped;
    case HostDataTooLong: return ReportLineError(kAsmDataTooLong, std::string());
    case HostDataUsesLabel: return ReportLineError(kAsmDataLabelOffset, std::string());
    default: break;
    }
    int32_t result = TranslateRecord(record, *out);
    if (result != AsmLineTranslated) *out = AsmInstruction();
    return result;
}

bool GenerateAsmStatement(const ExprNode& node, InstrList& code, uint32_t& usedRegisters) {
    (void)usedRegisters;
    AsmInstruction made;
    if (TranslateAsmLine(node.value.symbol, node.text.c_str(), node.line, &made, node.file) !=
        AsmLineTranslated)
        return true;
    if (InstrOpcode(made) == AsmOpDeleted) return true;
    made.code |= AsmFromAsmLineBit;
    made.file = node.file;
    made.line = node.line;
    made.next = nullptr;
    AppendInstr(code, made);
    return true;
}
