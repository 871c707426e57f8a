// What the routines of the host's assembler-line parser share while one line
// is parsed: its tokens, the record being filled and the library's callbacks.
#pragma once
#include <cstddef>
#include <vector>

#include "api/vorel.h"
#include "host/asm_error_text.h"
#include "host/asm_line_lexer.h"

// The library's name callbacks, in the order it passes them.
struct AsmNameCallbacks {
    ReportAsmErrorFn reportError = nullptr;
    ResolveAsmIdentifierFn resolveIdentifier = nullptr;
    ResolveAsmMemberFn resolveMember = nullptr;
    GetAsmSymbolAddressFn symbolAddress = nullptr;
    ResolveAsmTypeSizeFn typeSize = nullptr;
};

struct AsmParseContext {
    std::vector<AsmToken> tokens;  // the last one is End
    size_t at = 0;
    HostAsmRecord* record = nullptr;
    AsmNameCallbacks names;
    NumberValueCallbackFn numberValue = nullptr;
    bool failed = false;  // an error has been reported for the line
    int bracketDepth = 0; // inside how many [ ] of an operand

    const AsmToken& Peek(size_t ahead = 0) const;
    const AsmToken& Next();
    bool AtEnd() const { return Peek().kind == AsmTokenKind::End; }
};

// Reports error `number` naming `length` bytes at `text` (null: nothing) once
// per line; always false, so that a routine can `return Fail(...)`.
bool FailNaming(AsmParseContext& ctx, HostAsmError number, const char* text, size_t length);
// Names the token, or for the end of the line, `expected`.
bool Fail(AsmParseContext& ctx, HostAsmError number, const AsmToken& token,
          const char* expected = nullptr);
// The punctuation `c` is next and is consumed; else an error naming what stands there.
bool Expect(AsmParseContext& ctx, char c);
