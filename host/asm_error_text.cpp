/*
 * Turns an assembler error number and its two parameters into a message in the caller's buffer.
 * HostAsmErrorText searches the table for the number, and QuotedName builds the offending text
 * that replaces the entry's placeholder. A number absent from the table still produces a message,
 * but the return value is then 0 instead of 1.
 */
#include "host/asm_error_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t ErrorTextBufferSize = 1024;
// The longest piece of a line quoted in a text, so that the message around it fits.
constexpr size_t LongestQuotedText = 200;

struct AsmErrorText {
    int32_t number;
    const char* text;  // GBK; "%s" stands for the named text in quotes
};

// Each text is passed to snprintf as the format with a single string argument, so an entry may
// hold at most one %s and no other conversion; a literal percent sign must be doubled.
const AsmErrorText AsmErrorTexts[] = {
    {HostAsmErrorNotEncodable, "操作数形式无法编码，或跳转目标超出范围"},
    {AsmErrorLineTooLong, "汇编行过长（最多 %s 个字符）"},
    {AsmErrorUnknownMnemonic, "未知的指令 %s"},
    {AsmErrorUnexpectedToken, "此处不应出现 %s"},
    {AsmErrorLineEndsEarly, "汇编行意外结束，缺少 %s"},
    {AsmErrorUnknownName, "未定义的名字 %s"},
    {AsmErrorInvalidNumber, "无效的数字 %s"},
    {AsmErrorBadAddress, "%s 不能用在内存地址中"},
    {AsmErrorBadScale, "无效的比例因子 %s（只能是 1、2、4 或 8）"},
    {AsmErrorTooManyOperands, "操作数过多，从 %s 起"},
    {AsmErrorBadSegment, "不支持的段前缀 %s"},
    {AsmErrorNotAMember, "%s 不是该类的数据成员"},
    {AsmErrorUnknownType, "%s 不是类型名"},
    {AsmErrorValueOutOfRange, "数值 %s 超出操作数的范围"},
    {AsmErrorNotAConstant, "%s 没有固定的地址"},
    {AsmErrorLabelInLine, "标号 %s 只能写在汇编块中一行的开头"},
    {AsmErrorUnclosedQuote, "引号未闭合：%s"},
    {AsmErrorPrefixAlone, "前缀 %s 之后缺少指令"},
    {HostAsmErrorShortExternal, "短跳转不能指向其他单元的符号"},
};

// Followed by the number.
const char* const UnknownAsmErrorPrefix = "未知的汇编错误 ";

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The named text in quotes, cut after whole characters when it is long.
std::string QuotedName(int32_t p1, int32_t p2) {
    if (p1 == 0 || p2 <= 0) return std::string();
    // The cast through uint32_t keeps an address with its top bit set from being sign-extended
    // where pointers are 64 bits wide.
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint32_t>(p1)));
    size_t length = static_cast<size_t>(p2);
    size_t cut = 0;
    while (cut < length && cut < LongestQuotedText) {
        size_t step = IsGbkLead(static_cast<unsigned char>(text[cut])) && cut + 1 < length ? 2 : 1;
        // A two-byte character is never split: with 199 bytes taken, a pair would make 201, so the
        // cut stays at 199 and the dots follow.
        if (cut + step > LongestQuotedText) break;
        cut += step;
    }
    std::string quoted = "'" + std::string(text, cut);
    if (cut < length) quoted += "...";
    return quoted + "'";
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostAsmErrorText(int32_t kind, int32_t number, int32_t p1,
                                                int32_t p2, char* buffer1024) {
    if (!buffer1024) return 0;
    for (const AsmErrorText& entry : AsmErrorTexts) {
        if (entry.number != number) continue;
        // For this error p2 is the limit to print, not a length, and must not reach QuotedName.
        std::string name = number == AsmErrorLineTooLong ? std::to_string(p2) : QuotedName(p1, p2);
        std::snprintf(buffer1024, ErrorTextBufferSize, entry.text, name.c_str());
        return 1;
    }
    // The buffer is filled here too, despite the 0 returned below.
    std::snprintf(buffer1024, ErrorTextBufferSize, "%s%d", UnknownAsmErrorPrefix,
                  static_cast<int>(number));
    return 0;
}
