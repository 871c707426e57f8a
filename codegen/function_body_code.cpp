#include "codegen/function_body_code.h"

#include "codegen/assembler.h"
#include "codegen/mnemonic_table.h"
#include "codegen/codegen_services.h"
#include "core/compile_state.h"
#include "core/statement_records.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

SymbolRecord* ExternalConstructionEntry = nullptr;
SymbolRecord* ExternalDestructionEntry = nullptr;

namespace {

constexpr uint32_t PageBytes = 4096;
// Frames of up to this many pages get their probes unrolled.
constexpr uint64_t UnrolledProbePages = 4;
// The longest return that RET imm16 can express.
constexpr int32_t LongestShortReturn = 65535;

// Where the records being emitted come from.
struct CodePlace {
    uint32_t file;
    uint32_t line;
};

AsmOperand Operand(uint32_t kind, uint32_t value, uint8_t base = 0, uint8_t index = 0,
                   uint32_t extra = 0) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.base = base;
    op.index = index;
    op.scale = index ? 1 : 0;
    op.extra = extra;
    return op;
}

AsmOperand Reg(uint8_t mask) { return Operand(OpReg32, 0, mask); }
AsmOperand Imm32(uint32_t value) { return Operand(OpImm32, value); }
// A memory operand [base + displacement] of the given size kind.
AsmOperand Memory(uint32_t kind, uint8_t base, int32_t displacement) {
    return Operand(kind, static_cast<uint32_t>(displacement), base);
}

uint32_t WordOfRecord(const SymbolRecord* record) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
}

// A code target of automatic size: the function's position once it is placed,
// else the function itself for the assembler to resolve.
AsmOperand FunctionTarget(const SymbolRecord& function) {
    if (function.address == -1)
        return Operand(OpCodeTarget, 0, 0, 0, WordOfRecord(&function) + SymbolTargetBias);
    return Operand(OpCodeTarget, static_cast<uint32_t>(function.address), 0, 0,
                   CodeTargetIsPosition);
}

void Emit(InstrList& code, CodePlace at, uint32_t opcode, AsmOperand a = AsmOperand{},
          AsmOperand b = AsmOperand{}) {
    AsmInstruction r{};
    r.code = opcode;
    r.operands[0] = a;
    r.operands[1] = b;
    r.file = at.file;
    r.line = at.line;
    AppendInstr(code, r);
}

bool IsFrameOwnPosition(uint32_t epilogueKind) {
    return epilogueKind == EpilogueReturn || epilogueKind == EpilogueDestructor;
}

// One INC per page from [EBP-4] downward: unrolled for up to four pages, else
// a loop with EAX counting down from the frame's page bytes.
void AppendStackProbes(InstrList& code, uint32_t frameSize, CodePlace at) {
    uint64_t pages = (uint64_t{frameSize} + PageBytes - 1) / PageBytes;
    if (pages <= UnrolledProbePages) {
        for (uint32_t k = 0; k < pages; ++k)
            Emit(code, at, MnINC, Memory(OpMem32, RegEBP, -4 - static_cast<int32_t>(PageBytes * k)));
        return;
    }
    // The loop jumps back to a label of its own rather than by a raw
    // displacement: the same short jump, whatever length the host gives INC and SUB.
    uint32_t pageBytes = static_cast<uint32_t>(pages * PageBytes);
    uint32_t loop = ++CurrentCompile.LabelCounter;
    Emit(code, at, MnMOV, Reg(RegEAX), Imm32(pageBytes));
    Emit(code, at, AsmOpCompilerLabel, Operand(OpNone, loop));
    Emit(code, at, MnINC, Operand(OpMem32, 0u - 4u - pageBytes, RegEBP, RegEAX));
    Emit(code, at, MnSUB, Reg(RegEAX), Imm32(PageBytes));
    Emit(code, at, MnJNZ, Operand(OpLabelRef, 0, 0, 0, loop));
}

// ENTER for a frame below a page; a frame of a page or more is built by hand
// (its size in a full 32-bit immediate) and then probed page by page. The
// comparison is unsigned so that no size reaches ENTER's 16-bit field that
// does not fit it.
void AppendFrameSetup(InstrList& code, uint32_t frameSize, CodePlace at) {
    if (frameSize < PageBytes) {
        Emit(code, at, MnENTER, Operand(OpImm16, frameSize), Operand(OpImm8, 0));
        return;
    }
    Emit(code, at, MnPUSH, Reg(RegEBP));
    Emit(code, at, MnMOV, Reg(RegEBP), Reg(RegESP));
    Emit(code, at, MnSUB, Reg(RegESP), Imm32(frameSize));
    AppendStackProbes(code, frameSize, at);
}

// The registers a function saves, in push order.
constexpr uint8_t SavedRegisterOrder[] = {RegEBX, RegECX, RegEDX, RegESI, RegEDI};

