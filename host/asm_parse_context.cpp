/*
 * Keeps the token position and reports errors for the assembler-line parser. Peek and Next never
 * move past the End token, while Expect and Fail send their errors through FailNaming, whose
 * failed flag lets only the first one of a line reach the callback.
 */
#include "host/asm_parse_context.h"

#include <cstdint>
#include <cstring>

static_assert(sizeof(void*) == 4, "error parameters carry 32-bit host pointers");

const AsmToken& AsmParseContext::Peek(size_t ahead) const {
    size_t i = at + ahead;
    return i < tokens.size() ? tokens[i] : tokens.back();
}

const AsmToken& AsmParseContext::Next() {
    const AsmToken& token = Peek();
    // Stays on the last token, so a further call at the end returns End again.
    if (at + 1 < tokens.size()) ++at;
    return token;
}

bool FailNaming(AsmParseContext& ctx, HostAsmError number, const char* text, size_t length) {
    if (ctx.failed) return false;
    ctx.failed = true;
    if (ctx.names.reportError) {
        int32_t p1 = static_cast<int32_t>(reinterpret_cast<uintptr_t>(text));
        ctx.names.reportError(2, number, 0, 0, 0, text ? p1 : 0, static_cast<int32_t>(length));
    }
    return false;
}

bool Fail(AsmParseContext& ctx, HostAsmError number, const AsmToken& token, const char* expected) {
    if (token.kind == AsmTokenKind::End) {
        if (!expected) expected = "";
        return FailNaming(ctx, AsmErrorLineEndsEarly, expected, std::strlen(expected));
    }
    return FailNaming(ctx, number, token.start, token.length);
}

bool Expect(AsmParseContext& ctx, char c) {
    if (IsPunct(ctx.Peek(), c)) {
        ctx.Next();
        return true;
    }
    // The text lives in this frame, so its pointer holds only while the callback runs.
    const char expected[2] = {c, '\0'};
    return Fail(ctx, AsmErrorUnexpectedToken, ctx.Peek(), expected);
}
