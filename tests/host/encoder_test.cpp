// The host encoder, checked by decoding what it wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "host/asm_error_text.h"

using namespace enc;

namespace {

// Code targets in the tables are absolute positions built from this one, so Code(20, At + 0x10)
// decodes as a jump to 0x00001010. A displacement is counted from the end of the instruction
// instead, which is why the width tests below add the instruction's length to At.
constexpr uint32_t At = 0x1000;  // code position of every case

// One row: mnemonic, operands and prefixes go to the encoder, and text is what the disassembler
// must print for the bytes. The two spellings may differ where mnemonics share an opcode: SAL
// comes back as shl, JE as jz. Rows are filled by position, so a new field belongs at the end with
// a default, or every row changes meaning.
struct EncoderCase {
    const char* mnemonic;
    std::vector<HostAsmOperand> operands;
    // Waiting forms decode to two instructions joined by a semicolon: FSTCW gives fwait and then
    // fnstcw.
    const char* text;  // the decoded instruction(s)
    // As the rows show, 1 gives lock, 2 gives rep (repe for CMPSB), 3 gives repne, and 4 gives an
    // fs: override on the memory operand.
    uint32_t prefixes = 0;
};

// Relocated operands must come back as targets A, B (in operand order) whose
// fields hold the operand values; code targets must sit in the last field.
void CheckFields(const EncoderCase& c, const Encoded& e) {
    // Holds pointers into c.operands, in operand order; that order is what pairs the first with
    // target A and the second with B.
    std::vector<const HostAsmOperand*> relocated;
    const HostAsmOperand* codeTarget = nullptr;
    for (const HostAsmOperand& op : c.operands) {
        // Kinds 4 to 10 are the memory operands and 11 the 32-bit immediate. Only with a nonzero
        // extra, the relocation target, do they count as relocated; a plain Imm(11, 5) does not.
        // Immediates of kind 12 and 13 lie outside the range.
        if (op.kind >= 4 && op.kind <= 11 && op.extra) relocated.push_back(&op);
        if (op.kind == 20 || op.kind == 21) codeTarget = &op;
    }
    uint32_t targets[2] = {e.targetA, e.targetB};
    uint32_t offsets[2] = {e.offsetA, e.offsetB};
    // Both slots are checked, also the ones a case does not use: those must be 0 in target and
    // offset, so a value left over from another encoding fails here.
    for (size_t i = 0; i < 2; ++i) {
        if (i < relocated.size()) {
            EXPECT_EQ(targets[i], relocated[i]->extra);
            // Has to stop the function, since WordAt() reads four bytes from this offset. For MOV
            // of a relocated immediate to a relocated address the second field starts at 6 of 10
            // bytes, and 6 + 4 = 10 just passes.
            ASSERT_LE(offsets[i] + 4, e.bytes.size());
            EXPECT_EQ(WordAt(e.bytes, offsets[i]), relocated[i]->value);
        } else {
            EXPECT_EQ(targets[i], 0u);
            EXPECT_EQ(offsets[i], 0u);
        }
    }
    std::string name = c.mnemonic;
    // Tells by name whether a code target is a displacement or a plain value. The LOOP prefix also
    // covers LOOPZ and LOOPNZ, and the letter J covers JMP, JECXZ and every conditional jump. PUSH
    // and MOV with a code operand fall through to the absolute case.
    bool branch = name[0] == 'J' || name == "CALL" || name.compare(0, 4, "LOOP") == 0;
    if (codeTarget && branch) {
        EXPECT_EQ(e.codeFieldIsRelative, 1);
        // Kind 20 is a one-byte displacement and kind 21 a four-byte one. The field must end the
        // instruction, because the processor counts from there: a short JMP has its field at 1 and
        // is 2 bytes long, a near JNE has it at 2 and is 6 bytes long.
        uint32_t width = codeTarget->kind == 20 ? 1 : 4;
        EXPECT_EQ(e.codeFieldOffset + width, e.bytes.size());
    } else if (codeTarget) {
        // Outside a branch the target is an absolute value. Its field is four bytes even for kind
        // 20, as in MOV EAX with Code(20, 0x10), and holds the position itself, not a distance.
        EXPECT_EQ(e.codeFieldIsRelative, 0);
        ASSERT_LE(e.codeFieldOffset + 4, e.bytes.size());
        EXPECT_EQ(WordAt(e.bytes, e.codeFieldOffset), codeTarget->value);
    } else {
        // Without a code target the answer rests at relative 1 and offset 0. An indirect CALL EAX
        // ends up here as well: its name is a branch, but codeTarget is null.
        EXPECT_EQ(e.codeFieldIsRelative, 1);
        EXPECT_EQ(e.codeFieldOffset, 0u);
    }
}

// Every mnemonic and operand form the code generators emit, and each operand kind.
const std::vector<EncoderCase>& GeneratedForms() {
    // Built on the first call and kept, so the returned reference stays valid. In these rows
    // memory kinds print as 5 tbyte, 6 qword, 7 dword, 8 word and 9 byte, while 4 has no size;
    // immediates are 11 for 32 bits, 12 for 16 and 13 for 8. Mem() takes base, displacement,
    // relocation target, index and scale, and a base of 0 means none: Mem(7, 0, 0x10, 2) is dword
    // [0x10] with target 2. Displacements here are mostly decimal, those in the text hexadecimal.
    static const std::vector<EncoderCase> cases = {
        // moves and addresses
        {"MOV", {Reg32(EAX), Reg32(EBX)}, "mov eax, ebx"},
        {"MOV", {Reg32(ECX), Mem(7, EBP, -8)}, "mov ecx, dword ptr [ebp-0x08]"},
        {"MOV", {Mem(7, EDX, 4), Reg32(ESI)}, "mov dword ptr [edx+0x04], esi"},
        {"MOV", {Reg32(EDI), Imm(11, 5)}, "mov edi, 0x05"},
        {"MOV", {Mem(9, EDI, 0), Imm(13, 0x41)}, "mov byte ptr [edi], 0x41"},
        {"MOV", {Mem(8, EBX, 2), Reg16(ECX)}, "mov word ptr [ebx+0x02], cx"},
        {"MOV", {Reg8(EDX), Mem(9, ESP, 3)}, "mov dl, byte ptr [esp+0x03]"},
        {"MOV", {Reg32(EAX), Mem(7, 0, 0x10)}, "mov eax, dword ptr [0x00000010]"},
        {"MOV", {Reg32(EAX), Mem(7, 0, 0x10, 2)}, "mov eax, dword ptr [0x00000010]"},
        {"MOV", {Reg32(EBX), Mem(7, EBP, 8, 3)}, "mov ebx, dword ptr [ebp+0x08]"},
        {"MOV", {Mem(7, 0, 0x20, 1), Imm(11, 0x40, 5)}, "mov dword ptr [0x00000020], 0x40"},
        {"MOV", {Reg32(EDI), Imm(11, 0x30, 6)}, "mov edi, 0x30"},
        {"MOV", {Mem(7, EAX, 0, 0, ECX, 4), Reg32(EDX)}, "mov dword ptr [eax+ecx*4], edx"},
        {"MOV", {Mem(7, EAX, 0, 0, ECX, 8), Reg32(EDX)}, "mov dword ptr [eax+ecx*8], edx"},
        {"LEA", {Reg32(EDI), Mem(4, EBX, 8, 0, ESI, 4)}, "lea edi, [ebx+esi*4+0x08]"},
        {"LEA", {Reg32(EAX), Mem(4, 0, 0x44, 3)}, "lea eax, [0x00000044]"},
        {"PUSH", {Reg32(EBP)}, "push ebp"},
        {"PUSH", {Imm(13, 0xFF)}, "push 0xFFFFFFFF"},
        {"PUSH", {Imm(11, 0x1234, 2)}, "push 0x1234"},
        {"PUSH", {Mem(7, EBP, 12)}, "push dword ptr [ebp+0x0C]"},
        {"POP", {Reg32(ECX)}, "pop ecx"},
        {"POP", {Mem(7, ESP, 69996)}, "pop dword ptr [esp+0x1116C]"},
        {"XCHG", {Reg32(EAX), Reg32(ESI)}, "xchg eax, esi"},
        {"MOVZX", {Reg32(EAX), Reg8(ECX)}, "movzx eax, cl"},
        {"MOVZX", {Reg32(EDX), Mem(8, EBP, -4)}, "movzx edx, word ptr [ebp-0x04]"},
        {"MOVSX", {Reg32(ESI), Mem(9, EAX, 1)}, "movsx esi, byte ptr [eax+0x01]"},
        {"MOVSX", {Reg32(EAX), Reg16(EAX)}, "movsx eax, ax"},
        // integer arithmetic
        {"ADD", {Reg32(ESP), Imm(11, 12)}, "add esp, 0x0C"},
        {"ADD", {Mem(7, EBP, -8), Reg32(EAX)}, "add dword ptr [ebp-0x08], eax"},
        {"SUB", {Reg32(ESP), Imm(11, 4096)}, "sub esp, 0x1000"},
        {"SUB", {Reg32(EAX), Mem(7, EBX, 0)}, "sub eax, dword ptr [ebx]"},
        {"ADC", {Reg32(EDX), Imm(11, 0)}, "adc edx, 0x00"},
        {"SBB", {Reg32(EDX), Reg32(ECX)}, "sbb edx, ecx"},
        {"AND", {Mem(9, EDI, -1), Imm(13, 0x0F)}, "and byte ptr [edi-0x01], 0x0F"},
        {"AND", {Mem(8, EBP, -2), Imm(12, 0xF3FF)}, "and word ptr [ebp-0x02], 0xF3FF"},
        {"OR", {Mem(8, EBP, -2), Imm(12, 0x0C00)}, "or word ptr [ebp-0x02], 0xC00"},
        {"OR", {Mem(9, 0, 0x50, 2), Imm(13, 4)}, "or byte ptr [0x00000050], 0x04"},
        {"XOR", {Reg32(EAX), Reg32(EAX)}, "xor eax, eax"},
        {"AND", {Mem(9, EDI, -1), Imm(13, 0xFE)}, "and byte ptr [edi-0x01], 0xFE"},
        {"TEST", {Mem(9, EBP, -4), Imm(13, 0x80)}, "test byte ptr [ebp-0x04], 0x80"},
        {"OR", {Mem(8, EBP, -2), Imm(12, 0x8000)}, "or word ptr [ebp-0x02], 0x8000"},
        {"AND", {Reg32(EDX), Imm(11, 0xFFFFFF00)}, "and edx, 0xFFFFFF00"},
        {"MOV", {Reg8(EAX), Imm(13, 0xFF)}, "mov al, 0xFF"},
        {"CMP", {Reg32(EAX), Imm(11, 0xFFFFFFFF)}, "cmp eax, 0xFFFFFFFF"},
        {"CMP", {Reg8(EBX), Reg8(EDX)}, "cmp bl, dl"},
        {"TEST", {Mem(9, 0, 0x60, 2), Imm(13, 1)}, "test byte ptr [0x00000060], 0x01"},
        {"TEST", {Reg32(EAX), Reg32(EAX)}, "test eax, eax"},
        {"SHL", {Reg32(EAX), Imm(13, 2)}, "shl eax, 0x02"},
        {"SAL", {Reg32(EAX), Imm(13, 3)}, "shl eax, 0x03"},
        {"SHR", {Reg32(EDX), Reg8(ECX)}, "shr edx, cl"},
        {"SAR", {Mem(7, EBP, -8), Imm(13, 31)}, "sar dword ptr [ebp-0x08], 0x1F"},
        {"IMUL", {Reg32(EAX), Reg32(ECX)}, "imul eax, ecx"},
        {"IMUL", {Reg32(ESI), Imm(13, 12)}, "imul esi, esi, 0x0C"},
        {"IMUL", {Reg32(ESI), Imm(11, 1000)}, "imul esi, esi, 0x3E8"},
        {"IMUL", {Reg16(EAX), Mem(8, EBX, 0)}, "imul ax, word ptr [ebx]"},
        {"IDIV", {Reg32(ECX)}, "idiv ecx"},
        {"DIV", {Mem(7, EBP, -12)}, "div dword ptr [ebp-0x0C]"},
        {"MUL", {Reg8(EBX)}, "mul bl"},
        {"CDQ", {}, "cdq"},
        {"INC", {Reg32(EDI)}, "inc edi"},
        {"DEC", {Mem(7, EBX, 4)}, "dec dword ptr [ebx+0x04]"},
        {"NEG", {Reg32(EAX)}, "neg eax"},
        {"NOT", {Mem(8, EBP, -2)}, "not word ptr [ebp-0x02]"},
        {"PUSHFD", {}, "pushfd"},
        {"POPFD", {}, "popfd"},
        // condition codes
        {"SETE", {Reg8(EAX)}, "setz al"},
        {"SETNE", {Reg8(ECX)}, "setnz cl"},
        {"SETNZ", {Mem(9, EBP, -1)}, "setnz byte ptr [ebp-0x01]"},
        {"SETA", {Reg8(EAX)}, "setnbe al"},
        {"SETAE", {Reg8(EAX)}, "setnb al"},
        {"SETB", {Reg8(EAX)}, "setb al"},
        {"SETBE", {Reg8(EAX)}, "setbe al"},
        {"SETG", {Reg8(EDX)}, "setnle dl"},
        {"SETGE", {Reg8(EDX)}, "setnl dl"},
        {"SETL", {Reg8(EDX)}, "setl dl"},
        {"SETLE", {Reg8(EDX)}, "setle dl"},
        {"CMOVE", {Reg32(EAX), Reg32(EBX)}, "cmovz eax, ebx"},
        // jumps, calls and frames
        {"JMP", {Code(20, At + 0x10)}, "jmp 0x00001010"},
        {"JMP", {Code(21, At + 0x1000)}, "jmp 0x00002000"},
        {"JE", {Code(20, At - 0x20)}, "jz 0x00000FE0"},
        {"JNE", {Code(21, At + 0x300)}, "jnz 0x00001300"},
        {"JZ", {Code(21, At)}, "jz 0x00001000"},
        {"JNZ", {Code(20, At + 2)}, "jnz 0x00001002"},
        {"JA", {Code(20, At + 4)}, "jnbe 0x00001004"},
        {"JAE", {Code(20, At + 4)}, "jnb 0x00001004"},
        {"JB", {Code(21, At + 4)}, "jb 0x00001004"},
        {"JBE", {Code(20, At + 4)}, "jbe 0x00001004"},
        {"JG", {Code(20, At + 4)}, "jnle 0x00001004"},
        {"JGE", {Code(20, At + 4)}, "jnl 0x00001004"},
        {"JL", {Code(21, At + 4)}, "jl 0x00001004"},
        {"JLE", {Code(20, At + 4)}, "jle 0x00001004"},
        {"JECXZ", {Code(20, At + 0x30)}, "jecxz 0x00001030"},
        {"LOOP", {Code(20, At - 0x10)}, "loop 0x00000FF0"},
        {"CALL", {Code(21, 0x20)}, "call 0x00000020"},
        {"CALL", {Reg32(EAX)}, "call eax"},
        {"CALL", {Mem(7, EAX, 8)}, "call dword ptr [eax+0x08]"},
        {"CALL", {Mem(7, 0, 0x70, 4)}, "call dword ptr [0x00000070]"},
        {"JMP", {Reg32(EAX)}, "jmp eax"},
        {"PUSH", {Code(21, 0x1234)}, "push 0x1234"},
        {"MOV", {Reg32(EAX), Code(20, 0x10)}, "mov eax, 0x10"},
        {"ENTER", {Imm(12, 4095), Imm(13, 0)}, "enter 0xFFF, 0x00"},
        {"LEAVE", {}, "leave"},
        {"RET", {}, "ret"},
        {"RET", {Imm(12, 8)}, "ret 0x08"},
        {"RET", {Imm(12, 65535)}, "ret 0xFFFF"},
        // string stores
        {"STOSB", {}, "rep stosb", 2},
        {"STOSW", {}, "rep stosw", 2},
        {"STOSD", {}, "rep stosd", 2},
        {"STOSD", {}, "stosd"},
        {"STOS", {Mem(7, EDI, 0)}, "rep stosd", 2},
        {"MOVS", {Mem(9, EDI, 0), Mem(9, ESI, 0)}, "movsb"},
        {"MOVSD", {}, "rep movsd", 2},
        {"CMPSB", {}, "repe cmpsb", 2},
        {"SCASB", {}, "repne scasb", 3},
        // x87
        {"FLD", {Mem(6, EBP, -8)}, "fld qword ptr [ebp-0x08]"},
        {"FLD", {Mem(7, 0, 0x18, 6)}, "fld dword ptr [0x00000018]"},
        {"FLD", {St(1)}, "fld st1"},
        {"FLD", {Mem(5, EBX, 0)}, "fld tbyte ptr [ebx]"},
        {"FILD", {Mem(7, EBP, -4)}, "fild dword ptr [ebp-0x04]"},
        {"FILD", {Mem(8, EBP, -4)}, "fild word ptr [ebp-0x04]"},
        {"FILD", {Mem(6, ESP, 0)}, "fild qword ptr [esp]"},
        {"FST", {Mem(7, EBP, -4)}, "fst dword ptr [ebp-0x04]"},
        {"FSTP", {Mem(6, EBP, -16)}, "fstp qword ptr [ebp-0x10]"},
        {"FSTP", {St(0)}, "fstp st0"},
        {"FISTP", {Mem(6, EBP, -16)}, "fistp qword ptr [ebp-0x10]"},
        {"FADD", {Mem(7, EBP, -4)}, "fadd dword ptr [ebp-0x04]"},
        {"FADD", {St(0), St(1)}, "fadd st0, st1"},
        {"FADDP", {}, "faddp st1, st0"},
        {"FSUB", {Mem(6, EBX, 8)}, "fsub qword ptr [ebx+0x08]"},
        {"FSUBP", {}, "fsubp st1, st0"},
        {"FSUBR", {St(0), St(1)}, "fsubr st0, st1"},
        {"FSUBR", {Mem(6, EBX, 8)}, "fsubr qword ptr [ebx+0x08]"},
        {"FMUL", {Mem(6, 0, 0x28, 6)}, "fmul qword ptr [0x00000028]"},
        {"FMULP", {}, "fmulp st1, st0"},
        {"FDIV", {Mem(6, EBP, -8)}, "fdiv qword ptr [ebp-0x08]"},
        {"FDIVR", {Mem(7, EBP, -8)}, "fdivr dword ptr [ebp-0x08]"},
        {"FDIVP", {}, "fdivp st1, st0"},
        {"FCOMIP", {St(0), St(1)}, "fcomip st0, st1"},
        {"FCHS", {}, "fchs"},
        {"FLDZ", {}, "fldz"},
        {"FLD1", {}, "fld1"},
        {"FLDCW", {Mem(8, EBP, -2)}, "fldcw word ptr [ebp-0x02]"},
        {"FSTCW", {Mem(8, EBP, -2)}, "fwait; fnstcw word ptr [ebp-0x02]"},
        {"FSTCW", {Mem(8, 0, 0x80, 2)}, "fwait; fnstcw word ptr [0x00000080]"},
        {"FNSTCW", {Mem(8, EBP, -2)}, "fnstcw word ptr [ebp-0x02]"},
        {"FSTSW", {Reg16(EAX)}, "fwait; fnstsw ax"},
        {"FXCH", {}, "fxch st1"},
        {"WAIT", {}, "fwait"},
        {"UC2", {}, "ud2"},
    };
    return cases;
}

// Entries of the table beyond what the code generators emit, as `_asm` lines name them.
const std::vector<EncoderCase>& AsmLineForms() {
    // The expected text follows the decoder's habits, not the written line. JNAE and JC both print
    // as jb, since they are one opcode, and TEST with the register written first prints the memory
    // operand first. Operands left out are filled in: FUCOMP alone equals FUCOMP with St(1), and
    // AAD alone gets 0x0A. A missing memory size is taken from the form or the other operand, so
    // MOV of CX to a kind 4 operand prints as word.
    static const std::vector<EncoderCase> cases = {
        {"NOP", {}, "nop"},
        {"INT", {Imm(13, 0x80)}, "int 0x80"},
        {"BSWAP", {Reg32(EDX)}, "bswap edx"},
        {"BT", {Reg32(EAX), Imm(13, 3)}, "bt eax, 0x03"},
        {"XADD", {Mem(7, EBX, 0), Reg32(EAX)}, "lock xadd dword ptr [ebx], eax", 1},
        {"CMPXCHG", {Mem(7, EBX, 0), Reg32(ECX)}, "cmpxchg dword ptr [ebx], ecx"},
        {"MOV", {Reg32(EAX), Mem(7, 0, 0x18)}, "mov eax, dword ptr fs:[0x00000018]", 4},
        {"CPUID", {}, "cpuid"},
        {"RDTSC", {}, "rdtsc"},
        {"CWDE", {}, "cwde"},
        {"CBW", {}, "cbw"},
        {"LODSB", {}, "lodsb"},
        {"XLATB", {}, "xlat"},
        {"PUSHAD", {}, "pushad"},
        {"RETN", {}, "ret"},
        {"LOOPZ", {Code(20, At)}, "loope 0x00001000"},
        {"LOOPNZ", {Code(20, At)}, "loopne 0x00001000"},
        {"JCXZ", {Code(20, At + 8)}, "jcxz 0x00001008"},
        {"JPE", {Code(20, At)}, "jp 0x00001000"},
        {"JPO", {Code(20, At)}, "jnp 0x00001000"},
        {"JNAE", {Code(20, At)}, "jb 0x00001000"},
        {"JNGE", {Code(20, At)}, "jl 0x00001000"},
        {"JC", {Code(20, At)}, "jb 0x00001000"},
        {"SETC", {Reg8(EAX)}, "setb al"},
        {"CMOVGE", {Reg32(EAX), Mem(7, EBX, 0)}, "cmovnl eax, dword ptr [ebx]"},
        {"SHLD", {Reg32(EAX), Reg32(EDX), Imm(13, 4)}, "shld eax, edx, 0x04"},
        {"PREFETCH0", {Mem(9, EAX, 0)}, "prefetcht0 byte ptr [eax]"},
        {"PREFETCHNTA", {Mem(4, EAX, 0)}, "prefetchnta byte ptr [eax]"},
        {"CLFLUSH", {Mem(4, EAX, 0)}, "clflush zmmword ptr [eax]"},
        // only the address counts: a written size is no constraint
        {"CLFLUSH", {Mem(9, EAX, 0)}, "clflush zmmword ptr [eax]"},
        {"CLFLUSH", {Mem(7, EAX, 0)}, "clflush zmmword ptr [eax]"},
        {"INVLPG", {Mem(4, EAX, 0)}, "invlpg byte ptr [eax]"},
        {"INVLPG", {Mem(7, EAX, 0)}, "invlpg byte ptr [eax]"},
        {"PREFETCHNTA", {Mem(7, EAX, 0)}, "prefetchnta byte ptr [eax]"},
        {"PREFETCH1", {Mem(6, EBX, 4)}, "prefetcht1 byte ptr [ebx+0x04]"},
        {"LEA", {Reg32(ECX), Mem(9, EBX, 8)}, "lea ecx, [ebx+0x08]"},
        {"LEA", {Reg32(ECX), Mem(10, EBX, 8)}, "lea ecx, [ebx+0x08]"},
        // an unsigned byte field written sign-extended, and a 16-bit value to a byte
        {"PSHUFD", {Xmm(1), Xmm(7), Imm(11, 0xFFFFFFFF)}, "pshufd xmm1, xmm7, 0xFF"},
        {"PSHUFD", {Xmm(1), Xmm(7), Imm(13, 0x1B)}, "pshufd xmm1, xmm7, 0x1B"},
        {"MOV", {Reg8(EAX), Imm(12, 0x80)}, "mov al, 0x80"},
        {"FSIN", {}, "fsin"},
        {"FXCH", {St(3)}, "fxch st3"},
        {"FCOM", {Mem(6, EBX, 0)}, "fcom qword ptr [ebx]"},
        {"FCOMPP", {}, "fcompp"},
        {"FUCOMIP", {St(0), St(2)}, "fucomip st0, st2"},
        {"FIADD", {Mem(7, EBX, 0)}, "fiadd dword ptr [ebx]"},
        {"FSTSW", {Mem(8, EBX, 0)}, "fwait; fnstsw word ptr [ebx]"},
        {"FINIT", {}, "fwait; fninit"},
        {"FNINIT", {}, "fninit"},
        {"FCLEX", {}, "fwait; fnclex"},
        {"FSTENV", {Mem(4, EBX, 0)}, "fwait; fnstenv [ebx]"},
        {"FSAVE", {Mem(4, EBX, 0)}, "fwait; fnsave [ebx]"},
        {"FXSAVE", {Mem(4, EBX, 0)}, "fxsave [ebx]"},
        {"FLDENV", {Mem(4, EBX, 0)}, "fldenv [ebx]"},
        {"FCMOVB", {St(0), St(1)}, "fcmovb st0, st1"},
        {"ADDSS", {Xmm(0), Mem(7, EBP, -4)}, "addss xmm0, dword ptr [ebp-0x04]"},
        {"ADDPS", {Xmm(1), Mem(10, EBX, 0)}, "addps xmm1, xmmword ptr [ebx]"},
        {"MOVSD", {Xmm(2), Mem(6, EAX, 0)}, "movsd xmm2, qword ptr [eax]"},
        {"CMPSD", {Xmm(2), Xmm(3), Imm(13, 1)}, "cmpsd xmm2, xmm3, 0x01"},
        {"MOVAPS", {Xmm(0), Xmm(7)}, "movaps xmm0, xmm7"},
        {"CVTSI2SD", {Xmm(1), Reg32(EAX)}, "cvtsi2sd xmm1, eax"},
        {"CVTTSD2SI", {Reg32(EAX), Xmm(1)}, "cvttsd2si eax, xmm1"},
        {"MOVD", {Xmm(0), Reg32(ECX)}, "movd xmm0, ecx"},
        {"PXOR", {Mmx(1), Mmx(2)}, "pxor mm1, mm2"},
        {"PADDD", {Xmm(1), Mem(10, EBX, 0, 3)}, "paddd xmm1, xmmword ptr [ebx]"},
        {"SQRTSD", {Xmm(0), Xmm(0)}, "sqrtsd xmm0, xmm0"},
        {"UCOMISD", {Xmm(0), Mem(6, 0, 0x40, 6)}, "ucomisd xmm0, qword ptr [0x00000040]"},
        {"SHUFPS", {Xmm(0), Xmm(1), Imm(13, 0x1B)}, "shufps xmm0, xmm1, 0x1B"},
        {"LDMXCSR", {Mem(7, EBX, 0)}, "ldmxcsr dword ptr [ebx]"},
        {"MOV", {Raw(17, 3), Reg16(EAX)}, "mov ds, ax"},
        // symmetric forms written register first
        {"TEST", {Reg32(EAX), Mem(7, EBX, 4)}, "test dword ptr [ebx+0x04], eax"},
        {"TEST", {Reg8(ECX), Mem(9, EBX, 0)}, "test byte ptr [ebx], cl"},
        {"XCHG", {Reg32(EDX), Mem(7, EBP, -8)}, "xchg dword ptr [ebp-0x08], edx"},
        // implicit operands
        {"FUCOMP", {}, "fucomp st0, st1"},
        {"FUCOMP", {St(1)}, "fucomp st0, st1"},
        {"FUCOMP", {St(3)}, "fucomp st0, st3"},
        {"FCOMI", {}, "fcomi st0, st1"},
        {"FCOMIP", {}, "fcomip st0, st1"},
        {"FUCOMI", {}, "fucomi st0, st1"},
        {"FUCOMIP", {}, "fucomip st0, st1"},
        {"AAD", {}, "aad 0x0A"},
        {"AAM", {}, "aam 0x0A"},
        {"AAM", {Imm(13, 16)}, "aam 0x10"},
        // string instructions written with their implicit operands
        {"STOS", {Mem(9, EDI, 0), Reg8(EAX)}, "stosb"},
        {"LODS", {Reg32(EAX), Mem(7, ESI, 0)}, "lodsd"},
        {"SCAS", {Mem(8, EDI, 0)}, "scasw"},
        {"CMPS", {Mem(7, ESI, 0), Mem(7, EDI, 0)}, "cmpsd"},
        {"MOVSB", {Mem(9, EDI, 0), Mem(9, ESI, 0)}, "movsb"},
        {"OUTS", {Reg16(EDX), Mem(9, ESI, 0)}, "outsb"},
        {"INS", {Mem(7, EDI, 0), Reg16(EDX)}, "insd"},
        // memory without a size where the form fixes it
        {"PUSH", {Mem(4, EBX, 0)}, "push dword ptr [ebx]"},
        {"CALL", {Mem(4, EAX, 8)}, "call dword ptr [eax+0x08]"},
        {"JMP", {Mem(4, EAX, 0)}, "jmp dword ptr [eax]"},
        {"MOV", {Mem(4, EBX, 0), Reg16(ECX)}, "mov word ptr [ebx], cx"},
        {"FLDCW", {Mem(4, EBX, 0)}, "fldcw word ptr [ebx]"},
    };
    return cases;
}

// Encodes one row at At, decodes the bytes again and compares the text, then checks what decoding
// cannot show: the relocation and code fields, and the address-size prefix. Despite its name the
// flag is a demand both ways: true means the 0x67 prefix must be there, false that it must not.
void CheckCase(const EncoderCase& c, bool addressPrefixAllowed = false) {
    // Stays in force until the function returns, so failures inside CheckFields() name the
    // mnemonic too.
    SCOPED_TRACE(c.mnemonic);
    Encoded e = Encode(Record(c.mnemonic, c.operands, c.prefixes), At);
    // A positive result is the number of bytes written and -1 a refusal. The assertion leaves only
    // this function, so the loops in the tests go on with the next row.
    ASSERT_GT(e.result, 0) << c.text;
    EXPECT_EQ(Disassemble(e.bytes, At), c.text);
    CheckFields(c, e);
    // Checked apart from the text because a 16-bit address can also reach a small absolute
    // position such as 0x10, and the decoded line need not show the difference.
    EXPECT_EQ(HasAddressSizePrefix(e.bytes), addressPrefixAllowed) << c.text;
}

TEST(HostEncoder, EncodesEveryGeneratedForm) {
    for (const EncoderCase& c : GeneratedForms()) CheckCase(c);
}

TEST(HostEncoder, EncodesCommonAsmLineForms) {
    // JCXZ is the 0x67 form of JECXZ.
    for (const EncoderCase& c : AsmLineForms()) CheckCase(c, std::string(c.mnemonic) == "JCXZ");
}

// Checks that the operand kind alone picks the width of a jump: 21 gives four bytes of
// displacement however close the target is, 20 gives one byte or a refusal.
TEST(HostEncoder, KeepsTheWidthItWasAsked) {
    // A near jump to the next byte stays near; a short jump never widens.
    Encoded nearJump = Encode(Record("JMP", {Code(21, At + 5)}), At);
    // Opcode 0xE9 and four bytes. The target At + 5 is the end of the instruction itself, so the
    // displacement read at offset 1 is 0. The length is asserted first because the next two lines
    // read into the bytes.
    ASSERT_EQ(nearJump.result, 5);
    EXPECT_EQ(nearJump.bytes[0], 0xE9);
    EXPECT_EQ(WordAt(nearJump.bytes, 1), 0u);
    // A short jump is 2 bytes long, so its reach runs from At + 2 - 128 to At + 2 + 127. This is
    // the last target that fits; the next two lines step one past either end and must be refused,
    // not encoded as a near jump.
    EXPECT_EQ(Encode(Record("JMP", {Code(20, At + 2 + 127)}), At).result, 2);
    EXPECT_EQ(Encode(Record("JMP", {Code(20, At + 2 + 128)}), At).result, -1);
    EXPECT_EQ(Encode(Record("JNZ", {Code(20, At + 2 - 129)}), At).result, -1);
}

TEST(HostEncoder, EnvironmentAndStateFormsAreTheThirtyTwoBitOnes) {
    // 28- and 108-byte images, without an operand-size prefix.
    const struct {
        // These are compared as bytes because the decoded text, such as "fnstenv [ebx]", names no
        // size. An operand-size prefix 0x66 would select the 16-bit layout, and the caller's
        // buffer would be filled differently. The waiting forms are the same bytes after 0x9B.
        const char* mnemonic;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"FNSTENV", {0xD9, 0x33}}, {"FSTENV", {0x9B, 0xD9, 0x33}}, {"FLDENV", {0xD9, 0x23}},
        {"FNSAVE", {0xDD, 0x33}},  {"FSAVE", {0x9B, 0xDD, 0x33}},  {"FRSTOR", {0xDD, 0x23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        EXPECT_EQ(Encode(Record(c.mnemonic, {Mem(4, EBX, 0)}), At).bytes, c.bytes);
    }
}

TEST(HostEncoder, ThirtyTwoBitImmediatesFitTheDestinationSignedOrUnsigned) {
    // A 32-bit immediate fits a narrower destination when the destination can hold it read either
    // way. For a byte that is 0 to 0xFF or 0xFFFFFF80 to 0xFFFFFFFF, so 0x100 and 0xFFFFFF7F, one
    // past each range, are refused. For a word the edges are 0xFFFF and 0xFFFF8000.
    const struct {
        // The order of the rows matters, as Encode() may remember earlier answers. One shape comes
        // back with values that need another form or a refusal: INT 3 is the single byte 0xCC, INT
        // 4 is 0xCD 0x04, then INT 3 comes again, and 0xFFFF is refused. A remembered answer that
        // ignored the value would fail.
        HostAsmRecord record;
        std::vector<uint8_t> bytes;  // empty: refused
    } cases[] = {
        {Record("MOV", {Reg8(EAX), Imm(11, 0xFF)}), {0xB0, 0xFF}},
        {Record("MOV", {Reg8(EAX), Imm(11, 0xFFFFFFFF)}), {0xB0, 0xFF}},
        {Record("MOV", {Reg8(EAX), Imm(11, 0x80)}), {0xB0, 0x80}},
        {Record("MOV", {Reg8(EAX), Imm(11, 0xFFFFFF80)}), {0xB0, 0x80}},
        {Record("MOV", {Reg8(EAX), Imm(11, 0x100)}), {}},
        {Record("MOV", {Reg8(EAX), Imm(11, 0xFFFFFF7F)}), {}},
        {Record("MOV", {Reg8(EAX), Imm(11, 0xFFFF)}), {}},
        {Record("ADD", {Mem(9, EBX, 0), Imm(11, 0xFE)}), {0x80, 0x03, 0xFE}},
        {Record("MOV", {Reg16(EAX), Imm(11, 0xFFFF)}), {0x66, 0xB8, 0xFF, 0xFF}},
        {Record("MOV", {Reg16(EAX), Imm(11, 0xFFFF8000)}), {0x66, 0xB8, 0x00, 0x80}},
        {Record("MOV", {Reg16(EAX), Imm(11, 0x10000)}), {}},
        {Record("MOV", {Reg16(EAX), Imm(11, 0xFFFF7FFF)}), {}},
        {Record("ADD", {Reg16(EAX), Imm(11, 0xFFFF)}), {0x66, 0x83, 0xC0, 0xFF}},
        {Record("ADD", {Reg16(EAX), Imm(11, 0x8000)}), {0x66, 0x05, 0x00, 0x80}},
        {Record("ADD", {Reg16(EAX), Imm(11, 0xFFFF8000)}), {0x66, 0x05, 0x00, 0x80}},
        {Record("ADD", {Reg16(EAX), Imm(11, 0x10000)}), {}},
        {Record("ADD", {Reg16(EAX), Imm(11, 0xFFFF)}), {0x66, 0x83, 0xC0, 0xFF}},
        {Record("ADD", {Reg16(EAX), Imm(11, 5)}), {0x66, 0x83, 0xC0, 0x05}},
        {Record("ADD", {Reg16(EAX), Imm(11, 0xFFFF)}), {0x66, 0x83, 0xC0, 0xFF}},
        {Record("ADD", {Reg8(EAX), Imm(11, 0xFFFF)}), {}},
        {Record("INT", {Imm(11, 0xFF)}), {0xCD, 0xFF}},
        {Record("INT", {Imm(11, 3)}), {0xCC}},
        {Record("INT", {Imm(13, 3)}), {0xCC}},
        {Record("INT", {Imm(11, 4)}), {0xCD, 0x04}},
        {Record("INT", {Imm(11, 3)}), {0xCC}},
        {Record("INT", {Imm(11, 0xFFFF)}), {}},
        // unsigned byte fields take 0x80-0xFF spelled sign-extended, in either order
        {Record("PSHUFD", {Xmm(1), Xmm(7), Imm(11, 0xFFFFFFFF)}), {0x66, 0x0F, 0x70, 0xCF, 0xFF}},
        {Record("PSHUFD", {Xmm(1), Xmm(7), Imm(11, 0xFFFFFF80)}), {0x66, 0x0F, 0x70, 0xCF, 0x80}},
        {Record("PSHUFD", {Xmm(1), Xmm(7), Imm(11, 0xFFFFFF7F)}), {}},
        {Record("PSHUFD", {Xmm(1), Xmm(7), Imm(11, 0xFFFFFFFF)}), {0x66, 0x0F, 0x70, 0xCF, 0xFF}},
        {Record("PSHUFD", {Xmm(2), Xmm(3), Imm(11, 0xFFFFFF90)}), {0x66, 0x0F, 0x70, 0xD3, 0x90}},
        {Record("PSHUFD", {Xmm(2), Xmm(3), Imm(11, 0x90)}), {0x66, 0x0F, 0x70, 0xD3, 0x90}},
        {Record("PSHUFD", {Xmm(2), Xmm(3), Imm(11, 0x100)}), {}},
        {Record("PSHUFD", {Xmm(2), Xmm(3), Imm(11, 0xFFFFFFFE)}), {0x66, 0x0F, 0x70, 0xD3, 0xFE}},
        {Record("INT", {Imm(11, 0xFFFFFFFE)}), {0xCD, 0xFE}},
        {Record("INT", {Imm(11, 0xFFFFFF00)}), {}},
        // a 16-bit immediate of 0x80-0xFF fits a byte destination, in either order
        {Record("MOV", {Reg8(ECX), Imm(12, 0x80)}), {0xB1, 0x80}},
        {Record("MOV", {Reg8(ECX), Imm(12, 0xFF)}), {0xB1, 0xFF}},
        {Record("MOV", {Reg8(ECX), Imm(12, 0x100)}), {}},
        {Record("MOV", {Reg8(ECX), Imm(12, 0x80)}), {0xB1, 0x80}},
        {Record("MOV", {Reg8(EDX), Imm(12, 0x7F)}), {0xB2, 0x7F}},
        {Record("MOV", {Reg8(EDX), Imm(12, 0xFE)}), {0xB2, 0xFE}},
        {Record("ADD", {Mem(9, EBX, 0), Imm(12, 0xC0)}), {0x80, 0x03, 0xC0}},
        {Record("ADD", {Mem(9, EBX, 0), Imm(12, 0x1C0)}), {}},
        {Record("ADD", {Mem(9, EBX, 0), Imm(12, 0xC0)}), {0x80, 0x03, 0xC0}},
        {Record("ADD", {Reg16(EAX), Imm(12, 0xC0)}), {0x66, 0x05, 0xC0, 0x00}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // The index is the only handle on a failing row, since many share a mnemonic and some are
        // repeated in full.
        SCOPED_TRACE(::testing::Message() << "case " << i);
        Encoded e = Encode(c.record, At);
        // An empty list stands for a refusal, so the expected result is -1 and not a length of 0.
        EXPECT_EQ(e.result, c.bytes.empty() ? -1 : static_cast<int32_t>(c.bytes.size()));
        // The bytes also pin the form chosen. ADD AX, 0xFFFF may use the short 0x83 form, whose
        // byte 0xFF the processor extends to 0xFFFF. ADD AX, 0xC0 may not, because 0xC0 would
        // become 0xFFC0; it needs 0x05 with the full word C0 00.
        EXPECT_EQ(e.bytes, c.bytes);
    }
}

// 0x6A stores the byte as given and the processor extends it, so this pushes 0xFFFFFF80. That is
// also why PUSH of a byte 0xFF decodes as 0xFFFFFFFF in the generated forms.
TEST(HostEncoder, PushOfAByteIsSignExtended) {
    Encoded e = Encode(Record("PUSH", {Imm(13, 0x80)}), At);
    EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0x6A, 0x80}));
}

