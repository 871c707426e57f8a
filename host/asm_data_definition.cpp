/*
 * Reads the comma-separated items of a db, dw or dd line into a byte vector, then copies count and
 * bytes into the host's instruction record. AsmDataWidth turns the keyword into the width that
 * ParseAsmDataDefinition takes, and that function loops over ParseDataItem, which tries text, then
 * float, then expression. The record is filled here only after the last item is accepted, so a
 * failing item never leaves half a list copied.
 */
#include "host/asm_data_definition.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/asm_numbers.h"
#include "host/asm_operand_parser.h"

const char AsmDataMnemonic[] = "`數據";

namespace {

constexpr int32_t DataFailed = -1;
// This code and the next are returned without an error being reported here, so the caller has to
// handle them itself.
constexpr int32_t DataTooLong = -2;
constexpr int32_t DataUsesAddress = -3;
constexpr size_t CountOffset = 36;  // in the record: the byte count, then the bytes
constexpr size_t BytesOffset = 40;
static_assert(BytesOffset + AsmDataCapacity <= sizeof(HostAsmRecord), "data fits the record");

struct DataItemContext {
    AsmParseContext& ctx;
    uint32_t width;
    std::vector<uint8_t>& bytes;
};

// Low byte first: 0x1234 at width 2 appends 34 12. Higher bytes are dropped silently, so the range
// must be checked before.
void AppendValue(std::vector<uint8_t>& bytes, uint32_t value, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// True when the value fits `width` bytes as a signed or an unsigned number.
bool FitsWidth(uint32_t value, uint32_t width) {
    // Every 32-bit value fits four bytes, and the shift 1u << 32 below would be undefined.
    if (width >= 4) return true;
    int32_t half = 1 << (8 * width - 1);
    int32_t signedValue = static_cast<int32_t>(value);
    // For db, half is 128: -128 (0xFFFFFF80) passes the signed test and 255 the unsigned one,
    // while -129 and 256 fail both.
    return (signedValue >= -half && signedValue < half) || value < (1u << (8 * width));
}

bool IsItemEnd(const AsmToken& token) {
    return token.kind == AsmTokenKind::End || IsPunct(token, ',');
}

// ['-'] floating-number, in dd only: the bits of a float.
bool ParseFloatItem(DataItemContext& item) {
    bool negate = IsPunct(item.ctx.Peek(), '-');
    if (negate) item.ctx.Next();
    const AsmToken& number = item.ctx.Next();
    uint32_t bits = 0;
    if (!ReadAsmFloat(std::string(number.start, number.length), item.ctx.numberValue, bits))
        return Fail(item.ctx, AsmErrorInvalidNumber, number);
    // Flips only the sign bit: 1.0 is 0x3F800000, so -1.0 is stored as 0xBF800000.
    if (negate) bits ^= 0x80000000u;
    AppendValue(item.bytes, bits, 4);
    return true;
}

bool IsFloatItem(const DataItemContext& item) {
    size_t at = IsPunct(item.ctx.Peek(), '-') ? 1 : 0;
    const AsmToken& number = item.ctx.Peek(at);
    // Looks ahead without consuming. The number must be the whole item, so `1.5 + 2` goes to the
    // expression parser instead.
    return item.width == 4 && number.kind == AsmTokenKind::Number &&
           LooksFloating(std::string(number.start, number.length)) && IsItemEnd(item.ctx.Peek(at + 1));
}

// item := text (db) | float (dd) | expression. Returns 0, or a failure code.
int32_t ParseDataItem(DataItemContext& item) {
    AsmParseContext& ctx = item.ctx;
    const AsmToken& first = ctx.Peek();
    // Only a quoted token standing alone is text, one byte per character byte; followed by an
    // operator, it is left to the expression parser.
    if (item.width == 1 && first.kind == AsmTokenKind::Quoted && IsItemEnd(ctx.Peek(1))) {
        ctx.Next();
        item.bytes.insert(item.bytes.end(), first.text.begin(), first.text.end());
        return 0;
    }
    if (IsFloatItem(item)) return ParseFloatItem(item) ? 0 : DataFailed;
    AsmValue value;
    if (!ParseAsmExpression(ctx, value)) return DataFailed;
    if (value.symbol) return DataUsesAddress;
    if (!IsPureConstant(value)) {
        // The error names the source from the item's first token up to the token where parsing
        // stopped, not just one token.
        FailNaming(ctx, AsmErrorNotAConstant, first.start,
                   static_cast<size_t>(ctx.Peek().start - first.start));
        return DataFailed;
    }
    if (!FitsWidth(value.constant, item.width)) {
        FailNaming(ctx, AsmErrorValueOutOfRange, first.start,
                   static_cast<size_t>(ctx.Peek().start - first.start));
        return DataFailed;
    }
    AppendValue(item.bytes, value.constant, item.width);
    return 0;
}

}  // namespace

uint32_t AsmDataWidth(const AsmToken& token) {
    if (IsWord(token, "db")) return 1;
    if (IsWord(token, "dw")) return 2;
    if (IsWord(token, "dd")) return 4;
    return 0;
}

int32_t ParseAsmDataDefinition(AsmParseContext& ctx, uint32_t width) {
    std::vector<uint8_t> bytes;
    DataItemContext item{ctx, width, bytes};
    for (;;) {
        int32_t result = ParseDataItem(item);
        if (result != 0) return result;
        if (ctx.AtEnd()) break;
        if (!Expect(ctx, ',')) return DataFailed;
    }
    // Checked after the loop, so an error in a later item is returned in preference to the length.
    if (bytes.size() > AsmDataCapacity) return DataTooLong;
    uint8_t* record = reinterpret_cast<uint8_t*>(ctx.record);
    std::memcpy(ctx.record->mnemonic, AsmDataMnemonic, sizeof AsmDataMnemonic);
    uint32_t count = static_cast<uint32_t>(bytes.size());
    std::memcpy(record + CountOffset, &count, 4);
    // The count can be zero, since an empty quoted text in db adds no bytes.
    if (count) std::memcpy(record + BytesOffset, bytes.data(), count);
    return 0;
}
