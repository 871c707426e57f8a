// Temporary: the texts of this range are not in the catalogue yet.
#include "core/message_texts.h"

const MessageText MessageTexts181To274[] = {{0, nullptr, nullptr}};
const size_t MessageTexts181To274Count = 0;