TEST(HostEncoder, SmallAbsoluteAddressesUseThirtyTwoBitAddressing) {
    Encoded e = Encode(Record("MOV", {Reg32(EAX), Mem(7, 0, 0x10)}), At);
    // 0xA1 loads EAX straight from a four-byte address with no ModRM byte. A two-byte address
    // would be enough for 0x10 but would need the 0x67 prefix.
    EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0xA1, 0x10, 0x00, 0x00, 0x00}));
    // A relocated field is four bytes even when a byte would hold its value.
    e = Encode(Record("MOV", {Reg32(EAX), Mem(7, EBP, 8, 3)}), At);
    // ModRM 0x85 is EBP with a four-byte displacement; 0x45 would be the one-byte form that a
    // plain displacement of 8 could use. Whoever fills in the target's address needs all four
    // bytes. The field follows opcode and ModRM, hence offset 2.
    EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0x8B, 0x85, 0x08, 0x00, 0x00, 0x00}));
    EXPECT_EQ(e.offsetA, 2u);
    e = Encode(Record("ADD", {Reg32(EAX), Imm(11, 4, 7)}), At);
    // The same rule for an immediate: 4 would fit the sign-extended byte of the 0x83 form, but
    // with target 7 it takes 0x05 and four bytes. There is no ModRM byte, so the field begins at
    // 1.
    EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0x05, 0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(e.targetA, 7u);
    EXPECT_EQ(e.offsetA, 1u);
}

