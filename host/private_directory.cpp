/*
 * Makes a uniquely named directory for one run, hands out paths inside it and removes files and
 * directory at the end. Create fills the fixed storage and then installs the interrupt handlers;
 * File adds names to the same storage. The destructor and the handlers share one removal routine
 * that reads only this storage. Because the storage is process-wide, a second directory alive at
 * once would overwrite the first one's record.
 */
#include "host/private_directory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// What an interrupt removes, kept in fixed storage: the handler may only use
// async-signal-safe calls (unlink, rmdir) and must not allocate.
constexpr int MaxFiles = 8;
constexpr size_t MaxPath = 4096;
char Directory[MaxPath];
char Files[MaxFiles][MaxPath];
volatile int FileCount = 0;
volatile std::sig_atomic_t Interrupt = 0;
volatile std::sig_atomic_t Deferred = 0;

// Files go before the directory, because rmdir and RemoveDirectory take only an empty one. Results
// are ignored, so a recorded file that was never created is simply passed over; an empty Directory
// means there is none to remove.
void RemoveEverything() {
    for (int k = 0; k < FileCount; ++k) {
#ifdef _WIN32
        DeleteFileA(Files[k]);
#else
        unlink(Files[k]);
#endif
    }
    if (Directory[0] != '\0') {
#ifdef _WIN32
        RemoveDirectoryA(Directory);
#else
        rmdir(Directory);
#endif
    }
}

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD) {
    Interrupt = SIGINT;
    // TRUE tells the console the event is handled, so the process lives on and the run can end by
    // itself.
    if (Deferred) return TRUE;
    RemoveEverything();
    return FALSE;  // the default handler ends the process
}
#else
void OnSignal(int signal) {
    Interrupt = signal;
    if (Deferred) return;
    RemoveEverything();
    // With the default action restored, the raised signal ends the process as killed by that
    // signal, which is what its parent then sees.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

void InstallHandlers() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

// The user's temporary folder.
std::string TemporaryFolder() {
#ifdef _WIN32
    char buffer[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (length > 0 && length < sizeof buffer) return std::string(buffer, length);
    return ".";
#else
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
#endif
}

// Makes a fresh directory "vorel-XXXXXX" in `parent`; empty when none can be made.
std::string MakeUniqueDirectory(const std::string& parent) {
    std::string pattern = JoinPath(parent, "vorel-XXXXXX");
#ifdef _WIN32
    // No mkdtemp: a name from the process id, the clock and a counter,
    // taken only when CreateDirectory makes it anew.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "vorel-%lx-%lx-%u", GetCurrentProcessId(),
                      static_cast<unsigned long>(GetTickCount()), attempt);
        std::string path = JoinPath(parent, name);
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::string();
#else
    std::string buffer = pattern;
    // mkdtemp writes the chosen name over the six X's in place, so buffer then holds the real
    // path.
    return mkdtemp(&buffer[0]) ? buffer : std::string();
#endif
}

}  // namespace

bool PrivateDirectory::Create(const std::string& parent, std::string& error) {
    std::string folder = parent.empty() ? TemporaryFolder() : parent;
    std::string path = MakeUniqueDirectory(folder);
    if (path.empty() || path.size() >= MaxPath) {
        if (!path.empty()) {
#ifdef _WIN32
            RemoveDirectoryA(path.c_str());
#else
            rmdir(path.c_str());
#endif
        }
        error = "cannot make a temporary directory in " + folder;
        return false;
    }
    path_ = path;
    FileCount = 0;
    std::memcpy(Directory, path.c_str(), path.size() + 1);
    // Handlers go in last, once the record they read is complete.
    InstallHandlers();
    return true;
}

std::string PrivateDirectory::File(const std::string& name) {
    std::string path = JoinPath(path_, name);
    int count = FileCount;
    if (count < MaxFiles && path.size() < MaxPath) {
        // The path is copied before the count rises, so a handler that interrupts in between never
        // sees a half-written name.
        std::memcpy(Files[count], path.c_str(), path.size() + 1);
        FileCount = count + 1;
    }
    return path;
}

PrivateDirectory::~PrivateDirectory() {
    if (path_.empty()) return;
    RemoveEverything();
    FileCount = 0;
    Directory[0] = '\0';
}

int PendingInterrupt() { return Interrupt; }

void DeferInterrupts(bool defer) { Deferred = defer ? 1 : 0; }
