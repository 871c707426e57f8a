// The host encoder's speed over the code generator's forms: moves, pushes and
// pops, arithmetic, compares, jumps and calls, LEA, IMUL and x87 loads and
// stores, with frame and absolute memory operands and relocated fields.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "api/vorel.h"
#include "host/instruction_encoder.h"

namespace {

// Registers are one-bit masks, and a base or index of 0 stands for none, as in the data operands
// AppendBody builds without a register.
enum : uint8_t { EAX = 1, EBX = 2, ECX = 4, EDX = 8, ESI = 16, EDI = 32, ESP = 64, EBP = 128 };

HostAsmOperand Op(uint32_t kind, uint32_t value = 0, uint8_t base = 0, uint32_t extra = 0,
                  uint8_t index = 0, uint8_t scale = 0) {
    // Value-initialised, so any field not assigned below is zero.
    HostAsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.base = base;
    op.extra = extra;
    op.index = index;
    op.scale = scale;
    return op;
}
HostAsmOperand R32(uint8_t mask) { return Op(1, 0, mask); }
HostAsmOperand R8(uint8_t mask) { return Op(3, 0, mask); }
// The value field is unsigned, so a negative offset is stored in two's complement: -4 becomes
// 0xFFFFFFFC.
HostAsmOperand Frame(uint32_t kind, int32_t offset) {
    return Op(kind, static_cast<uint32_t>(offset), EBP);
}

// Operands left out are value-initialised to kind 0; LEAVE passes three such empty operands.
HostAsmRecord Rec(const char* mnemonic, HostAsmOperand a = {}, HostAsmOperand b = {},
                  HostAsmOperand c = {}) {
    HostAsmRecord r;
    std::memset(&r, 0, sizeof r);
    // Copies at most one byte less than the field holds; the memset above supplies the terminating
    // zero.
    std::strncpy(r.mnemonic, mnemonic, sizeof r.mnemonic - 1);
    r.operands[0] = a;
    r.operands[1] = b;
    r.operands[2] = c;
    return r;
}

// One function body's worth of instructions for variant `n` (offsets, constants
// and targets differ from variant to variant).
void AppendBody(std::vector<HostAsmRecord>& out, uint32_t n) {
    // Steps down from -4: n % 40 = 31 gives -128, the last offset that fits a signed byte, and 32
    // gives -132.
    int32_t local = -4 * static_cast<int32_t>(1 + n % 40);   // disp8 and, for n % 40 > 31, disp32
    int32_t far = -256 - 4 * static_cast<int32_t>(n % 64);   // disp32
    // Variants are 8 bytes apart, so the accesses at data and data + 4 stay within a variant's own
    // slot.
    uint32_t data = 0x100 + 8 * n;                            // relocated data offsets
    // Mixes short and long constants: variants 0 to 3 give 0, 37, 74 and 111, which fit a signed
    // byte, and variant 4 gives 148, which does not.
    uint32_t constant = n * 37 % 1000;
    out.push_back(Rec("PUSH", R32(EBP)));
    out.push_back(Rec("MOV", R32(EBP), R32(ESP)));
    out.push_back(Rec("SUB", R32(ESP), Op(11, 16 + 4 * (n % 50))));
    out.push_back(Rec("PUSH", R32(EBX)));
    out.push_back(Rec("MOV", R32(EAX), Frame(7, local)));
    out.push_back(Rec("MOV", Frame(7, far), R32(ECX)));
    out.push_back(Rec("MOV", R32(EDX), Op(7, data, 0, 3)));
    out.push_back(Rec("MOV", Op(7, data + 4, 0, 3), Op(11, constant)));
    // The data offset itself as a constant: the kind is that of plain constants, but those leave
    // extra at 0.
    out.push_back(Rec("MOV", R32(ECX), Op(11, data, 0, 3)));
    out.push_back(Rec("MOV", R8(EAX), Op(9, n % 16, EBX)));
    out.push_back(Rec("MOVZX", R32(EAX), Frame(8, local)));
    out.push_back(Rec("LEA", R32(EAX), Op(4, 8 + n % 64, EBX, 0, ESI, 4)));
    out.push_back(Rec("LEA", R32(ECX), Frame(4, far)));
    out.push_back(Rec("ADD", R32(EAX), Op(11, constant)));
    out.push_back(Rec("ADD", Frame(7, local), R32(EAX)));
    // The offset runs from 0 to 28, so every eighth variant uses the base register with no offset.
    out.push_back(Rec("SUB", R32(EAX), Op(7, 4 * (n % 8), EBX)));
    out.push_back(Rec("IMUL", R32(EAX), Op(13, 12)));
    out.push_back(Rec("IMUL", R32(ECX), R32(EDX)));
    out.push_back(Rec("CMP", R32(EAX), Op(11, constant)));
    out.push_back(Rec("CMP", Frame(7, local), Op(13, 0)));
    out.push_back(Rec("TEST", R32(EAX), R32(EAX)));
    // PlaceShortTargets looks for kind 20 in the first operand only, so the target has to stay
    // there.
    out.push_back(Rec("JZ", Op(20, n % 100)));  // made relative to its place below
    // Targets of kind 21 are used as given; PlaceShortTargets leaves them alone.
    out.push_back(Rec("JNE", Op(21, 0x9000 + 300 * n)));
    out.push_back(Rec("JMP", Op(21, 0x20 + n)));
    out.push_back(Rec("PUSH", Frame(7, local)));
    out.push_back(Rec("PUSH", Op(11, data, 0, 5)));
    out.push_back(Rec("CALL", Op(21, 0x40 + 16 * n)));
    out.push_back(Rec("CALL", Op(7, 8 * (n % 10), EAX)));
    out.push_back(Rec("ADD", R32(ESP), Op(11, 8)));
    out.push_back(Rec("FLD", Frame(6, far)));
    out.push_back(Rec("FLD", Op(6, data, 0, 6)));
    out.push_back(Rec("FILD", Frame(7, local)));
    out.push_back(Rec("FADD", Frame(6, local)));
    out.push_back(Rec("FSTP", Frame(6, far)));
    out.push_back(Rec("FSTP", Op(7, data, 0, 6)));
    out.push_back(Rec("POP", R32(EBX)));
    out.push_back(Rec("LEAVE"));
    out.push_back(Rec("RET", Op(12, 4 * (n % 4))));
}

// Both passes below must start here: the short targets are computed from positions counted from
// this value.
constexpr uint32_t StartPosition = 0x1000;

// Encodes the records in order from StartPosition; false when one is refused.
bool EncodeAll(const std::vector<HostAsmRecord>& records, uint8_t* buffer) {
    uint32_t targetA, offsetA, targetB, offsetB, codeField;
    uint8_t relative;
    uint32_t position = StartPosition;
    for (const HostAsmRecord& r : records) {
        // Each instruction is written to the start of the same buffer, over the one before, so the
        // buffer needs room for one instruction, not for the whole run.
        int32_t n = HostEncodeInstruction(&r, position, &targetA, &offsetA, &targetB, &offsetB,
                                          &codeField, &relative, buffer);
        if (n <= 0) return false;
        position += static_cast<uint32_t>(n);
    }
    return true;
}

// Turns each short target (a distance of 0 to 99 bytes) into a position near its jump.
void PlaceShortTargets(std::vector<HostAsmRecord>& records) {
    uint32_t targetA, offsetA, targetB, offsetB, codeField;
    uint8_t relative;
    uint8_t buffer[32];
    uint32_t position = StartPosition;
    for (HostAsmRecord& r : records) {
        // Distance 0 lands 48 bytes before the jump's start and 99 lands 51 bytes after it. The
        // sum replaces the distance, so this pass may run only once over the same records.
        // Positions begin at 0x1000, so the subtraction cannot wrap.
        if (r.operands[0].kind == 20) r.operands[0].value += position - 48;
        // Encoded only for its length, after the target is set, so that EncodeAll meets the same
        // record at the same position. A refused record adds nothing here; EncodeAll then reports
        // it.
        int32_t n = HostEncodeInstruction(&r, position, &targetA, &offsetA, &targetB, &offsetB,
                                          &codeField, &relative, buffer);
        position += n > 0 ? static_cast<uint32_t>(n) : 0;
    }
}

// The records are built and their targets placed before the timed loop, so only encoding is
// measured. The 64 variants of 38 records each make 2432 instructions per iteration and run once
// through the n % 64 offsets.
void BM_EncodeGeneratedForms(benchmark::State& state) {
    std::vector<HostAsmRecord> records;
    for (uint32_t n = 0; n < 64; ++n) AppendBody(records, n);
    PlaceShortTargets(records);
    uint8_t buffer[32];
    int64_t encoded = 0;
    for (auto _ : state) {
        if (!EncodeAll(records, buffer)) {
            state.SkipWithError("a record was refused");
            return;
        }
        // Keeps the compiler from treating the encoded bytes as unused.
        benchmark::DoNotOptimize(buffer);
        encoded += static_cast<int64_t>(records.size());
    }
    state.counters["instructions_per_second"] =
        benchmark::Counter(static_cast<double>(encoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeGeneratedForms)->Unit(benchmark::kMicrosecond);

}  // namespace