TEST(HostEncoder, WaitingFormsShiftTheirFieldsPastTheFwait) {
    Encoded e = Encode(Record("FSTCW", {Mem(8, 0, 0x90, 2)}), At);
    // The wait byte 0x9B, then opcode, ModRM and a four-byte address, 1 + 1 + 1 + 4 = 7. Within
    // the second instruction the field is at 2, but offsets count from the first byte written,
    // which makes it 3.
    ASSERT_EQ(e.result, 7);
    EXPECT_EQ(e.bytes[0], 0x9B);
    EXPECT_EQ(e.targetA, 2u);
    EXPECT_EQ(e.offsetA, 3u);
    EXPECT_EQ(WordAt(e.bytes, 3), 0x90u);
}

TEST(HostEncoder, TwoRelocatedFieldsComeBackInOperandOrder) {
    Encoded e = Encode(Record("MOV", {Mem(7, 0, 0x20, 3), Imm(11, 0x40, 14)}), At);
    // Opcode and ModRM, then the address at 2 and the immediate at 6, each four bytes, 10 in all.
    // A belongs to the first operand, the memory with target 3, and B to the immediate with target
    // 14; mixing them up would patch the wrong field.
    ASSERT_EQ(e.result, 10);
    EXPECT_EQ(e.targetA, 3u);
    EXPECT_EQ(e.offsetA, 2u);
    EXPECT_EQ(e.targetB, 14u);
    EXPECT_EQ(e.offsetB, 6u);
}

