/*
 * Parses one operand into the record's fixed form by recursive descent. Prefixes come first, then
 * an expression that builds up in an AsmValue: a constant, at most two registers and at most one
 * symbol, with flags for memory, a member or a plain register. Indexes and member access fold into
 * that same sum, so [ebx+4][eax*2] and [ebx+eax*2+4] end alike. MakeOperand then picks the operand
 * kind, and PlaceAddressParts divides the registers into base and index. A helper that returns
 * false has reported its error, and callers pass the false straight up.
 */
#include "host/asm_operand_parser.h"

#include <cstdint>
#include <string>

#include "host/asm_numbers.h"
#include "host/asm_registers.h"

namespace {

// Address kinds the library's name callbacks answer.
enum NameAddressKind : int32_t {
    NameNotFound = 0,
    NameLocal = 2,       // out1: offset from EBP
    NameEnumerator = 3,  // out1: value
    NameMember = 4,      // out1: offset in the object
    NameSymbol = 5,      // out1: the SymbolRecord
};

// The library's size codes of named objects; a positive code is a class record.
int32_t constexpr SizeByte = -1, SizeWord = -2, SizeDword = -3, SizeQword = -4;

struct SizeKeyword {
    const char* name;
    uint32_t kind;  // wire memory kind
};

const SizeKeyword SizeKeywords[] = {
    {"byte", 9},  {"sbyte", 9},  {"word", 8},  {"sword", 8},   {"dword", 7},
    {"sdword", 7}, {"real4", 7}, {"qword", 6}, {"real8", 6},   {"tbyte", 5},
    {"real10", 5}, {"xmmword", 10}, {"oword", 10},
};

// A class record: any code but the four sizes and 0 (a record may lie above
// 2 GiB, where its address reads as a negative code).
bool IsClassCode(int32_t sizeCode) { return sizeCode > 0 || sizeCode < SizeQword; }

// Class records and 0 land in the default, so an object as a whole has no operand size.
uint32_t MemoryKindOfSize(int32_t sizeCode) {
    switch (sizeCode) {
    case SizeByte: return 9;
    case SizeWord: return 8;
    case SizeDword: return 7;
    case SizeQword: return 6;
    default: return AsmOperandMemNoSize;
    }
}

std::string TextOf(const AsmToken& token) { return std::string(token.start, token.length); }

// Reports `number` naming the operand text from `first` up to the current token.
bool FailSpan(AsmParseContext& ctx, HostAsmError number, const AsmToken& first) {
    // At End the span runs up to the End token; otherwise it stops after the last consumed token,
    // leaving out blanks before the current one. For [eax*3] the scale error names eax*3.
    const char* end = ctx.Peek().start;
    if (ctx.Peek().kind != AsmTokenKind::End && ctx.at > 0) {
        const AsmToken& last = ctx.tokens[ctx.at - 1];
        end = last.start + last.length;
    }
    size_t length = end > first.start ? static_cast<size_t>(end - first.start) : first.length;
    return FailNaming(ctx, number, first.start, length);
}

bool ParsePostfix(AsmParseContext& ctx, AsmValue& value);

// term := postfix { '*' postfix }
// Errors name the whole term, from `term` on.
bool MultiplyValues(AsmParseContext& ctx, AsmValue& into, const AsmValue& by,
                    const AsmToken& term) {
    // Plain numbers multiply modulo 2 to the 32. In [2*2*eax] this forms 4 first, which then
    // becomes the scale.
    if (IsPureConstant(into) && IsPureConstant(by)) {
        into.constant *= by.constant;
        return true;
    }
    // This may refer to into itself, so the work is done on a copy that is stored back last.
    const AsmValue& constant = IsPureConstant(into) ? into : by;
    AsmValue scaled = IsPureConstant(into) ? by : into;
    // What is scaled must be one bare register: (eax+4)*2 fails on its constant, and eax*2*2 on a
    // scale already set.
    if (!IsPureConstant(constant) || scaled.partCount != 1 || scaled.parts[0].scale != 1 ||
        scaled.constant || scaled.symbol || scaled.member || scaled.isRegister)
        return FailSpan(ctx, AsmErrorBadAddress, term);
    uint32_t scale = constant.constant;
    // An x86 address can encode these four factors and no others.
    if (scale != 1 && scale != 2 && scale != 4 && scale != 8)
        return FailSpan(ctx, AsmErrorBadScale, term);
    scaled.parts[0].scale = static_cast<uint8_t>(scale);
    into = scaled;
    return true;
}

// Adds (or subtracts) one term into the sum; only numbers may be subtracted.
bool AddValues(AsmParseContext& ctx, AsmValue& into, const AsmValue& term, bool negate,
               const AsmToken& token) {
    if (into.isRegister || term.isRegister) return Fail(ctx, AsmErrorBadAddress, token);
    if (negate && !IsPureConstant(term)) return Fail(ctx, AsmErrorBadAddress, token);
    // An x86 address has room for a base and an index, and the record for one symbol. The count
    // check also bounds the append below.
    if (into.partCount + term.partCount > 2 || (into.symbol && term.symbol))
        return Fail(ctx, AsmErrorBadAddress, token);
    // Unsigned arithmetic wraps, so offsets below EBP work: -8 is held as 0FFFFFFF8h, and adding 4
    // gives 0FFFFFFFCh, which is -4.
    into.constant = negate ? into.constant - term.constant : into.constant + term.constant;
    for (int i = 0; i < term.partCount; ++i) into.parts[into.partCount++] = term.parts[i];
    if (term.symbol) {
        into.symbol = term.symbol;
        into.symbolIsCode = term.symbolIsCode;
    }
    into.memory = into.memory || term.memory;
    into.member = into.member || term.member;
    // The first size found wins, so a dword local indexed with [eax] stays a dword.
    if (!into.sizeCode) into.sizeCode = term.sizeCode;
    return true;
}

// A name the library knows: a local, an enumerator, a member, a symbol.
bool ResolveName(AsmParseContext& ctx, const AsmToken& token, AsmValue& value) {
    // The cases below assign the constant rather than add to it, so value must come in without
    // one.
    uint32_t out[3] = {0, 0, 0};
    std::string name = TextOf(token);
    int32_t kind = ctx.names.resolveIdentifier
                       ? ctx.names.resolveIdentifier(name.c_str(), &out[0], &out[1], &out[2])
                       : NameNotFound;
    switch (kind) {
    case NameLocal:
        // A local uses up one of the two register places, which leaves one for an index.
        value.parts[value.partCount++] = {AsmMaskEbp, 1};
        value.constant = out[0];
        value.memory = true;
        value.sizeCode = static_cast<int32_t>(out[1]);
        return true;
    case NameEnumerator:
        value.constant = out[0];
        return true;
    case NameMember:
        value.constant = out[0];
        value.member = true;
        value.memory = true;
        value.sizeCode = static_cast<int32_t>(out[1]);
        return true;
    case NameSymbol:
        value.symbol = out[0];
        // A size code of 0 marks a function or label, which can become a code target; a symbol
        // with a size is a variable in memory.
        value.symbolIsCode = out[1] == 0;
        value.memory = out[1] != 0;
        value.sizeCode = static_cast<int32_t>(out[1]);
        return true;
    default:
        return Fail(ctx, AsmErrorUnknownName, token);
    }
}

// '.' name: a member of the value's class, a class that names the type of
// the value, or a member found by its name alone.
bool AccessMember(AsmParseContext& ctx, const AsmToken& token, AsmValue& value) {
    if (token.kind != AsmTokenKind::Name) return Fail(ctx, AsmErrorUnexpectedToken, token, "名字");
    std::string name = TextOf(token);
    uint32_t out[3] = {0, 0, 0};
    // Once the class is known the lookup stays inside it, and a missing name is an error rather
    // than a cue to try the looser ways below.
    if (IsClassCode(value.sizeCode)) {
        void* classRecord = reinterpret_cast<void*>(static_cast<uintptr_t>(value.sizeCode));
        if (!ctx.names.resolveMember ||
            !HostSaidTrue(ctx.names.resolveMember(classRecord, name.c_str(), &out[0], &out[1],
                                                  &out[2])))
            return Fail(ctx, AsmErrorNotAMember, token);
        value.constant += out[0];
        value.sizeCode = static_cast<int32_t>(out[1]);
        value.memory = true;
        return true;
    }
    int32_t type = ctx.names.typeSize ? ctx.names.typeSize(name.c_str()) : 0;
    // In [eax].T.x, with T a class, the first dot adds no offset but gives the value T's record,
    // and the second dot then finds x in it.
    if (IsClassCode(type)) {
        value.sizeCode = type;
        value.memory = true;
        return true;
    }
    AsmValue member;
    if (!ResolveName(ctx, token, member)) return false;
    // A local or a symbol has an address of its own, which must not be added as if it were an
    // offset in the object.
    if (!member.member) return Fail(ctx, AsmErrorNotAMember, token);
    value.constant += member.constant;
    value.sizeCode = member.sizeCode;
    value.memory = true;
    return true;
}

// st | st '(' number ')'
bool ParseFpuRegister(AsmParseContext& ctx, AsmValue& value) {
    const AsmToken& st = ctx.Next();
    uint32_t number = 0;
    // Without parentheses number stays 0, so st means ST(0).
    if (IsPunct(ctx.Peek(), '(')) {
        ctx.Next();
        const AsmToken& digit = ctx.Next();
        if (digit.kind != AsmTokenKind::Number || !ReadAsmInteger(TextOf(digit), ctx.numberValue, number) ||
            number > 7)
            return Fail(ctx, AsmErrorUnexpectedToken, digit, "0..7");
        if (!Expect(ctx, ')')) return false;
    }
    if (ctx.bracketDepth) return Fail(ctx, AsmErrorBadAddress, st);
    value.isRegister = true;
    value.reg.kind = AsmRegFpu;
    value.reg.base = static_cast<uint8_t>(number);
    return true;
}

bool ParseRegister(AsmParseContext& ctx, const AsmRegister& reg, AsmValue& value) {
    const AsmToken& token = ctx.Next();
    // Inside brackets a register is a term of an address; outside, it is the operand itself.
    // Parentheses do not change the depth, so (eax) is still the register.
    if (ctx.bracketDepth) {
        if (reg.kind != AsmReg32) return Fail(ctx, AsmErrorBadAddress, token);
        value.parts[value.partCount++] = {reg.base, 1};
        return true;
    }
    value.isRegister = true;
    value.reg.kind = reg.kind;
    value.reg.base = reg.base;
    return true;
}

bool ParseNumber(AsmParseContext& ctx, AsmValue& value) {
    const AsmToken& token = ctx.Next();
    std::string text = TextOf(token);
    if (LooksFloating(text) || !ReadAsmInteger(text, ctx.numberValue, value.constant))
        return Fail(ctx, AsmErrorInvalidNumber, token);
    return true;
}

// A quoted text of one to four characters, the first the most significant.
bool ParseCharacters(AsmParseContext& ctx, AsmValue& value) {
    const AsmToken& token = ctx.Next();
    if (token.text.empty() || token.text.size() > 4)
        return Fail(ctx, AsmErrorValueOutOfRange, token);
    // The unsigned byte type keeps GBK bytes from sign-extending over the earlier ones. 'AB' gives
    // 4142h.
    for (unsigned char c : token.text) value.constant = (value.constant << 8) | c;
    return true;
}

// 'offset' postfix: the address of a symbol or the offset of a member, as a number.
bool ParseOffset(AsmParseContext& ctx, AsmValue& value) {
    const AsmToken& keyword = ctx.Next();
    if (!ParsePostfix(ctx, value)) return false;
    // A local's address depends on EBP at run time, so it has no constant offset.
    if (value.partCount || value.isRegister) return FailSpan(ctx, AsmErrorNotAConstant, keyword);
    value.memory = false;
    // With the flag cleared, the offset in [ecx + offset x] counts as a plain number, and [offset
    // x] gets no EBX base.
    value.member = false;
    value.sizeCode = 0;
    return true;
}

// '[' expression ']' | '(' expression ')'
bool ParseGroup(AsmParseContext& ctx, AsmValue& value) {
    bool bracket = IsPunct(ctx.Next(), '[');
    if (bracket) ++ctx.bracketDepth;
    bool ok = ParseAsmExpression(ctx, value) && Expect(ctx, bracket ? ']' : ')');
    if (bracket) {
        // Undone on failure too, so that the depth again matches the brackets still open.
        --ctx.bracketDepth;
        // This makes [5] the memory at address 5 and not the number 5.
        value.memory = true;
    }
    return ok;
}

// primary := number | quoted | register | st ['(' n ')'] | 'offset' postfix
//          | name | '[' expression ']' | '(' expression ')'
bool ParsePrimary(AsmParseContext& ctx, AsmValue& value) {
    const AsmToken& token = ctx.Peek();
    switch (token.kind) {
    case AsmTokenKind::Number: return ParseNumber(ctx, value);
    case AsmTokenKind::Quoted: return ParseCharacters(ctx, value);
    case AsmTokenKind::Punct:
        if (IsPunct(token, '[') || IsPunct(token, '(')) return ParseGroup(ctx, value);
        return Fail(ctx, AsmErrorUnexpectedToken, token);
    case AsmTokenKind::Name:
        break;
    default:
        return Fail(ctx, AsmErrorUnexpectedToken, token, "操作数");
    }
    // Keywords and registers are tried before the library is asked, so a variable that shares such
    // a name cannot be reached by it.
    if (IsWord(token, "st")) return ParseFpuRegister(ctx, value);
    if (IsWord(token, "offset")) return ParseOffset(ctx, value);
    if (const AsmRegister* reg = FindAsmRegister(token.start, token.length))
        return ParseRegister(ctx, *reg, value);
    ctx.Next();
    return ResolveName(ctx, token, value);
}

// postfix := primary { '[' expression ']' | '.' name }
bool ParsePostfix(AsmParseContext& ctx, AsmValue& value) {
    if (!ParsePrimary(ctx, value)) return false;
    for (;;) {
        const AsmToken& token = ctx.Peek();
        if (IsPunct(token, '[')) {
            AsmValue index;
            // The index is one more term of the same sum: a local at EBP-16 followed by [4] gives
            // EBP-12.
            if (!ParseGroup(ctx, index) || !AddValues(ctx, value, index, false, token)) return false;
        } else if (IsPunct(token, '.')) {
            ctx.Next();
            if (!AccessMember(ctx, ctx.Next(), value)) return false;
        } else {
            return true;
        }
    }
}

// term := postfix { '*' postfix }
bool ParseTerm(AsmParseContext& ctx, AsmValue& value) {
    const AsmToken& term = ctx.Peek();
    if (!ParsePostfix(ctx, value)) return false;
    while (IsPunct(ctx.Peek(), '*')) {
        ctx.Next();
        AsmValue factor;
        if (!ParsePostfix(ctx, factor) || !MultiplyValues(ctx, value, factor, term)) return false;
    }
    return true;
}

// The registers of an address as base, index and scale.
bool PlaceAddressParts(AsmParseContext& ctx, const AsmValue& value, const AsmToken& first,
                       HostAsmOperand& out) {
    AsmAddressPart base{0, 0}, index{0, 0};
    for (int i = 0; i < value.partCount; ++i) {
        const AsmAddressPart& part = value.parts[i];
        // The first unscaled register becomes the base and a further one the index: [eax*4+ebx]
        // gives base EBX, index EAX, scale 4. Two scaled registers find no place and fail.
        if (part.scale == 1 && !base.mask) base = part;
        else if (!index.mask) index = part;
        else return FailSpan(ctx, AsmErrorBadAddress, first);
    }
    // ESP cannot be encoded as an index. In [eax+esp] it trades places with EAX; in [esp*2] and
    // [esp+esp] it is still the index afterwards, and the operand fails.
    if (index.mask == AsmMaskEsp && index.scale == 1) std::swap(base, index);
    if (index.mask == AsmMaskEsp) return FailSpan(ctx, AsmErrorBadAddress, first);
    // A register written in the address takes the place of this default, so [ecx+x] reaches the
    // member through ECX and not EBX.
    if (!base.mask && !index.mask && value.member && !value.symbol) base = {AsmMaskEbx, 1};
    out.base = base.mask;
    out.index = index.mask;
    out.scale = index.mask ? index.scale : 0;
    return true;
}

// What may stand before an operand's expression.
struct OperandPrefix {
    uint32_t memoryKind = 0;   // from size 'ptr'
    int32_t classRecord = 0;   // from a class name before 'ptr'
    uint32_t jumpKind = AsmOperandCodeTarget;
    bool segment = false;
};

// size 'ptr': a size keyword, or a type the library names.
bool ParseSizePointer(AsmParseContext& ctx, OperandPrefix& prefix) {
    const AsmToken& name = ctx.Next();
    ctx.Next();  // 'ptr'
    for (const SizeKeyword& size : SizeKeywords) {
        if (IsWord(name, size.name)) {
            prefix.memoryKind = size.kind;
            return true;
        }
    }
    std::string text = TextOf(name);
    int32_t type = ctx.names.typeSize ? ctx.names.typeSize(text.c_str()) : 0;
    if (type == 0) return Fail(ctx, AsmErrorUnknownType, name);
    // A class type leaves the size to what is reached in the object.
    if (IsClassCode(type)) prefix.classRecord = type;
    else prefix.memoryKind = MemoryKindOfSize(type);
    return true;
}

// segment ':' — FS and GS go into the record; ES, DS and SS share one flat
// memory and need no prefix; CS is refused.
bool ParseSegmentOverride(AsmParseContext& ctx, const AsmRegister& reg, OperandPrefix& prefix) {
    const AsmToken& token = ctx.Next();
    ctx.Next();  // ':'
    uint32_t field = reg.base == AsmSegmentFs ? 4 : reg.base == AsmSegmentGs ? 8 : 0;
    // These bits belong to the whole instruction, so two operands may repeat one override but may
    // not mix FS with GS.
    uint32_t present = ctx.record->prefixes & 12u;
    if (reg.base == AsmSegmentCs || (field && present && present != field))
        return Fail(ctx, AsmErrorBadSegment, token);
    ctx.record->prefixes |= field;
    // Set for ES, DS and SS too, though they add no bit, so that ds:5 is read as memory and not as
    // the number 5.
    prefix.segment = true;
    return true;
}

bool ParseOperandPrefix(AsmParseContext& ctx, OperandPrefix& prefix) {
    if (IsWord(ctx.Peek(), "short")) {
        ctx.Next();
        prefix.jumpKind = AsmOperandCodeShort;
    } else if (IsWord(ctx.Peek(), "near")) {
        ctx.Next();
        prefix.jumpKind = AsmOperandCodeNear;
        if (IsWord(ctx.Peek(), "ptr")) ctx.Next();
    } else if (ctx.Peek().kind == AsmTokenKind::Name && IsWord(ctx.Peek(1), "ptr")) {
        if (!ParseSizePointer(ctx, prefix)) return false;
    }
    for (;;) {
        const AsmToken& token = ctx.Peek();
        const AsmRegister* reg =
            token.kind == AsmTokenKind::Name ? FindAsmRegister(token.start, token.length) : nullptr;
        // The colon tells the override in fs:[0] from the plain register in mov ds, ax.
        if (!reg || reg->kind != AsmRegSegment || !IsPunct(ctx.Peek(1), ':')) return true;
        if (prefix.segment) return Fail(ctx, AsmErrorBadSegment, token);
        if (!ParseSegmentOverride(ctx, *reg, prefix)) return false;
    }
}

// The operand a finished value and its prefix make.
bool MakeOperand(AsmParseContext& ctx, const AsmValue& value, const OperandPrefix& prefix,
                 const AsmToken& first, HostAsmOperand& out) {
    if (value.isRegister) {
        if (prefix.memoryKind || prefix.segment) return FailSpan(ctx, AsmErrorBadAddress, first);
        out = value.reg;
        return true;
    }
    bool memory = value.memory || prefix.memoryKind || prefix.segment;
    if (value.symbolIsCode && !memory) {
        if (value.partCount) return FailSpan(ctx, AsmErrorBadAddress, first);
        out.kind = prefix.jumpKind;
        out.value = value.constant;
        out.extra = value.symbol;
        return true;
    }
    // HostParseAsmLine zeroed the record, so the base, index and scale of an immediate stay 0.
    out.value = value.constant;
    out.extra = value.symbol;
    if (!memory) {
        out.kind = AsmOperandImm32;
        return true;
    }
    // A written size beats the declared one: byte ptr before a dword local gives kind 9.
    out.kind = prefix.memoryKind ? prefix.memoryKind : MemoryKindOfSize(value.sizeCode);
    return PlaceAddressParts(ctx, value, first, out);
}

}  // namespace

