// Diagnostic reporting: the error count, the reporting switches and the
// stack-depth guard every recursive parser runs on entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_record.h"

// The diagnostics' per-compile state, reset by value when a compile starts.
struct DiagnosticState {
    // Diagnostics delivered to the host since the compile began.
    int32_t ErrorCount = 0;
    // Diagnostics reported since the compile began, whether delivered, held,
    // counted by a speculation or dropped: a parse that made none left no report.
    uint32_t ReportsMade = 0;
    // Once set, nothing more is delivered for the rest of the compile.
    uint8_t ReportingStopped = 0;
    // One counter per speculative instantiation in progress; errors are counted on the top.
    std::vector<int32_t> SpeculationErrorStack;
    // While set, ReportDiagnostic keeps reports here instead of delivering them
    // (268 excepted): a parse whose tokens are given back, or which may lose to
    // another alternative, holds what it reported until its fate is known.
    std::vector<ErrorRecord>* HeldDiagnostics = nullptr;
};
extern DiagnosticState DiagnosticReports;

// Stack address recorded by the compile driver (0 leaves the depth guard unarmed).
extern uintptr_t NestingGuardBase;

// Stack used since NestingGuardBase beyond which parsing stops with diagnostic 268.
constexpr intptr_t NestingStackLimit = 0xFC000;
// Parsing also stops with 268 when less than this is left of the thread's own
// stack: a host calls from deep in its own frames, on a stack that may be no
// larger than the limit (1 MB on Windows). It covers the deepest step the
// compiler takes between two checks, with room to spare.
constexpr uintptr_t NestingStackMargin = 0x20000;

// Delivers (or counts, or drops) an error. True tells the caller to stop.
bool ReportDiagnostic(const ErrorRecord& error);

// Holds the reports of one lookahead; restores the previous holder when it ends.
struct DiagnosticHold {
    std::vector<ErrorRecord> held;
    std::vector<ErrorRecord>* previous;
    DiagnosticHold() : previous(DiagnosticReports.HeldDiagnostics) {
        DiagnosticReports.HeldDiagnostics = &held;
    }
    ~DiagnosticHold() { Release(); }
    // Stops holding (idempotent); what is held stays in `held`.
    void Release() {
        if (DiagnosticReports.HeldDiagnostics == &held)
            DiagnosticReports.HeldDiagnostics = previous;
    }
};
// Lets reports through to the host while it lives, whatever holds them around
// it (speculation still counts them): for work done once whichever lookahead
// first asks for it, whose reports belong to no alternative.
struct DiagnosticHoldSuspension {
    std::vector<ErrorRecord>* previous;
    DiagnosticHoldSuspension() : previous(DiagnosticReports.HeldDiagnostics) {
        DiagnosticReports.HeldDiagnostics = nullptr;
    }
    ~DiagnosticHoldSuspension() { DiagnosticReports.HeldDiagnostics = previous; }
};
// Reports held records in order (to the enclosing holder, if any) and empties
// the list; true when the host said stop.
bool DeliverHeldDiagnostics(std::vector<ErrorRecord>& held);

// Turns a record into its message lines; fills each line's file index (-1 none),
// line and column into the first n entries of the arrays and returns n (1 or 2).
int ComposeDiagnostic(const ErrorRecord& error, std::vector<std::string>& lines,
                      int32_t files[5], int32_t lineNumbers[5], int32_t columns[5]);

// The entry check of every recursive parser: true when the stack is too deep;
// 268 has then been reported at CurrentTokenPosition, reporting is switched off
// and the parser must return -3 without reading a token.
bool NestingGuard();
// True when the stack used since NestingGuardBase is beyond the limit, or the
// thread's stack has less than the margin left (nothing reported).
bool NestingLimitExceeded();
// True when the thread's stack has less than the margin left (false while the
// guard is unarmed; nothing reported).
bool ThreadStackLow();
// NestingGuard for the walks after parsing, whose depth the parser's guard
// has already bounded on a frame of its own: only the thread's own stack
// stops them, so that what fits on a large stack compiles as before.
bool ThreadStackGuard();

// Clears the counters and switches of the reporter.
void ResetDiagnostics();