TEST(HostEncoder, RefusesFormsItCannotEncode) {
    // Each of these must give -1 instead of a near match. JECXZ to At + 4 is within short reach,
    // yet kind 21 asks for a four-byte field that the instruction lacks, so it is not narrowed.
    // The shift count is refused because a relocated field takes four bytes and the count has one.
    // String instructions accept only their own registers, in order, without displacement: STOS to
    // [edi+4] fails. An unknown and an empty mnemonic are refused the same way.
    const std::vector<HostAsmRecord> refused = {
        Record("LOOP", {Code(21, At - 200)}),           // LOOP has no near form
        Record("JECXZ", {Code(21, At + 4)}),
        Record("CALL", {Code(20, At + 4)}),             // CALL has no short form
        Record("MOV", {Reg8(ESI), Imm(13, 1)}),         // only AL, BL, CL, DL
        Record("MOV", {Reg32(EAX | EBX), Reg32(ECX)}),  // not one register
        Record("MOV", {Reg32(EAX), Mem(7, EBX, 0, 0, ESP, 1)}),  // ESP is no index
        Record("SHL", {Reg32(EAX), Imm(11, 2, 3)}),     // a relocated shift count
        Record("MOV", {Raw(18), Reg32(EAX)}),
        Record("MOV", {Raw(19), Reg32(EAX)}),
        Record("MOVS", {}),                             // no size to take
        Record("FROB", {}),
        Record("", {}),
        Record("ADD", {Reg32(EAX), Reg16(EBX)}),
        // string instructions with operands other than their implicit ones
        Record("MOVS", {Mem(9, EAX, 0), Mem(9, EBX, 0)}),
        Record("MOVS", {Mem(9, EDI, 0), Mem(7, ESI, 0)}),
        Record("MOVSB", {Mem(7, EDI, 0), Mem(7, ESI, 0)}),
        Record("MOVSD", {Mem(7, ESI, 0), Mem(7, EDI, 0)}),
        Record("STOS", {Mem(7, EDI, 4)}),
        Record("STOS", {Reg32(EAX)}),
        Record("STOSD", {Mem(7, EDI, 0), Reg8(EAX)}),
        Record("LODS", {Mem(7, ESI, 0, 3)}),
        Record("OUTS", {Reg16(ECX), Mem(9, ESI, 0)}),
        // UD2 takes nothing
        Record("UC2", {Reg32(EAX)}),
        Record("UC2", {}, 1),
        // a relative branch given an immediate
        Record("JMP", {Imm(11, 5)}),
        Record("CALL", {Imm(11, 0x1000)}),
        Record("JZ", {Imm(13, 2)}),
        Record("LOOP", {Imm(13, 2)}),
        // memory without a size where the form leaves it open
        Record("INC", {Mem(4, EBX, 0)}),
        Record("FLD", {Mem(4, EBX, 0)}),
        Record("FILD", {Mem(4, EBX, 0)}),
        Record("MOV", {Mem(4, EBX, 0), Imm(11, 1)}),
        Record("MOVZX", {Reg32(EAX), Mem(4, EBX, 0)}),
        Record("BSWAP", {Reg16(EAX)}),
    };
    for (const HostAsmRecord& record : refused) {
        SCOPED_TRACE(record.mnemonic);
        // Goes through Encode(), so a refusal has to hold whether it is worked out or remembered.
        Encoded e = Encode(record, At);
        EXPECT_EQ(e.result, -1);
        // Every out-value is filled even on a refusal.
        EXPECT_EQ(e.targetA, 0u);
        EXPECT_EQ(e.offsetA, 0u);
        EXPECT_EQ(e.targetB, 0u);
        EXPECT_EQ(e.offsetB, 0u);
        EXPECT_EQ(e.codeFieldOffset, 0u);
        // The resting value is 1 here too, the same as CheckFields() expects of an accepted
        // instruction without a code target. The out-values alone do not mark a refusal; the
        // result does.
        EXPECT_EQ(e.codeFieldIsRelative, 1);
    }
}

