// Reading GBK source characters byte by byte; look-ahead is given back by
// moving the file position back. A plain byte just read goes back with ungetc,
// which moves the position back by one without a seek; a newline (one byte of
// CR LF, or a lone CR) and a GBK pair go back with fseek.
#include "preprocessor/lexer.h"

namespace {

bool IsLeadByte(int b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrailByte(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

void StepBack(std::FILE* file, long bytes) { std::fseek(file, -bytes, SEEK_CUR); }

}  // namespace

int32_t ReadSourceChar(std::FILE* file) {
    int b = std::fgetc(file);
    if (b == EOF) return std::ferror(file) ? SourceReadError : SourceEndOfFile;
    if (b == '\r') {
        int next = std::fgetc(file);
        if (next != EOF && next != '\n') StepBack(file, 1);
        return SourceNewline;
    }
    if (IsLeadByte(b)) {
        int trail = std::fgetc(file);
        if (trail == EOF) return b;
        if (IsTrailByte(trail)) return b + 256 * trail;
        StepBack(file, 1);
    }
    return b;
}

void UnreadSourceChar(std::FILE* file, int32_t c) {
    if (c < 0) return;
    if (c == SourceNewline || c > 255) StepBack(file, SourceCharWidth(c));
    else std::ungetc(c, file);
}

int32_t SourceCharWidth(int32_t c) { return c > 255 ? 2 : 1; }

bool IsIdentStartByte(const char* p) {
    unsigned char b = static_cast<unsigned char>(*p);
    return b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b == '$';
}
