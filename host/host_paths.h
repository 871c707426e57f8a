// Paths as the host handles them. On Windows paths are in the system's code
// page (GBK): '/' and '\' both separate, and the trail byte of a double-byte
// character (which may be 0x5C, the backslash) is never a separator.
// Elsewhere only '/' separates and the bytes are the file system's.
#pragma once
#include <string>

// Where the last component begins: one past the last separator, or 0.
size_t PathNameStart(const std::string& path);

// The directory part with its closing separator ("" for a bare name).
std::string PathDirectory(const std::string& path);

// The last component.
std::string PathFileName(const std::string& path);

// The name inside the directory; a directory that already ends in a separator
// (or is empty) is joined without another.
std::string JoinPath(const std::string& directory, const std::string& name);

// On Windows: from a root ("\dir", "/dir", "\\server") or with a drive ("C:");
// elsewhere: starting with '/'.
bool IsAbsolutePath(const char* path);
