/*
 * Asks the operating system for the volume and file number behind a path, and when that lookup
 * fails, uses the parent directory's numbers plus the last name. IdentifyFile builds the identity
 * and SameFile compares two of them. The platform branches supply only the lookup, the separators
 * and the name folding.
 */
#include "output/file_identity.h"

#include <cctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

#ifdef _WIN32
// Volume serial number and file index of an existing file or directory.
bool IdentifyExisting(const std::string& path, FileIdentity& id) {
    // Zero access is enough to query the file's numbers, and the backup flag is what lets Windows
    // open a directory, which the fallback needs.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) return false;
    id.known = true;
    id.device = info.dwVolumeSerialNumber;
    id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}
bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }
// Windows names ignore letter case.
std::string ComparableName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}
#else
bool IdentifyExisting(const std::string& path, FileIdentity& id) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    id.known = true;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.file = static_cast<uint64_t>(st.st_ino);
    return true;
}
bool IsSeparator(char c) { return c == '/'; }
std::string ComparableName(std::string name) { return name; }
#endif

}  // namespace

FileIdentity IdentifyFile(const char* path) {
    FileIdentity id;
    if (!path || !*path) return id;
    std::string p = path;
    if (IdentifyExisting(p, id)) return id;
    size_t cut = p.size();
    while (cut > 0 && !IsSeparator(p[cut - 1])) --cut;
    // The separator stays with the directory: "out/a" splits into "out/" and "a", and "/a" keeps
    // "/" as its directory.
    std::string name = p.substr(cut);
    std::string directory = cut == 0 ? "." : p.substr(0, cut);
    // Neither a trailing separator nor a dot name leaves a name for a new file.
    if (name.empty() || name == "." || name == ".." || !IdentifyExisting(directory, id)) {
        id = FileIdentity();
        return id;
    }
    id.pendingName = ComparableName(name);
    return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    // Comparing the pending name keeps two absent files of one directory apart.
    return a.known && b.known && a.device == b.device && a.file == b.file &&
           a.pendingName == b.pendingName;
}
