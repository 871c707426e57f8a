// Reading GBK source characters byte by byte from the file's buffer; look-ahead
// is given back by moving the reading position back by the character's width.
#include "preprocessor/lexer.h"

namespace {

bool IsLeadByte(int b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrailByte(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

int32_t ReadSourceCharAfter(SourceBuffer& input, int b) {
    if (b == EOF) return input.HasReadError() ? SourceReadError : SourceEndOfFile;
    if (b == '\r') {
        int next = input.ReadByte();
        if (next != EOF && next != '\n') input.StepBack(1);
        return SourceNewline;
    }
    if (IsLeadByte(b)) {
        int trail = input.ReadByte();
        if (trail == EOF) return b;
        if (IsTrailByte(trail)) return b + 256 * trail;
        input.StepBack(1);
    }
    return b;
}

bool IsIdentStartByte(const char* p) {
    unsigned char b = static_cast<unsigned char>(*p);
    return b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b == '$';
}
