// The host's assembler-line parser: lines parsed, encoded by the host encoder
// and decoded back; names through the library's callbacks; errors and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "asm_parser_fakes.h"
#include "codegen/mnemonic_table.h"
#include "encoder_test_support.h"
#include "host/asm_error_text.h"
#include "host/asm_line_parser.h"

using namespace asmfake;

namespace {

constexpr uint32_t At = 0x1000;       // code position of every encoded line
constexpr uint32_t Placed = 0x1040;   // where the fake function and label stand

// The record as the library would hand it to the encoder: a code target
// placed at `Placed`, short for kinds 22 and 23, near for 24.
HostAsmRecord AsEncoderGetsIt(HostAsmRecord record) {
    // Works on a by-value copy, so the parsed record keeps its symbol. The operand's value may
    // already hold an addend, hence the addition: "jnz L1+2" has value 2 and becomes 0x1042. Kinds
    // 22 and 23 turn into 20, kind 24 into 21, and the symbol word is cleared because the position
    // is now known. Operands of other kinds pass through unchanged.
    for (HostAsmOperand& op : record.operands) {
        if (op.kind < 22 || op.kind > 24) continue;
        op.value += Placed;
        op.kind = op.kind == 24 ? 21 : 20;
        op.extra = 0;
    }
    return record;
}

// Failures come back as text instead of stopping the test, so a mismatch in the table shows
// whether the line failed to parse, with its first error, or parsed into something the encoder
// refuses.
std::string ParsedAndDecoded(const char* line) {
    HostAsmRecord record;
    int32_t result = Parse(line, record);
    if (result != 0) return "result " + std::to_string(result) + (Errors.empty() ? "" : ": " + Errors[0].text);
    enc::Encoded e = enc::Encode(AsEncoderGetsIt(record), At);
    if (e.result <= 0) return std::string("not encodable: ") + record.mnemonic;
    return enc::Disassemble(e.bytes, At);
}

// The right column is the disassembler's spelling, not the input's, so different notations meet in
// one form: 1Fh and 0x1F both give 0x1F, while 017 and 17o are octal and give 0x0F. Constant
// expressions are folded first: -4 * 2 is -8, shown as 0xFFFFFFF8. In [ecx+esp] the registers
// change places because x86 cannot encode ESP as an index.
TEST(AsmLineParserTest, LinesDecodeBackToTheSameInstruction) {
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        // registers of every class
        {"mov eax , ebx ", "mov eax, ebx"},
        {"MOV SI, dx", "mov si, dx"},
        {"mov al , cl ", "mov al, cl"},
        {"mov ah, bh", "mov ah, bh"},
        {"xchg ch, dh", "xchg ch, dh"},
        {"mov ax , ds ", "mov ax, ds"},
        {"movd mm1, eax", "movd mm1, eax"},
        {"addps xmm0 , xmm7 ", "addps xmm0, xmm7"},
        {"fld st ( 1 ) ", "fld st1"},
        {"fadd st, st(3)", "fadd st0, st3"},
        {"fxch", "fxch st1"},
        // immediates in both notations
        {"mov eax, 0x1F", "mov eax, 0x1F"},
        {"mov eax, 1Fh", "mov eax, 0x1F"},
        {"mov eax, 0FFFFFFFFh", "mov eax, 0xFFFFFFFF"},
        {"mov ecx, 017", "mov ecx, 0x0F"},
        {"mov ecx, 17o", "mov ecx, 0x0F"},
        {"mov edx, 123", "mov edx, 0x7B"},
        {"mov edx, 123d", "mov edx, 0x7B"},
        {"mov edx, 1010b", "mov edx, 0x0A"},
        {"mov edx, 10u", "mov edx, 0x0A"},
        {"mov al, 'A'", "mov al, 0x41"},
        {"mov al, 0FFh", "mov al, 0xFF"},
        {"mov al, -1", "mov al, 0xFF"},
        {"mov ax, 1234h", "mov ax, 0x1234"},
        {"add esp, -4 * 2", "add esp, 0xFFFFFFF8"},
        {"push 3 + 4", "push 0x07"},
        {"int 3", "int3"},
        {"ret 8", "ret 0x08"},
        // memory, sizes and segments
        {"mov eax , dword ptr [ ebp - 8 ] ", "mov eax, dword ptr [ebp-0x08]"},
        {"mov byte ptr [eax], 5", "mov byte ptr [eax], 0x05"},
        {"mov word ptr [esi+2], 7", "mov word ptr [esi+0x02], 0x07"},
        {"fld qword ptr [ebx]", "fld qword ptr [ebx]"},
        {"fstp tbyte ptr [ecx]", "fstp tbyte ptr [ecx]"},
        {"movups xmmword ptr [eax], xmm1", "movups xmmword ptr [eax], xmm1"},
        {"mov eax, [eax+ecx*4+8]", "mov eax, dword ptr [eax+ecx*4+0x08]"},
        {"mov eax, [4*ecx+edx]", "mov eax, dword ptr [edx+ecx*4]"},
        {"mov eax, [esp+4]", "mov eax, dword ptr [esp+0x04]"},
        {"mov eax, [ecx+esp]", "mov eax, dword ptr [esp+ecx*1]"},
        {"mov eax, [1000h]", "mov eax, dword ptr [0x00001000]"},
        {"mov eax, fs:[0]", "mov eax, dword ptr fs:[0x00000000]"},
        {"mov eax, gs:[ebx]", "mov eax, dword ptr gs:[ebx]"},
        {"mov eax, ds:[ebx]", "mov eax, dword ptr [ebx]"},
        {"lea edi, [ebx+esi*2+10h]", "lea edi, [ebx+esi*2+0x10]"},
        {"lea eax, dword ptr [ebp-8]", "lea eax, [ebp-0x08]"},
        {"inc dword ptr [eax]", "inc dword ptr [eax]"},
        {"push dword ptr [ebp+8]", "push dword ptr [ebp+0x08]"},
        {"call eax", "call eax"},
        {"jmp dword ptr [eax+4]", "jmp dword ptr [eax+0x04]"},
        // prefixes and string instructions
        {"rep movsb", "rep movsb"},
        {"rep stosd", "rep stosd"},
        {"repne scasb", "repne scasb"},
        {"repe cmpsb", "repe cmpsb"},
        {"lock xadd [eax], ecx", "lock xadd dword ptr [eax], ecx"},
        {"lock inc dword ptr [ebx]", "lock inc dword ptr [ebx]"},
        {"movs byte ptr [edi], byte ptr [esi]", "movsb"},
        {"lodsd", "lodsd"},
        // other forms
        {"imul eax, ecx, 5", "imul eax, ecx, 0x05"},
        {"shl eax, 3", "shl eax, 0x03"},
        {"shr dx, cl", "shr dx, cl"},
        {"movzx eax, byte ptr [ecx]", "movzx eax, byte ptr [ecx]"},
        {"in al, 60h", "in al, 0x60"},
        {"out dx, al", "out dx, al"},
        {"cdq", "cdq"},
        {"setnz al", "setnz al"},
        {"cmovg eax, ecx", "cmovnle eax, ecx"},
        {"fistp dword ptr [esp]", "fistp dword ptr [esp]"},
        {"fnstsw ax", "fnstsw ax"},
        {"nop ; a comment", "nop"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParsedAndDecoded(c.line), c.text) << c.line;
}

// Names through the callbacks: locals at [EBP+offset], members through `this`
// in EBX or after an object, symbols in the extra word, labels as code targets.
TEST(AsmLineParserTest, NamesResolvedThroughTheCallbacks) {
    // These words are how an operand's extra field names a fake record, so the table can tell g, f
    // and L1 apart by comparing numbers.
    const uint32_t g = WordOf(&GlobalRecord);
    const uint32_t f = WordOf(&FunctionRecord);
    const uint32_t label = WordOf(&LabelRecord);
    // The operand column picks which operand of the line is compared. Offsets add up while
    // parsing: buf stands at -20, so [buf+esi+2] gives -18, and pt at -16 with y at 4 gives -12
    // for pt.y. Enumerators fold like numbers: Red is 7, so Red * 2 + 1 is 15. A symbol's address
    // is not known yet, so its value holds only the addend and the record goes into extra.
    const struct {
        const char* line;
        int operand;
        HostAsmOperand expected;  // kind, value, extra, base, index, scale
    } cases[] = {
        {"mov eax, x", 1, {7, static_cast<uint32_t>(-8), 0, 128, 0, 0, 0}},
        {"mov x, 5", 0, {7, static_cast<uint32_t>(-8), 0, 128, 0, 0, 0}},
        {"mov al, buf[esi]", 1, {9, static_cast<uint32_t>(-20), 0, 128, 16, 1, 0}},
        {"mov al, [buf+esi+2]", 1, {9, static_cast<uint32_t>(-18), 0, 128, 16, 1, 0}},
        {"mov al, buf[ecx*2]", 1, {9, static_cast<uint32_t>(-20), 0, 128, 4, 2, 0}},
        {"fld d", 0, {6, 12, 0, 128, 0, 0, 0}},
        {"mov eax, dword ptr buf", 1, {7, static_cast<uint32_t>(-20), 0, 128, 0, 0, 0}},
        {"lea eax, pt", 1, {4, static_cast<uint32_t>(-16), 0, 128, 0, 0, 0}},
        {"mov eax, pt.y", 1, {7, static_cast<uint32_t>(-12), 0, 128, 0, 0, 0}},
        {"mov cl, pt.c", 1, {9, static_cast<uint32_t>(-16), 0, 128, 0, 0, 0}},
        {"mov ax, m", 1, {8, 12, 0, 2, 0, 0, 0}},
        {"mov ax, [esi].m", 1, {8, 12, 0, 16, 0, 0, 0}},
        {"mov ax, [esi+m]", 1, {8, 12, 0, 16, 0, 0, 0}},
        {"mov eax, [esi].Point.y", 1, {7, 4, 0, 16, 0, 0, 0}},
        {"mov eax, Point ptr [esi].y", 1, {7, 4, 0, 16, 0, 0, 0}},
        {"mov eax, UINT ptr [esi]", 1, {7, 0, 0, 16, 0, 0, 0}},
        {"mov WORD ptr [esi], 1", 1, {12, 1, 0, 0, 0, 0, 0}},
        {"mov eax, Red", 1, {11, 7, 0, 0, 0, 0, 0}},
        {"mov eax, Red * 2 + 1", 1, {11, 15, 0, 0, 0, 0, 0}},
        {"mov eax, offset m", 1, {11, 12, 0, 0, 0, 0, 0}},
        {"mov eax, g", 1, {7, 0, g, 0, 0, 0, 0}},
        {"mov eax, g+4", 1, {7, 4, g, 0, 0, 0, 0}},
        {"mov eax, g[ecx*4]", 1, {7, 0, g, 0, 4, 4, 0}},
        {"mov eax, offset g", 1, {11, 0, g, 0, 0, 0, 0}},
        {"push offset g + 8", 0, {11, 8, g, 0, 0, 0, 0}},
        {"call f", 0, {22, 0, f, 0, 0, 0, 0}},
        {"push offset f", 0, {22, 0, f, 0, 0, 0, 0}},
        {"jmp L1", 0, {22, 0, label, 0, 0, 0, 0}},
        {"jmp short L1", 0, {23, 0, label, 0, 0, 0, 0}},
        {"jmp near ptr L1", 0, {24, 0, label, 0, 0, 0, 0}},
        {"loop L1", 0, {22, 0, label, 0, 0, 0, 0}},
        {"jnz L1+2", 0, {22, 2, label, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        HostAsmRecord record;
        // Stops at the first line that does not parse, since its operands would mean nothing; the
        // field checks below carry on so that one run shows each field that differs.
        ASSERT_EQ(Parse(c.line, record), 0) << c.line << (Errors.empty() ? "" : Errors[0].text);
        const HostAsmOperand& op = record.operands[c.operand];
        EXPECT_EQ(op.kind, c.expected.kind) << c.line;
        EXPECT_EQ(op.value, c.expected.value) << c.line;
        EXPECT_EQ(op.extra, c.expected.extra) << c.line;
        EXPECT_EQ(op.base, c.expected.base) << c.line;
        EXPECT_EQ(op.index, c.expected.index) << c.line;
        EXPECT_EQ(op.scale, c.expected.scale) << c.line;
    }
}

// A global reaches the encoder as a relocation target whose field holds the addend.
TEST(AsmLineParserTest, SymbolsBecomeRelocatedFields) {
    // Both operands refer to g, which checks that the encoder keeps two relocations of one
    // instruction apart: A is the displacement with addend 4, B the immediate with addend 0. The
    // record goes to the encoder directly because it has no code target to place.
    HostAsmRecord record;
    ASSERT_EQ(Parse("mov dword ptr g + 4, offset g", record), 0);
    enc::Encoded e = enc::Encode(record, At);
    ASSERT_GT(e.result, 0);
    EXPECT_EQ(e.targetA, WordOf(&GlobalRecord));
    EXPECT_EQ(enc::WordAt(e.bytes, e.offsetA), 4u);
    EXPECT_EQ(e.targetB, WordOf(&GlobalRecord));
    EXPECT_EQ(enc::WordAt(e.bytes, e.offsetB), 0u);
}

// Every name of the library's instruction table, in any case, and no other.
TEST(AsmLineParserTest, EveryMnemonicOfTheTable) {
    // Entries are numbered from 1 to MnemonicCount inclusive.
    for (uint32_t n = 1; n <= MnemonicCount; ++n) {
        std::string upper = MnemonicTable[n];
        std::string lower;
        // Lowers only A to Z by arithmetic, so digits stay as they are and the result does not
        // depend on the locale.
        for (char c : upper) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (const std::string& text : {upper, lower}) {
            HostAsmRecord record;
            // A bare mnemonic has to parse even when the instruction needs operands; the parser
            // leaves their number to later steps.
            ASSERT_EQ(Parse(text.c_str(), record), 0) << text;
            // The record carries the table's upper-case spelling whichever case the line used.
            EXPECT_STREQ(record.mnemonic, upper.c_str());
        }
    }
    for (const char* other : {"UD2", "VADDPS", "MOVSXD", "JMPF", "MOVE"}) {
        HostAsmRecord record;
        EXPECT_EQ(Parse(other, record), -1) << other;
        // Exactly one error in each round also requires that the errors of the previous Parse are
        // gone.
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0].number, AsmErrorUnknownMnemonic);
        EXPECT_NE(Errors[0].text.find(other), std::string::npos) << Errors[0].text;
    }
}

TEST(AsmLineParserTest, PrefixWord) {
    // The word is a sum of separate parts: rep gives 2 and gs gives 8, so the stos line expects
    // 10. The 3 of repnz is a value of its own, not lock plus rep.
    const struct {
        const char* line;
        uint32_t prefixes;
    } cases[] = {
        {"lock add [eax], 1", 1}, {"rep movsd", 2},      {"repz cmpsb", 2},
        {"repnz scasb", 3},       {"mov eax, fs:[0]", 4}, {"rep stos dword ptr gs:[edi]", 2 + 8},
        {"mov eax, es:[edi]", 0}, {"mov eax, ss:[ebp]", 0},
    };
    for (const auto& c : cases) {
        HostAsmRecord record;
        ASSERT_EQ(Parse(c.line, record), 0) << c.line;
        EXPECT_EQ(record.prefixes, c.prefixes) << c.line;
    }
}

TEST(AsmLineParserTest, EmptyLinesHoldNoInstruction) {
    const char* const lines[] = {"", "   ", "; only a comment", nullptr};
    // A null line counts as an empty one: the result is 0 and no error is reported.
    for (const char* line : lines) {
        HostAsmRecord record;
        // Filled with a nonzero pattern so that the zeros checked below can only have been written
        // by Parse.
        std::memset(&record, 0x55, sizeof record);
        EXPECT_EQ(Parse(line, record), 0);
        EXPECT_EQ(record.mnemonic[0], '\0');
        EXPECT_EQ(record.operands[0].kind, 0u);
        EXPECT_TRUE(Errors.empty());
    }
}

// Each error is reported once, by its number, with a text that names what is wrong.
TEST(AsmLineParserTest, ErrorsNameWhatIsWrong) {
    // The quoted text is the smallest piece at fault where there is one, such as '+' for a third
    // register, and the whole bracket where only the combination is wrong, as with two scaled
    // registers. Ranges follow the size of the destination: 300 does not fit al and 10000h does
    // not fit ax. For an unclosed quote the opening quote belongs to the quoted text, hence the
    // two in a row.
    const struct {
        const char* line;
        int32_t number;
        const char* named;  // in the text, in quotes
    } cases[] = {
        {"mvo eax, 1", AsmErrorUnknownMnemonic, "'mvo'"},
        {"mov eax, nothere", AsmErrorUnknownName, "'nothere'"},
        {"mov eax, 12xyz", AsmErrorInvalidNumber, "'12xyz'"},
        {"mov eax, 1.5", AsmErrorInvalidNumber, "'1.5'"},
        {"mov eax, [ax]", AsmErrorBadAddress, "'ax'"},
        {"mov eax, [ecx*3]", AsmErrorBadScale, "'ecx*3'"},
        {"mov eax, [ecx*edx]", AsmErrorBadAddress, "'ecx*edx'"},
        {"mov eax, [ecx*4+edx*2]", AsmErrorBadAddress, "'[ecx*4+edx*2]'"},
        {"mov eax, [eax+ebx+ecx]", AsmErrorBadAddress, "'+'"},
        {"mov eax, [esp*2]", AsmErrorBadAddress, "'[esp*2]'"},
        {"mov eax, -x", AsmErrorBadAddress, "'-'"},
        {"mov eax, ebx+4", AsmErrorBadAddress, "'+'"},
        {"add eax, ebx, ecx, edx", AsmErrorTooManyOperands, "'edx'"},
        {"mov eax, cs:[0]", AsmErrorBadSegment, "'cs'"},
        {"mov eax, fs:gs:[0]", AsmErrorBadSegment, "'gs'"},
        {"mov eax, pt.z", AsmErrorNotAMember, "'z'"},
        {"mov eax, [esi].x", AsmErrorNotAMember, "'x'"},
        {"mov eax, Nothing ptr [esi]", AsmErrorUnknownType, "'Nothing'"},
        {"mov al, 300", AsmErrorValueOutOfRange, "'300'"},
        {"mov ax, 10000h", AsmErrorValueOutOfRange, "'10000h'"},
        {"mov eax, offset x", AsmErrorNotAConstant, "'offset x'"},
        {"here: mov eax, 1", AsmErrorLabelInLine, "'here'"},
        {"db 'abc", AsmErrorUnclosedQuote, "''abc'"},
        {"rep", AsmErrorPrefixAlone, "'rep'"},
        {"mov eax, [ebx", AsmErrorLineEndsEarly, "']'"},
        {"mov eax,", AsmErrorLineEndsEarly, ""},
        {"mov eax ebx", AsmErrorUnexpectedToken, "'ebx'"},
        {"nop }", AsmErrorUnexpectedToken, "'}'"},
        {"fld st(8)", AsmErrorUnexpectedToken, "'8'"},
        {"db 256", AsmErrorValueOutOfRange, "'256'"},
        {"dw 1, x", AsmErrorNotAConstant, "'x'"},
    };
    for (const auto& c : cases) {
        HostAsmRecord record;
        EXPECT_EQ(Parse(c.line, record), -1) << c.line;
        ASSERT_EQ(Errors.size(), 1u) << c.line;
        EXPECT_EQ(Errors[0].kind, 2);
        EXPECT_EQ(Errors[0].number, c.number) << c.line << ": " << Errors[0].text;
        EXPECT_NE(Errors[0].text.find(c.named), std::string::npos) << c.line << ": " << Errors[0].text;
        // A failed line leaves the mnemonic empty, just as a blank line does, so only the result
        // tells the two apart: -1 here, 0 there.
        EXPECT_EQ(record.mnemonic[0], '\0') << c.line;
    }
}

// A stop answer changes nothing for the line: it failed either way.
TEST(AsmLineParserTest, StopAnswerStillFailsTheLine) {
    // ReportAnswer is shared with the other tests and has to return to 0 at the end. The checks in
    // between are EXPECTs for that reason: a failing ASSERT would leave the function early and the
    // stop answer would stay in force.
    ReportAnswer = 1;
    HostAsmRecord record;
    EXPECT_EQ(Parse("mov eax, nothere", record), -1);
    EXPECT_EQ(Errors.size(), 1u);
    ReportAnswer = 0;
}

// A data line stores its byte count at offset 36 of the record, in space that an instruction uses
// otherwise. The value means something only after a data line has parsed with result 0. Copying
// with memcpy avoids reading the word through a pointer of the wrong type.
uint32_t DataCount(const HostAsmRecord& record) {
    uint32_t count;
    std::memcpy(&count, reinterpret_cast<const uint8_t*>(&record) + 36, 4);
    return count;
}

// The data follows the count directly, from offset 40. The count alone decides how many bytes are
// read, so the same precondition holds as for DataCount.
std::vector<uint8_t> DataBytes(const HostAsmRecord& record) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record) + 40;
    return std::vector<uint8_t>(bytes, bytes + DataCount(record));
}

