// Whether two paths name the same file, by the file itself rather than by the
// spelling of the path: a link, a "..", a second spelling of a directory or a
// different letter case on Windows all name the same file.
#pragma once
#include <cstdint>
#include <string>

// The identity of the file a path names. An existing file is known by its
// device and file number; a file not yet there by its directory's identity and
// its own name.
struct FileIdentity {
    bool known = false;  // false when neither the file nor its directory exists
    uint64_t device = 0;
    uint64_t file = 0;
    std::string pendingName;  // the last path component of a file not yet there
};

FileIdentity IdentifyFile(const char* path);
// True when both identities are known and name the same file.
bool SameFile(const FileIdentity& a, const FileIdentity& b);