// The size code is left out of the test, because a class name before ptr can set it before a
// number is read.
bool IsPureConstant(const AsmValue& value) {
    return !value.partCount && !value.symbol && !value.memory && !value.member && !value.isRegister;
}

bool ParseAsmExpression(AsmParseContext& ctx, AsmValue& value) {
    // A sign is accepted at the start of an expression but not before a later factor, so 5*-2
    // fails. It covers the whole first term: -2*3+10 is -6+10, which gives 4.
    bool negate = IsPunct(ctx.Peek(), '-');
    const AsmToken& sign = ctx.Peek();
    if (negate || IsPunct(ctx.Peek(), '+')) ctx.Next();
    if (!ParseTerm(ctx, value)) return false;
    if (negate) {
        if (!IsPureConstant(value)) return Fail(ctx, AsmErrorBadAddress, sign);
        value.constant = 0u - value.constant;
    }
    // Stops without an error at the first token that cannot continue the sum; the caller checks
    // for the closing bracket or comma.
    while (IsPunct(ctx.Peek(), '+') || IsPunct(ctx.Peek(), '-')) {
        const AsmToken& op = ctx.Next();
        AsmValue term;
        if (!ParseTerm(ctx, term) || !AddValues(ctx, value, term, IsPunct(op, '-'), op))
            return false;
    }
    return true;
}

bool ParseAsmOperand(AsmParseContext& ctx, HostAsmOperand& out) {
    const AsmToken& first = ctx.Peek();
    OperandPrefix prefix;
    AsmValue value;
    if (!ParseOperandPrefix(ctx, prefix)) return false;
    // Set before parsing, so that T ptr [ecx].x has a class when the dot is reached: the brackets
    // add ECX, then AccessMember adds the offset of x and replaces the class with the size code of
    // x.
    if (prefix.classRecord) value.sizeCode = prefix.classRecord;
    if (!ParseAsmExpression(ctx, value)) return false;
    return MakeOperand(ctx, value, prefix, first, out);
}
