// Texts of the diagnostics the compiler adds above the fixed catalogue.
#include "core/message_texts.h"

const MessageText MessageTextsBeyond274[] = {
    {280, "'%N'是函数，不能使用mutable修饰。", nullptr},
};
const size_t MessageTextsBeyond274Count = sizeof MessageTextsBeyond274 / sizeof MessageTextsBeyond274[0];
