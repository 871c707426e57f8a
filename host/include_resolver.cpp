#include "host/include_resolver.h"

#include <sys/stat.h>

#include <cstring>

std::vector<std::string> HostIncludeDirectories;

namespace {

constexpr size_t ResolvedPathCapacity = 512;

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Join(const std::string& directory, const char* name) {
    if (directory.empty() || directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// Copies a found path into the host buffer; false when it does not fit with its NUL.
bool Answer(const std::string& path, char* buffer) {
    if (path.size() + 1 > ResolvedPathCapacity) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostResolveInclude(const char* currentFile, const char* name,
                                                   char* buffer512, int32_t kind) {
    if (!name || !*name || !buffer512) return 0;
    if (name[0] == '/') return IsRegularFile(name) && Answer(name, buffer512);

    if (kind == 1 && currentFile) {
        std::string beside = DirectoryOf(currentFile) + name;
        if (IsRegularFile(beside)) return Answer(beside, buffer512);
    }
    for (const std::string& directory : HostIncludeDirectories) {
        std::string candidate = Join(directory, name);
        if (IsRegularFile(candidate)) return Answer(candidate, buffer512);
    }
    return 0;
}
