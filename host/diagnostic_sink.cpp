#include "host/diagnostic_sink.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

DiagnosticSinkSettings DiagnosticSink;
int32_t DiagnosticSinkCount = 0;

void ResetDiagnosticSink() {
    DiagnosticSink = DiagnosticSinkSettings();
    DiagnosticSinkCount = 0;
}

std::string GbkToUtf8(const char* gbk) {
    std::string result;
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
    char* in = const_cast<char*>(gbk);
    size_t inLeft = std::strlen(gbk);
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or incomplete sequence: mark it and step over one byte.
            result += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return result;
}

extern "C" int32_t VOREL_CDECL HostPrintDiagnostic(int32_t code, const char* texts,
                                                   const char* const* files,
                                                   const int32_t* lines, const int32_t* columns) {
    std::FILE* out = DiagnosticSink.out ? DiagnosticSink.out : stderr;
    ++DiagnosticSinkCount;
    const char* text = texts;
    for (int i = 0; text && i < 5; ++i) {
        if (i > 0 && *text == '\0') break;  // the block's closing NUL
        if (files && files[i]) {
            std::fputs(files[i], out);
            if (lines[i] >= 1 && columns[i] >= 0) std::fprintf(out, "(%d,%d)", lines[i], columns[i] + 1);
            else if (lines[i] >= 1) std::fprintf(out, "(%d)", lines[i]);
            std::fputs(": ", out);
        }
        std::fprintf(out, "error %03d: %s\n", code, GbkToUtf8(text).c_str());
        text += std::strlen(text) + 1;
    }
    std::fflush(out);
    return DiagnosticSink.stopAfter > 0 && DiagnosticSinkCount >= DiagnosticSink.stopAfter;
}
