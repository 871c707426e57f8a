/*
 * Passes error records to the host's callback and guards deep recursion against running out of
 * stack. ReportDiagnostic counts each record with a code, then drops it, holds it back or composes
 * its text lines and positions for the host. The guards report through the same path and then stop
 * all further reporting, so that error is the last one the host sees until a reset.
 */
#include "core/diagnostics.h"

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/stage_seam.h"
#include "core/thread_stack.h"

// Zero switches both stack checks off.
uintptr_t NestingGuardBase = 0;
DiagnosticState DiagnosticReports;

namespace {

// The lowest address of the thread's stack, asked of the system once for each
// recorded base (and again after a reset).
uintptr_t StackFloorBase = 0;
uintptr_t StackFloor = 0;

// The path of a file index, or null for -1 and for an index the list does not hold.
const char* FileNameOfIndex(int32_t index) {
    const std::vector<std::string>& names = SourceFileNames();
    if (index < 1 || static_cast<size_t>(index) > names.size()) return nullptr;
    return names[static_cast<size_t>(index) - 1].c_str();
}

}  // namespace

bool ReportDiagnostic(const ErrorRecord& error) {
    if (error.code == 0) return true;
    ++DiagnosticReports.ReportsMade;
    if (DiagnosticReports.ReportingStopped) return false;
    // While a speculative parse is open, the error only raises the innermost count and its text is
    // lost. Nesting too deep bypasses this and the holding below, so it still reaches the host.
    if (error.code != kNestingTooDeep && !DiagnosticReports.SpeculationErrorStack.empty()) {
        ++DiagnosticReports.SpeculationErrorStack.back();
        return false;
    }
    if (DiagnosticReports.HeldDiagnostics && error.code != kNestingTooDeep) {
        DiagnosticReports.HeldDiagnostics->push_back(error);
        return false;
    }
    ++DiagnosticReports.ErrorCount;

    std::vector<std::string> lines;
    int32_t files[5] = {-1, -1, -1, -1, -1};
    int32_t lineNumbers[5] = {-1, -1, -1, -1, -1};
    int32_t columns[5] = {-1, -1, -1, -1, -1};
    int n = ComposeDiagnostic(error, lines, files, lineNumbers, columns);
    if (n < 1) n = 1;
    // The position arrays hold five entries, so the line count is kept within 1 to 5.
    if (n > 5) n = 5;
    lines.resize(static_cast<size_t>(n));

    // line 1, NUL, line 2, NUL, ..., NUL
    std::string block;
    for (const std::string& line : lines) {
        block += line;
        block += '\0';
    }
    // An extra NUL ends the list: lines ab and c give ab, NUL, c, NUL, NUL.
    block += '\0';

    const char* fileNames[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < n; ++i) {
        fileNames[i] = files[i] == -1 ? nullptr : FileNameOfIndex(files[i]);
        if (!fileNames[i]) {
            lineNumbers[i] = -1;
            columns[i] = -1;
        }
    }

    if (!DiagnosticCallback) return false;
    // The text block dies when this function returns, so the host must copy what it wants to keep.
    int32_t answer = DiagnosticCallback(static_cast<int32_t>(error.code), block.data(), fileNames,
                                        lineNumbers, columns);
    return HostSaidTrue(answer);
}

bool ThreadStackLow() {
    if (NestingGuardBase == 0) return false;
    char here = 0;
    if (StackFloorBase != NestingGuardBase) {
        StackFloorBase = NestingGuardBase;
        StackFloor = ThreadStackLowAddress();
    }
    // The address of a local stands in for the stack pointer. A floor of 0 means it is unknown and
    // never counts as low.
    return StackFloor != 0 && reinterpret_cast<uintptr_t>(&here) < StackFloor + NestingStackMargin;
}

bool NestingLimitExceeded() {
    if (NestingGuardBase == 0) return false;
    char here = 0;
    // The stack grows downwards, so the base less the current address is the depth used: base
    // 0x500000 and local 0x4F0000 give 65536 bytes.
    intptr_t used = static_cast<intptr_t>(NestingGuardBase - reinterpret_cast<uintptr_t>(&here));
    return used > NestingStackLimit || ThreadStackLow();
}

namespace {

// 268 at the current token position; reporting stops.
void ReportNestingTooDeep() {
    ErrorRecord error;
    SetErrorAt(error, kNestingTooDeep, CurrentTokenPosition.file,
               static_cast<uint32_t>(CurrentTokenPosition.line),
               static_cast<uint32_t>(CurrentTokenPosition.column));
    ReportDiagnostic(error);
    // Set after the report, because ReportDiagnostic would otherwise discard it.
    DiagnosticReports.ReportingStopped = 1;
}

}  // namespace

bool NestingGuard() {
    if (!NestingLimitExceeded()) return false;
    ReportNestingTooDeep();
    return true;
}

// Unlike NestingGuard, ignores the depth used since the base and reacts only to the end of the
// thread's stack.
bool ThreadStackGuard() {
    if (!ThreadStackLow()) return false;
    ReportNestingTooDeep();
    return true;
}

// HeldDiagnostics must no longer point at this list, or reporting would append to it during the
// loop. Records after a stop are discarded.
bool DeliverHeldDiagnostics(std::vector<ErrorRecord>& held) {
    bool stop = false;
    for (const ErrorRecord& e : held)
        if (ReportDiagnostic(e)) {
            stop = true;
            break;
        }
    held.clear();
    return stop;
}

void ResetDiagnostics() {
    DiagnosticReports = {};
    // Forces the stack floor to be asked for again, as the next compile may run on another thread.
    StackFloorBase = 0;
}
