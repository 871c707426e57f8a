#include "host/asm_error_text.h"

#include <cstdio>
#include <cstring>

namespace {

struct AsmErrorText {
    int32_t number;
    const char* text;  // GBK
};

const AsmErrorText AsmErrorTexts[] = {
    // "操作数形式无法编码，或跳转目标超出范围"
    {HostAsmErrorNotEncodable,
     "\xB2\xD9\xD7\xF7\xCA\xFD\xD0\xCE\xCA\xBD\xCE\xDE\xB7\xA8\xB1\xE0\xC2\xEB\xA3\xAC"
     "\xBB\xF2\xCC\xF8\xD7\xAA\xC4\xBF\xB1\xEA\xB3\xAC\xB3\xF6\xB7\xB6\xCE\xA7"},
};

// "未知的汇编错误 " followed by the number.
const char* const UnknownAsmErrorPrefix = "\xCE\xB4\xD6\xAA\xB5\xC4\xBB\xE3\xB1\xE0\xB4\xED\xCE\xF3 ";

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
