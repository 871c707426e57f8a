// Temporary: the texts of this range are not in the catalogue yet.
#include "core/message_texts.h"

const MessageText MessageTexts91To180[] = {{0, nullptr, nullptr}};
const size_t MessageTexts91To180Count = 0;
