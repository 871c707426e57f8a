#include "host/include_resolver.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

std::vector<std::string> HostIncludeDirectories;

namespace {

constexpr size_t ResolvedPathCapacity = 512;

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

#ifdef _WIN32
// Windows paths are in the system's code page, GBK: either slash separates,
// and the trail byte of a double-byte character (which may be 0x5C, the
// backslash) is never a separator.
constexpr char NativeSeparator = '\\';
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Where the last component begins: one past the last separator, or 0.
size_t NameStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) ++i;
        else if (IsSeparator(path[i])) start = i + 1;
    }
    return start;
}

// "\\server", "\\dir" and "/dir" from the root, "C:..." with a drive.
bool IsAbsolute(const char* name) {
    return IsSeparator(name[0]) || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
}
#else
constexpr char NativeSeparator = '/';

size_t NameStart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool IsAbsolute(const char* name) { return name[0] == '/'; }
#endif

std::string DirectoryOf(const std::string& path) { return path.substr(0, NameStart(path)); }

// A directory that already ends in a separator is joined without another.
std::string Join(const std::string& directory, const char* name) {
    if (directory.empty() || NameStart(directory) == directory.size()) return directory + name;
    return directory + NativeSeparator + name;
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
    if (IsAbsolute(name)) return IsRegularFile(name) && Answer(name, buffer512);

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
