/*
 * Turns an include name into the path of an existing regular file by trying candidates in a fixed
 * order; the first hit ends the search, even when its path is too long to return.
 */
#include "host/include_resolver.h"

#include <sys/stat.h>

#include <cstring>

#include "host/host_paths.h"

std::vector<std::string> HostIncludeDirectories;

namespace {

constexpr size_t ResolvedPathCapacity = 512;

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Copies a found path into the host buffer; false when it does not fit with its NUL.
bool Answer(const std::string& path, char* buffer) {
    // The longest path that fits has 511 characters, as 511 + 1 is 512; on failure the buffer
    // stays untouched.
    if (path.size() + 1 > ResolvedPathCapacity) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostResolveInclude(const char* currentFile, const char* name,
                                                   char* buffer512, int32_t kind) {
    if (!name || !*name || !buffer512) return 0;
    // An absolute name is tried only as written, never joined to a directory.
    if (IsAbsolutePath(name)) return IsRegularFile(name) && Answer(name, buffer512);

    if (kind == 1 && currentFile) {
        std::string beside = PathDirectory(currentFile) + name;
        if (IsRegularFile(beside)) return Answer(beside, buffer512);
    }
    for (const std::string& directory : HostIncludeDirectories) {
        std::string candidate = JoinPath(directory, name);
        if (IsRegularFile(candidate)) return Answer(candidate, buffer512);
    }
    return 0;
}
