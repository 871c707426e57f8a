// A directory of one's own for the files of one run of the tool (its target
// and the compile's temporary files): made fresh with a unique name under the
// temporary folder ($TMPDIR or /tmp; on Windows the user's temporary folder),
// so that runs at once never share a file and the source's folder is never
// written. It is removed with what it holds when the object goes, and also
// when the process is ended by SIGINT or SIGTERM (Ctrl-C or Ctrl-Break on
// Windows) while it exists.
#pragma once
#include <string>

class PrivateDirectory {
public:
    PrivateDirectory() = default;
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    ~PrivateDirectory();

    // Makes the directory under `parent` (empty: the temporary folder); false
    // with a message. Only one private directory exists at a time.
    bool Create(const std::string& parent, std::string& error);
    // A file of the directory, `name` inside it; the file is removed with the
    // directory (at most a few names are remembered).
    std::string File(const std::string& name);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The interrupt the tool received (SIGINT or SIGTERM), 0 while none. A run in
// progress looks at it between its slices and stops; the private directory is
// then removed as the tool returns.
int PendingInterrupt();
// While false (the default), an interrupt removes the private directory and
// ends the process at once; while true it only sets PendingInterrupt, for a
// run that stops by itself.
void DeferInterrupts(bool defer);