bool IsSaved(uint8_t reg, uint32_t usedRegisters, int32_t argumentBytes) {
    if (!(usedRegisters & reg)) return false;
    bool mayChangeScratch = argumentBytes != -1;  // _stdcall may change ECX and EDX
    return !(mayChangeScratch && (reg == RegECX || reg == RegEDX));
}

void AppendRegisterSaves(InstrList& code, uint32_t usedRegisters, int32_t argumentBytes,
                         CodePlace at) {
    for (uint8_t reg : SavedRegisterOrder)
        if (IsSaved(reg, usedRegisters, argumentBytes)) Emit(code, at, MnPUSH, Reg(reg));
}

void AppendRegisterRestores(InstrList& code, uint32_t usedRegisters, int32_t argumentBytes,
                            CodePlace at) {
    for (size_t i = sizeof SavedRegisterOrder; i-- > 0;)
        if (IsSaved(SavedRegisterOrder[i], usedRegisters, argumentBytes))
            Emit(code, at, MnPOP, Reg(SavedRegisterOrder[i]));
}

// RET n removes the arguments; beyond RET's 16-bit count the return address is
// first moved onto the last argument word.
void AppendReturn(InstrList& code, int32_t argumentBytes, CodePlace at) {
    if (argumentBytes >= 1 && argumentBytes <= LongestShortReturn) {
        Emit(code, at, MnRET, Operand(OpImm16, static_cast<uint32_t>(argumentBytes)));
    } else if (argumentBytes > LongestShortReturn) {
        Emit(code, at, MnPOP, Memory(OpMem32, RegESP, argumentBytes - 4));
        Emit(code, at, MnADD, Reg(RegESP), Imm32(static_cast<uint32_t>(argumentBytes - 4)));
        Emit(code, at, MnRET);
    } else {
        Emit(code, at, MnRET);
    }
}

// The end of a global entry: a jump to its external entry. Without one (the
// end-of-unit steps always set it) the entry simply returns.
void AppendEntryEnd(InstrList& code, const SymbolRecord* externalEntry, CodePlace at) {
    if (externalEntry)
        Emit(code, at, MnJMP, FunctionTarget(*externalEntry));
    else
        Emit(code, at, MnRET);
}

const SymbolRecord* ExternalEntryOf(uint32_t epilogueKind) {
    return epilogueKind == EpilogueGlobalConstructor ? ExternalConstructionEntry
                                                     : ExternalDestructionEntry;
}

void AppendEpilogue(InstrList& code, const FunctionFrame& frame, uint32_t usedRegisters,
                    CodePlace at) {
    if (frame.keepValueOnStack && frame.returnType)
        AppendKeptValueReload(code, *frame.returnType, at.file, at.line);
    AppendRegisterRestores(code, usedRegisters, frame.argumentBytes, at);
    Emit(code, at, MnLEAVE);
    // A destructor returns its class size in EAX and the address of the
    // object it destroyed (`this`, still in EBX) in EDX: reached through the
    // table and a this-adjusting entry, that is where the complete object's
    // block starts, which delete hands to the deallocation function.
    if (frame.epilogueKind == EpilogueDestructor) {
        Emit(code, at, MnMOV, Reg(RegEAX), Imm32(frame.classSize));
        Emit(code, at, MnMOV, Reg(RegEDX), Reg(RegEBX));
    }
    if (IsFrameOwnPosition(frame.epilogueKind))
        AppendReturn(code, frame.argumentBytes, at);
    else
        AppendEntryEnd(code, ExternalEntryOf(frame.epilogueKind), at);
}

}  // namespace

uint32_t KeptValueBytes(const TypeDesc& type) {
    if (type.category == CategoryNone || GetClassOfType(type)) return 0;
    switch (GetBasicTypeCode(type)) {
    case KindVoid: return 0;
    case KindDouble: return 8;
    default: return 4;
    }
}

void AppendKeptValuePlaceholder(InstrList& code, const TypeDesc& type, uint32_t file,
                                uint32_t line) {
    for (uint32_t pushed = 0; pushed < KeptValueBytes(type); pushed += 4)
        Emit(code, {file, line}, MnPUSH, Imm32(0));
}

void AppendKeptValueReload(InstrList& code, const TypeDesc& type, uint32_t file, uint32_t line) {
    CodePlace at{file, line};
    uint32_t bytes = KeptValueBytes(type);
    if (bytes == 0) return;
    uint32_t kind = GetBasicTypeCode(type);
    if (kind == KindDouble) {
        Emit(code, at, MnFLD, Memory(OpMem64, RegESP, 0));
        Emit(code, at, MnADD, Reg(RegESP), Imm32(8));
        return;
    }
    if (kind == KindFloat) Emit(code, at, MnFLD, Memory(OpMem32, RegESP, 0));
    Emit(code, at, MnPOP, Reg(RegEAX));
}

