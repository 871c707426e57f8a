// The parsers' token stream.
#pragma once
#include "core/parse_outcome.h"
#include "core/token.h"

// Where the last token delivered to a parser stood.
extern SourcePosition CurrentTokenPosition;
