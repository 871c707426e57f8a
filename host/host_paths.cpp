/*
 * Splits and joins paths around the last separator, which PathNameStart finds for the other
 * functions, so directory and file name put together give back the original path.
 */
#include "host/host_paths.h"

#include <cctype>

namespace {

#ifdef _WIN32
constexpr char NativeSeparator = '\\';
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
#else
constexpr char NativeSeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
// UTF-8 and other file-system bytes never hide a '/' inside a character.
bool IsLeadByte(unsigned char) { return false; }
#endif

}  // namespace

size_t PathNameStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // Skips the trail byte with its lead byte. This is why the scan runs forwards: from the
        // end, a 0x5C trail byte would look like a separator.
        if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) ++i;
        else if (IsSeparator(path[i])) start = i + 1;
    }
    return start;
}

std::string PathDirectory(const std::string& path) { return path.substr(0, PathNameStart(path)); }

std::string PathFileName(const std::string& path) { return path.substr(PathNameStart(path)); }

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty() || PathNameStart(directory) == directory.size()) return directory + name;
    return directory + NativeSeparator + name;
}

bool IsAbsolutePath(const char* path) {
#ifdef _WIN32
    // A drive alone is enough, so "C:a.h" counts too.
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return true;
#endif
    return IsSeparator(path[0]);
}