void WrapFunctionBody(const FunctionFrame& frame, uint32_t usedRegisters, InstrList& body,
                      InstrList& code) {
    bool frameless = frame.epilogueKind == EpilogueGlobalDestructor && frame.frameSize == 0;
    if (frameless) {
        // Nothing of the body addresses a frame: the body and the jump on.
        SpliceInstrList(code, body);
        AppendEntryEnd(code, ExternalDestructionEntry, {0, 0});
        RemoveJumpsToNextLabel(code);
        return;
    }
    bool ownPosition = IsFrameOwnPosition(frame.epilogueKind);
    CodePlace start = ownPosition ? CodePlace{frame.startFile, frame.startLine} : CodePlace{0, 0};
    CodePlace end = ownPosition ? CodePlace{frame.endFile, frame.endLine} : CodePlace{0, 0};
    AppendFrameSetup(code, frame.frameSize, start);
    if (frame.hasThis) {
        usedRegisters &= ~uint32_t{RegEBX};
        // The reserved frame word shows `this` to the debugger.
        if (DebugInfoSwitch) Emit(code, start, MnMOV, Memory(OpMem32, RegEBP, -4), Reg(RegEBX));
    }
    AppendRegisterSaves(code, usedRegisters, frame.argumentBytes, start);
    SpliceInstrList(code, body);
    AppendEpilogue(code, frame, usedRegisters, end);
    RemoveJumpsToNextLabel(code);
}

bool GenerateFunctionBody(const std::vector<ExprNode>& statements, InstrList& code,
                          uint32_t frameSize, int32_t argumentBytes, uint8_t hasThis,
                          uint8_t keepValueOnStack, const TypeDesc& returnType,
                          uint32_t epilogueKind, uint32_t classSize, uint32_t startFile,
                          uint32_t startLine, uint32_t endFile, uint32_t endLine) {
    FunctionCodegen.CurrentFunctionKeepsValueOnStack = keepValueOnStack != 0;
    FunctionCodegen.CurrentFrameSize = frameSize;
    FunctionCodegen.CurrentFunctionHasThis = hasThis != 0;
    uint32_t busy = hasThis ? RegEBX : 0;
    InstrList body;
    // The kept value's slot, reserved before the first statement: a path
    // that no return took reaches the exit label with it as well.
    if (keepValueOnStack) AppendKeptValuePlaceholder(body, returnType, startFile, startLine);
    uint32_t usedRegisters = 0;
    bool generated = true;
    for (const ExprNode& statement : statements) {
        InstrList part;
        uint32_t x87Depth = 0, used = 0;
        // The whole function is still built, so that the list is complete
        // either way; a failed statement only marks the result.
        if (!GenerateStatement(statement, part, busy, x87Depth, used, frameSize, nullptr, nullptr))
            generated = false;
        usedRegisters |= used;
        SpliceInstrList(body, part);
    }
    FunctionFrame frame;
    frame.frameSize = FunctionCodegen.CurrentFrameSize;
    frame.argumentBytes = argumentBytes;
    frame.hasThis = hasThis;
    frame.keepValueOnStack = keepValueOnStack;
    frame.returnType = &returnType;
    frame.epilogueKind = epilogueKind;
    frame.classSize = classSize;
    frame.startFile = startFile;
    frame.startLine = startLine;
    frame.endFile = endFile;
    frame.endLine = endLine;
    WrapFunctionBody(frame, usedRegisters, body, code);
    return generated;
}

namespace {

struct DispatchEntry {
    const SymbolRecord* cls;
    uint32_t slot;
    int32_t position;
};
std::vector<DispatchEntry> DispatchEntries;

}  // namespace

int32_t VirtualDispatchEntry(const SymbolRecord& function) {
    uint32_t slot = function.slotPositions.empty() ? 0 : function.slotPositions[0];
    for (const DispatchEntry& entry : DispatchEntries)
        if (entry.cls == function.parent && entry.slot == slot) return entry.position;
    int32_t position = static_cast<int32_t>(CurrentCompile.CodePosition);
    // EAX carries no argument into a member function.
    InstrList code;
    Emit(code, {0, 0}, MnMOV, Reg(RegEAX), Memory(OpMem32, RegEBX, 0));
    Emit(code, {0, 0}, MnJMP, Memory(OpMem32, RegEAX, static_cast<int32_t>(4 * slot)));
    if (!AssembleInstructionList(code)) return -1;
    DispatchEntries.push_back({function.parent, slot, position});
    return position;
}

void ResetVirtualDispatchEntries() { DispatchEntries.clear(); }

bool EmitThisAdjustingThunk(uint32_t adjustment, SymbolRecord* function) {
    if (!function) return false;
    InstrList thunk;
    Emit(thunk, {0, 0}, MnSUB, Reg(RegEBX), Imm32(adjustment));
    Emit(thunk, {0, 0}, MnJMP, FunctionTarget(*function));
    return AssembleInstructionList(thunk);
}