// Words are stored low byte first: 1234h becomes 34 12, and 'A' in a dw is widened to 41 00. In a
// dd, a number with a point becomes a single-precision float: 1.5 is 0x3FC00000, stored as 00 00
// C0 3F. Strings get no terminator, and the \n inside the quotes is an escape that yields one
// byte. The offset of member m is the constant 12, so it is allowed here, unlike the address of a
// symbol.
TEST(AsmLineParserTest, DataDefinitions) {
    const struct {
        const char* line;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"db 1, 2, 0FFh, -1", {1, 2, 0xFF, 0xFF}},
        {"db 'ab', \"c\\n\", 0", {'a', 'b', 'c', '\n', 0}},
        {"DB Red", {7}},
        {"dw 1234h, -2, 'A'", {0x34, 0x12, 0xFE, 0xFF, 0x41, 0}},
        {"dd 0x11223344, 1.5, -2.0", {0x44, 0x33, 0x22, 0x11, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0}},
        {"dd offset m", {12, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        HostAsmRecord record;
        ASSERT_EQ(Parse(c.line, record), 0) << c.line << (Errors.empty() ? "" : Errors[0].text);
        // The three directives share this mnemonic, so the element width shows only in the bytes.
        EXPECT_STREQ(record.mnemonic, "`數據");
        EXPECT_EQ(DataBytes(record), c.bytes) << c.line;
    }
}

// 32 bytes fit the record, 33 do not (-2); an address in the data is -3.
// Neither is reported by the parser: the library reports them.
TEST(AsmLineParserTest, DataThatTheRecordCannotHold) {
    // Eight dd values of 4 bytes fill the 32 exactly; the ninth would make 36.
    std::string line = "dd 1, 2, 3, 4, 5, 6, 7, 8";
    HostAsmRecord record;
    ASSERT_EQ(Parse(line.c_str(), record), 0);
    EXPECT_EQ(DataCount(record), 32u);
    EXPECT_EQ(Parse((line + ", 9").c_str(), record), -2);
    // The string alone is 32 characters long, so the single zero after it is what goes over.
    EXPECT_EQ(Parse("db '0123456789abcdef0123456789abcdef', 0", record), -2);
    // Labels, functions and globals are refused with or without offset or an addend, and also when
    // a plain number comes first, because a data record has no place to name a symbol.
    for (const char* address : {"dd L1", "dd offset L1", "dd 1, f", "dd g + 4", "dw offset g"}) {
        EXPECT_EQ(Parse(address, record), -3) << address;
    }
    EXPECT_TRUE(Errors.empty());
}

// The line is read no further than its end: text ending inside a quote, a
// GBK lead byte or an open bracket, in a buffer of exactly its size.
TEST(AsmLineParserTest, ReadsNoFurtherThanTheLine) {
    // Each text breaks off where a parser is tempted to take one more character: after a
    // backslash, after 0x, or after a lead byte, whose second byte would be the terminator itself.
    for (const char* text : {"db 'ab", "mov eax, [ebx", "mov eax, x\x81", "mov eax, 0x", "db \"\\"}) {
        // The copy ends with the terminator, so a read past it leaves the allocation, where a
        // memory checker can notice it; in a string literal it might land on neighbouring data.
        std::vector<char> exact(text, text + std::strlen(text) + 1);
        HostAsmRecord record;
        EXPECT_EQ(Parse(exact.data(), record), -1) << text;
        EXPECT_EQ(Errors.size(), 1u) << text;
    }
}

// Lines up to the longest read are parsed; a longer one is refused unread.
TEST(AsmLineParserTest, LinesLongerThanTheLimitAreRefused) {
    // The three letters and the padding add up to exactly MaxAsmLineLength, so one more space
    // crosses the limit. The padding is blank, which leaves length as the only possible reason for
    // the refusal.
    std::string longest = "nop" + std::string(MaxAsmLineLength - 3, ' ');
    HostAsmRecord record;
    EXPECT_EQ(Parse(longest.c_str(), record), 0);
    EXPECT_STREQ(record.mnemonic, "NOP");
    std::string tooLong = longest + " ";
    EXPECT_EQ(Parse(tooLong.c_str(), record), -1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].number, AsmErrorLineTooLong);
    // The message has to state the limit itself, so that the user knows how far to shorten the
    // line.
    EXPECT_NE(Errors[0].text.find(std::to_string(MaxAsmLineLength)), std::string::npos);
}

