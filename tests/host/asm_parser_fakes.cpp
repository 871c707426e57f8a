/*
 * Plays the library's side for the host's assembler line parser: fixed tables answer the lookups
 * of names, members and type sizes, and ReportError() turns each reported error into text and
 * stores it. Parse() ties them together by emptying Errors and handing the five callbacks to
 * HostParseAsmLine(). A test sets ReportAnswer beforehand and reads Errors afterwards; both are
 * shared globals, and Parse() does not reset ReportAnswer.
 */
#include "asm_parser_fakes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/asm_error_text.h"
#include "host/asm_line_parser.h"

namespace asmfake {

int GlobalRecord, FunctionRecord, LabelRecord, PointClass;
std::vector<ReportedError> Errors;
int32_t ReportAnswer = 0;

// Keeps the low 32 bits of the address, so a 64-bit pointer cannot be rebuilt from the word;
// compare it with another WordOf().
uint32_t WordOf(const void* record) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
}

namespace {

struct FakeName {
    const char* name;
    int32_t kind;
    uint32_t out1, out2, out3;
};

// Type words count down from -1, so Dword is 0xFFFFFFFD; TypeSize() answers the same -3 for UINT.
const uint32_t Byte = static_cast<uint32_t>(-1), Word = static_cast<uint32_t>(-2),
               Dword = static_cast<uint32_t>(-3), Qword = static_cast<uint32_t>(-4);

}  // namespace

int32_t VOREL_CDECL ReportError(int32_t kind, int32_t number, uint32_t, uint32_t, uint32_t,
                                int32_t p1, int32_t p2) {
    char text[1024 + 16];
    // A known fill lets the last 16 bytes show a write past the 1,024.
    std::memset(text, 'Z', sizeof text);
    HostAsmErrorText(kind, number, p1, p2, text);
    // The text ends inside the 1,024-byte buffer; the bytes after it are untouched.
    size_t length = strnlen(text, 1024);
    EXPECT_LT(length, 1024u);
    for (size_t i = 1024; i < sizeof text; ++i) EXPECT_EQ(text[i], 'Z');
    Errors.push_back({kind, number, std::string(text, length)});
    return ReportAnswer;
}

int32_t VOREL_CDECL ResolveIdentifier(const char* name, uint32_t* out1, uint32_t* out2,
                                      uint32_t* out3) {
    const FakeName names[] = {
        {"x", 2, static_cast<uint32_t>(-8), Dword, 4},
        {"buf", 2, static_cast<uint32_t>(-20), Byte, 10},
        {"d", 2, 12, Qword, 8},
        {"pt", 2, static_cast<uint32_t>(-16), WordOf(&PointClass), 8},
        {"g", 5, WordOf(&GlobalRecord), Dword, 4},
        {"f", 5, WordOf(&FunctionRecord), 0, 1},
        {"L1", 5, WordOf(&LabelRecord), 0, 1},
        {"Red", 3, 7, 0, 0},
        {"m", 4, 12, Word, 2},
    };
    for (const FakeName& n : names) {
        if (std::strcmp(n.name, name) != 0) continue;
        *out1 = n.out1;
        // An enumerator sets only out1; out2 and out3 keep what the caller had.
        if (n.kind != 3) {
            *out2 = n.out2;
            *out3 = n.out3;
        }
        return n.kind;
    }
    return 0;
}

int32_t VOREL_CDECL ResolveMember(void* classRecord, const char* name, uint32_t* out1,
                                  uint32_t* out2, uint32_t* out3) {
    if (classRecord != &PointClass) return 0;
    if (std::strcmp(name, "y") == 0) {
        *out1 = 4, *out2 = Dword, *out3 = 4;
        return 1;
    }
    if (std::strcmp(name, "c") == 0) {
        *out1 = 0, *out2 = Byte, *out3 = 1;
        return 0x100 | 1;  // only the low byte counts
    }
    // Nonzero as a whole but 0 in the low byte, which means not found.
    return 0x100;
}

uint32_t VOREL_CDECL SymbolAddress(void*) { return 0xFFFFFFFFu; }

int32_t VOREL_CDECL TypeSize(const char* name) {
    if (std::strcmp(name, "UINT") == 0) return -3;
    if (std::strcmp(name, "WORD") == 0) return -2;
    if (std::strcmp(name, "Point") == 0) return static_cast<int32_t>(WordOf(&PointClass));
    return 0;
}

int32_t Parse(const char* line, HostAsmRecord& record) {
    Errors.clear();
    return HostParseAsmLine(line, &record, ReportError, ResolveIdentifier, ResolveMember,
                            SymbolAddress, TypeSize);
}

}  // namespace asmfake
