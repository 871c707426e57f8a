// The stand-in host's include resolver: turns an #include name into a path.
#pragma once
#include <string>
#include <vector>

#include "api/vorel.h"

// The directories searched for included files, in order.
extern std::vector<std::string> HostIncludeDirectories;

// IncludeResolverFn: a quoted name is looked for next to the including file,
// then in the include directories; an angle name only in the include
// directories. False when nothing is found or the path would not fit in 512 bytes.
extern "C" int32_t VOREL_CDECL HostResolveInclude(const char* currentFile, const char* name,
                                                   char* buffer512, int32_t kind);
