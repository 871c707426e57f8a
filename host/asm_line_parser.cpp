/*
 * Turns one assembler line into a record by recursive descent over a token list. HostParseAsmLine
 * bounds the length, splits the line and passes the context to ParseLine, which picks a data
 * definition or an instruction. An instruction is read left to right: prefixes, mnemonic, then
 * operands written straight into the record. Two corrections need finished operands and so come
 * last: immediates shrink to the first operand's width, and LEA's memory operand loses its size.
 */
#include "host/asm_line_parser.h"

#include <cstring>
#include <string>

#include "host/asm_data_definition.h"
#include "host/asm_mnemonics.h"
#include "host/asm_operand_parser.h"
#include "host/asm_parse_context.h"
#include "host/asm_registers.h"
#include "host/number_value.h"

namespace {

constexpr int32_t LineParsed = 0;
constexpr int32_t LineFailed = -1;

struct AsmPrefix {
    const char* name;
    uint32_t field;  // the record's first prefix field
};

const AsmPrefix AsmPrefixes[] = {
    {"lock", 1}, {"rep", 2}, {"repe", 2}, {"repz", 2}, {"repne", 3}, {"repnz", 3},
};

const AsmPrefix* FindPrefix(const AsmToken& token) {
    for (const AsmPrefix& prefix : AsmPrefixes)
        if (IsWord(token, prefix.name)) return &prefix;
    return nullptr;
}

// Bytes of the first operand's size, 0 when it has none.
uint32_t OperandBytes(const HostAsmOperand& op) {
    switch (op.kind) {
    case AsmReg8: case AsmReg8High: case 9: return 1;
    case AsmReg16: case 8: return 2;
    default: return 0;
    }
}

// Immediates take the size of the first operand (8 or 16 bits), else 32 bits.
bool SizeImmediates(AsmParseContext& ctx, const AsmToken* const* starts) {
    // Runs after the operands are parsed, since the first one's kind decides the width of the
    // others. With EAX first, bytes is 0 and immediates stay at 32 bits.
    HostAsmOperand* ops = ctx.record->operands;
    uint32_t bytes = OperandBytes(ops[0]);
    for (int i = 1; i < 3; ++i) {
        // An immediate with a symbol in extra keeps 32 bits, because its value is then an addend
        // and not the final number.
        if (ops[i].kind != AsmOperandImm32 || ops[i].extra || !bytes) continue;
        int32_t low = bytes == 1 ? -128 : -32768;
        // For mov al, 200 the range is -128 to 255, so 200 becomes an 8-bit immediate while 256 is
        // refused.
        uint32_t high = bytes == 1 ? 0xFFu : 0xFFFFu;  // signed or unsigned values fit
        int32_t value = static_cast<int32_t>(ops[i].value);
        if (value < low || value > static_cast<int32_t>(high))
            return Fail(ctx, AsmErrorValueOutOfRange, *starts[i]);
        ops[i].kind = bytes == 1 ? AsmOperandImm8 : AsmOperandImm16;
    }
    return true;
}

// operands := operand { ',' operand }, at most three.
bool ParseOperands(AsmParseContext& ctx) {
    const AsmToken* starts[3] = {};
    for (int i = 0; !ctx.AtEnd(); ++i) {
        if (i == 3) {
            const AsmToken& extra = IsPunct(ctx.Peek(), ',') ? ctx.Peek(1) : ctx.Peek();
            return Fail(ctx, AsmErrorTooManyOperands, extra, "操作数");
        }
        if (i > 0 && !Expect(ctx, ',')) return false;
        // Kept so that a range error found after parsing can still name the operand.
        starts[i] = &ctx.Peek();
        if (!ParseAsmOperand(ctx, ctx.record->operands[i])) return false;
    }
    return SizeImmediates(ctx, starts);
}

// instruction := { prefix } mnemonic [operands]
int32_t ParseInstruction(AsmParseContext& ctx) {
    const AsmToken* lastPrefix = nullptr;
    while (const AsmPrefix* prefix = FindPrefix(ctx.Peek())) {
        lastPrefix = &ctx.Next();
        // The low two bits hold one value, not two flags, so a later prefix replaces an earlier
        // one: lock rep leaves 2.
        ctx.record->prefixes = (ctx.record->prefixes & ~3u) | prefix->field;
    }
    const AsmToken& token = ctx.Peek();
    if (token.kind == AsmTokenKind::End && lastPrefix)
        return Fail(ctx, AsmErrorPrefixAlone, *lastPrefix), LineFailed;
    if (token.kind == AsmTokenKind::Name && IsPunct(ctx.Peek(1), ':') &&
        !FindAsmRegister(token.start, token.length))
        return Fail(ctx, AsmErrorLabelInLine, token), LineFailed;
    const char* name = token.kind == AsmTokenKind::Name ? FindAsmMnemonic(token.start, token.length)
                                                         : nullptr;
    if (!name) return Fail(ctx, AsmErrorUnknownMnemonic, token), LineFailed;
    ctx.Next();
    // The record was zeroed first, so copying one byte less than the field holds leaves a
    // terminating NUL.
    std::strncpy(ctx.record->mnemonic, name, sizeof ctx.record->mnemonic - 1);
    if (!ParseOperands(ctx)) return LineFailed;
    // LEA computes an address: its memory operand has no size.
    HostAsmOperand& source = ctx.record->operands[1];
    if (std::strcmp(name, "LEA") == 0 && source.kind >= 5 && source.kind <= 10)
        source.kind = AsmOperandMemNoSize;
    return LineParsed;
}

int32_t ParseLine(AsmParseContext& ctx) {
    if (ctx.AtEnd()) return LineParsed;
    if (uint32_t width = AsmDataWidth(ctx.Peek())) {
        ctx.Next();
        return ParseAsmDataDefinition(ctx, width);
    }
    return ParseInstruction(ctx);
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostParseAsmLine(const char* line, HostAsmRecord* record,
                                                ReportAsmErrorFn reportError,
                                                ResolveAsmIdentifierFn resolveIdentifier,
                                                ResolveAsmMemberFn resolveMember,
                                                GetAsmSymbolAddressFn symbolAddress,
                                                ResolveAsmTypeSizeFn typeSize) {
    AsmParseContext ctx;
    ctx.names = {reportError, resolveIdentifier, resolveMember, symbolAddress, typeSize};
    ctx.numberValue = HostNumberValue;
    if (!record) return LineFailed;
    std::memset(record, 0, sizeof *record);
    ctx.record = record;
    // Looks one byte past the limit at most, enough to tell 1023 bytes from a longer line without
    // scanning the rest.
    size_t length = line ? strnlen(line, MaxAsmLineLength + 1) : 0;
    if (length > MaxAsmLineLength) {
        FailNaming(ctx, AsmErrorLineTooLong, line, MaxAsmLineLength);
        return LineFailed;
    }
    AsmToken bad;
    if (!SplitAsmLine(line ? line : "", length, ctx.tokens, bad)) {
        FailNaming(ctx, AsmErrorUnclosedQuote, bad.start, bad.length);
        return LineFailed;
    }
    int32_t result = ParseLine(ctx);
    // A failed line may have left a mnemonic, prefixes or operands behind; the caller gets an
    // empty record with a nonzero result.
    if (result != LineParsed) std::memset(record, 0, sizeof *record);
    return result;
}
