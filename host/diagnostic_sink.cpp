#include "host/diagnostic_sink.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <cstring>

DiagnosticSinkSettings DiagnosticSink;
int32_t DiagnosticSinkCount = 0;

void ResetDiagnosticSink() {
    DiagnosticSink = DiagnosticSinkSettings();
    DiagnosticSinkCount = 0;
}

#ifdef _WIN32
// Through UTF-16 with the system's tables; an invalid sequence becomes the
// table's default character.
std::string ConvertText(const char* text, unsigned from, unsigned to) {
    int length = static_cast<int>(std::strlen(text));
    if (length == 0) return std::string();
    int wide = MultiByteToWideChar(from, 0, text, length, nullptr, 0);
    if (wide <= 0) return text;
    std::wstring utf16(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(from, 0, text, length, &utf16[0], wide);
    int bytes = WideCharToMultiByte(to, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(to, 0, utf16.data(), wide, &result[0], bytes, nullptr, nullptr);
    return result;
}

std::string GbkToUtf8(const char* gbk) { return ConvertText(gbk, 936, CP_UTF8); }
std::string Utf8ToGbk(const char* utf8) { return ConvertText(utf8, CP_UTF8, 936); }
#else
// Through iconv; an invalid or incomplete sequence becomes "?".
std::string ConvertText(const char* text, const char* from, const char* to) {
    std::string result;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    char* in = const_cast<char*>(text);
    size_t inLeft = std::strlen(text);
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

std::string GbkToUtf8(const char* gbk) { return ConvertText(gbk, "GBK", "UTF-8"); }
std::string Utf8ToGbk(const char* utf8) { return ConvertText(utf8, "UTF-8", "GBK"); }
#endif

namespace {

// A file name as it is printed: on Windows paths are in the system's code page
// (GBK) and are printed in UTF-8 like the messages; elsewhere they are bytes of
// the file system, printed as they are.
std::string PrintedFileName(const char* name) {
#ifdef _WIN32
    return GbkToUtf8(name);
#else
    return name;
#endif
}

}  // namespace

extern "C" int32_t VOREL_CDECL HostPrintDiagnostic(int32_t code, const char* texts,
                                                   const char* const* files,
                                                   const int32_t* lines, const int32_t* columns) {
    std::FILE* out = DiagnosticSink.out ? DiagnosticSink.out : stderr;
    ++DiagnosticSinkCount;
    const char* text = texts;
    for (int i = 0; text && i < 5; ++i) {
        if (i > 0 && *text == '\0') break;  // the block's closing NUL
        bool msvc = DiagnosticSink.msvcStyle;
        if (files && files[i]) {
            std::fputs(PrintedFileName(files[i]).c_str(), out);
            if (lines[i] >= 1 && columns[i] >= 0)
                std::fprintf(out, msvc ? "(%d,%d)" : ":%d:%d", lines[i], columns[i] + 1);
            else if (lines[i] >= 1)
                std::fprintf(out, msvc ? "(%d)" : ":%d", lines[i]);
            std::fputs(": ", out);
        }
        if (i > 0 && !msvc)
            std::fprintf(out, "note: %s\n", GbkToUtf8(text).c_str());
        else
            std::fprintf(out, "error %03d: %s\n", code, GbkToUtf8(text).c_str());
        text += std::strlen(text) + 1;
    }
    std::fflush(out);
    return DiagnosticSink.stopAfter > 0 && DiagnosticSinkCount >= DiagnosticSink.stopAfter;
}
