#include "preprocessor/token_stream.h"

SourcePosition CurrentTokenPosition;
