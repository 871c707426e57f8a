// The stand-in host's diagnostic sink: prints each message line of a
// diagnostic in the usual compiler form and answers stop or go on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "api/vorel.h"

struct DiagnosticSinkSettings {
    std::FILE* out = nullptr;  // where the lines go; null prints to stderr
    int32_t stopAfter = 0;     // answer stop from this many diagnostics on; 0 never stops
    bool msvcStyle = false;    // "file(line,column): " instead of "file:line:column: "
};

extern DiagnosticSinkSettings DiagnosticSink;
// Diagnostics received since the last reset.
extern int32_t DiagnosticSinkCount;

// Restores the default settings (stderr, go on) and clears the count.
void ResetDiagnosticSink();

// UTF-8 text of GBK bytes; a byte sequence GBK does not hold becomes "?".
// The tools print every GBK text in UTF-8, the terminal's encoding.
std::string GbkToUtf8(const char* gbk);
// GBK bytes of UTF-8 text (a tool's argument for the library); a sequence
// that is not UTF-8 or has no GBK form becomes "?".
std::string Utf8ToGbk(const char* utf8);

// DiagnosticCallbackFn: one output line per message line, in the form that
// editors and build tools read (as gcc prints),
//   file:line:column: error NNN: text
//   file:line:column: note: text
// the first line the error, each further line (which points at another
// place, such as a definition) a note under it; the column counted from 1;
// "file:line: " when the line has no column and nothing before "error" or
// "note" when it has no location. With msvcStyle every line is
//   file(line,column): error NNN: text
extern "C" int32_t VOREL_CDECL HostPrintDiagnostic(int32_t code, const char* texts,
                                                   const char* const* files,
                                                   const int32_t* lines, const int32_t* columns);