// Values at the edges of every width, signed and unsigned, and a few others.
const uint32_t EdgeValues[] = {0,          1,          2,          3,          0x7F,
                               0x80,       0xFF,       0x100,      0x7FFF,     0x8000,
                               0xFFFF,     0x10000,    0x12345,    0x7FFFFFFF, 0x80000000,
                               0xFFFF7FFF, 0xFFFF8000, 0xFFFFFF7F, 0xFFFFFF80, 0xFFFFFFFE,
                               0xFFFFFFFF, 0xDEAD0042};

// Code targets around the short reach of a jump at At, and far ones.
const int32_t TargetDistances[] = {-0x10000, -131, -130, -129, -128, -127, -126, 0,
                                   1,        2,    127,  128,  129,  130,  131,  0x10000};

// Records of `c` with one operand's value (or, for a relocated one, its target) changed.
std::vector<HostAsmRecord> Variants(const EncoderCase& c) {
    // Starts with the unchanged record and then varies one operand at a time. A code target adds
    // 16 records, one for each distance; any other operand adds 23, the 22 edge values and one
    // with a changed target. MOV EAX, EBX gives 1 + 23 + 23 = 47 records, a plain JMP 1 + 16 = 17.
    std::vector<HostAsmRecord> variants;
    HostAsmRecord base = Record(c.mnemonic, c.operands, c.prefixes);
    variants.push_back(base);
    for (size_t i = 0; i < c.operands.size(); ++i) {
        // A fresh copy for every operand undoes the changes made to the one before. op refers into
        // r, so each push_back stores r with the value just set.
        HostAsmRecord r = base;
        HostAsmOperand& op = r.operands[i];
        if (op.kind == 20 || op.kind == 21) {
            // Short jumps of 2 bytes reach distances from -126 to 129, so the list has values on
            // both sides of each edge. JCXZ with its prefix is 3 bytes long and reaches -125 to
            // 130, one further on.
            for (int32_t distance : TargetDistances) {
                // Unsigned arithmetic lets a target wrap below zero: 0x1000 - 0x10000 becomes
                // 0xFFFF1000, while -131 gives 0xF7D.
                op.value = At + static_cast<uint32_t>(distance);
                variants.push_back(r);
            }
            // Code targets get neither the edge values nor a changed extra.
            continue;
        }
        // Registers get these values as well, and some records may be refused. That does no harm,
        // since the caller compares two answers for the same record and expects no particular one.
        for (uint32_t value : EdgeValues) {
            op.value = value;
            variants.push_back(r);
        }
        // Puts back the original value before touching the target, so that only the target differs
        // from the base.
        op = base.operands[i];
        // A target of 2 becomes 9, which keeps the operand relocated but must change the answer. 0
        // stays 0, because a nonzero extra would turn it into another shape; the record then
        // repeats the base.
        op.extra = op.extra ? op.extra + 7 : 0;
        variants.push_back(r);
    }
    return variants;
}

