#include "host/asm_error_text.h"

#include <cstdio>
#include <cstring>

namespace {

struct AsmErrorText {
    int32_t number;
    const char* text;  // GBK
};

const AsmErrorText AsmErrorTexts[] = {
    {HostAsmErrorNotEncodable, "操作数形式无法编码，或跳转目标超出范围"},
    {HostAsmErrorShortExternal, "短跳转不能指向其他单元的符号"},
};

// Followed by the number.
const char* const UnknownAsmErrorPrefix = "未知的汇编错误 ";

}  // namespace

extern "C" int32_t VOREL_CDECL HostAsmErrorText(int32_t kind, int32_t number, int32_t p1,
                                                int32_t p2, char* buffer1024) {
    if (!buffer1024) return 0;
    for (const AsmErrorText& entry : AsmErrorTexts) {
        if (entry.number == number) {
            std::snprintf(buffer1024, 1024, "%s", entry.text);
            return 1;
        }
    }
    std::snprintf(buffer1024, 1024, "%s%d", UnknownAsmErrorPrefix, static_cast<int>(number));
    return 0;
}