// A long name is quoted shortened, on a GBK character boundary, and the text
// never outgrows the 1,024-byte buffer (checked by the error fake).
TEST(AsmLineParserTest, LongNamesInErrorTextsAreShortened) {
    // The single-byte "x" shifts the two-byte characters to odd offsets, so a cut at an even
    // length such as 200 would split one. The loop ends at 901 bytes, far above what may be
    // quoted.
    std::string gbkName = "x";
    while (gbkName.size() < 900) gbkName += "\xB1\xE4";  // one GBK character
    HostAsmRecord record;
    EXPECT_EQ(Parse(("mov eax, " + gbkName).c_str(), record), -1);
    ASSERT_EQ(Errors.size(), 1u);
    const std::string& text = Errors[0].text;
    size_t open = text.find('\'');
    // The dots stand inside the closing quote, so finding them together shows that the name was
    // cut and where the kept part ends.
    size_t close = text.find("...'");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    std::string quoted = text.substr(open + 1, close - open - 1);
    EXPECT_LE(quoted.size(), 200u);
    // One byte plus whole pairs is always odd, so an even length would mean half a character was
    // kept. Together with the limit above, at most 199 bytes remain.
    EXPECT_EQ(quoted.size() % 2, 1u);  // "x" and whole characters
    // What is kept must be the unchanged beginning of the name, not a piece from its middle or
    // end.
    EXPECT_EQ(gbkName.compare(0, quoted.size(), quoted), 0);
}

}  // namespace
