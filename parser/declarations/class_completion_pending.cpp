// Temporary body until class completion is built: a completed class keeps the
// fields its body gave it.
#include "parser/declarations/class_completion.h"

ParseOutcome CompleteClass(SymbolRecord*, uint8_t) { return ParseParsed; }
