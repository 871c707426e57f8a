// Temporary bodies until the precompiled-header writer and reader are built:
// both report that they cannot run.
#include "output/precompiled_header.h"

bool ReadPrecompiledHeader(std::FILE*, ErrorRecord&, std::vector<std::string>&) { return false; }

bool WritePrecompiledHeader(ErrorRecord&) { return false; }