// A remembered encoding answers exactly what the encoder itself answers, for
// every value a shape can hold and at other code positions, and over and over.
TEST(HostEncoder, RememberedEncodingsAnswerAsTheEncoderDoes) {
    // A copy, because the rows below are appended and the shared table is const.
    std::vector<EncoderCase> cases = GeneratedForms();
    cases.insert(cases.end(), AsmLineForms().begin(), AsmLineForms().end());
    // Shapes the two tables lack: two immediates at once, a three-operand IMUL, a shift by exactly
    // 1, and narrow immediates with a relocation target. Their text stays empty because nothing
    // here decodes the bytes; it appears only in a failure message.
    cases.push_back({"ENTER", {Imm(12, 16), Imm(13, 1)}, ""});
    cases.push_back({"IMUL", {Reg32(EAX), Mem(7, EBP, -8), Imm(11, 3)}, ""});
    cases.push_back({"SHL", {Mem(7, EBX, 4), Imm(13, 1)}, ""});
    cases.push_back({"PUSH", {Imm(12, 1, 3)}, ""});
    cases.push_back({"MOV", {Mem(9, EBX, 0x40), Imm(13, 1, 4)}, ""});
    cases.push_back({"JMP", {Code(21, 0)}, ""});
    // In the second round every shape has been seen before, and many others have come in between,
    // so answers are checked again after the whole set has passed through.
    for (int round = 0; round < 2; ++round) {
        for (const EncoderCase& c : cases) {
            SCOPED_TRACE(c.mnemonic);
            for (const HostAsmRecord& r : Variants(c)) {
                // The same record at another position needs another displacement, and may change
                // between accepted and refused. A short jump to At - 126 just fits from At, but
                // from At + 0x35 the distance is -179 and it must be refused. From 0xFFFFFFF0 the
                // subtraction wraps: the target 0x1000 is 0x1010 ahead.
                for (uint32_t position : {At, At + 0x35, 0xFFFFFFF0u}) {
                    // The reference answer comes from the encoder without its memory, so this test
                    // shows that the two agree; whether the bytes are right is for the decoding
                    // tests above.
                    Encoded expected = EncodeUncached(r, position);
                    Encoded got = Encode(r, position);
                    EXPECT_TRUE(got == expected)
                        << c.text << " value " << std::hex << r.operands[0].value << " "
                        << r.operands[1].value << " " << r.operands[2].value << " at "
                        << position << ": result " << got.result << " expected " << expected.result;
                }
            }
        }
    }
}

TEST(HostAsmErrorText, GivesTheTextOfError135) {
    char text[1024];
    // Filled with a nonzero byte, so a text left without its terminating zero does not pass by
    // luck.
    std::memset(text, 'x', sizeof text);
    HostAsmErrorText(2, HostAsmErrorNotEncodable, 0, 0, text);
    // "操作数形式无法编码，或跳转目标超出范围" in GBK
    EXPECT_STREQ(text, "\xB2\xD9\xD7\xF7\xCA\xFD\xD0\xCE\xCA\xBD\xCE\xDE\xB7\xA8\xB1\xE0"
                       "\xC2\xEB\xA3\xAC\xBB\xF2\xCC\xF8\xD7\xAA\xC4\xBF\xB1\xEA\xB3\xAC"
                       "\xB3\xF6\xB7\xB6\xCE\xA7");
    // Filled again because the text before left its own terminating zero in the buffer, and
    // memchr() would find that one.
    std::memset(text, 'x', sizeof text);
    HostAsmErrorText(2, 7, 0, 0, text);
    // Asks only that some text ends within the 1,024 bytes, not what it says.
    EXPECT_NE(std::memchr(text, '\0', sizeof text), nullptr);
}

}  // namespace
