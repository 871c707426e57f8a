// Statements the object-lifetime builders make: the block for the complete
// object, run-once and destructor-list guards, loops over the elements of an
// array, zero fill of the rest of an aggregate, string literals stored into
// char arrays, and the stores of the hidden table pointers.
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "codegen/statement_code.h"
#include "core/statement_records.h"
#include "core/relocation_areas.h"
#include "core/type_queries.h"
#include "core/virtual_base_table.h"

namespace {

// The VirtualBaseFlag argument.
constexpr int32_t VirtualBaseFlagOffset = 8;

void Add(StmtGen& g, uint32_t opcode, std::initializer_list<AsmOperand> operands) {
    Emit(g.code, opcode, g.node.file, g.node.line, operands);
}

AsmOperand Reg32(uint8_t reg) { return RegOperand(OpReg32, reg); }
AsmOperand Imm32(uint32_t value) { return ImmOperand(OpImm32, value); }

ValueLocation Displaced(ValueLocation where, int32_t by) {
    where.value.i32 += by;
    return where;
}

// The byte and bit of a guard: the byte at (index >> 3) of the guard area.
AsmOperand GuardByte(const StmtGen& g) {
    ValueLocation guard;
    guard.kind = LocMemory;
    guard.value.i32 = g.node.value.i32 >> 3;
    guard.target = StaticGuardBitsArea;
    return MemOperand(OpMem8, guard);
}
AsmOperand GuardMask(const StmtGen& g) {
    return ImmOperand(OpImm8, 1u << (g.node.value.u32 & 7));
}

// Generates child 0 in mode 1 and splices its code; the post-code is kept
// for the end of the statement.
bool GenerateObject(StmtGen& g, uint32_t busy, StatementExpression& e) {
    if (g.node.children.empty()) return false;
    if (!GenerateChildExpression(g, g.node.children[0], busy, EvalValue, 0, e)) return false;
    SpliceInstrList(g.code, e.code);
    return true;
}

size_t RecordCount(const InstrList& list) {
    size_t n = 0;
    for (const AsmInstruction* r = list.head; r; r = r->next) ++n;
    return n;
}

// The element loop's working registers and locations.
struct ElementLoop {
    uint32_t size = 0;        // bytes of one element
    ValueLocation first;      // the first destination element
    ValueLocation source;     // the first source element, when there is a source
    bool hasSource = false;
    uint32_t held = 0;        // registers holding those addresses
};

// The element address at a counter: the address plus counter - size.
ValueLocation ElementAt(const ValueLocation& start, uint8_t counter, uint32_t size) {
    ValueLocation at = Displaced(start, -static_cast<int32_t>(size));
    if (!at.base) {
        at.base = counter;
    } else {
        at.index = counter;
        at.scale = 1;
    }
    return at;
}

// Where child `i` (a pointer to an element) points, in registers outside busy.
bool ElementStart(StmtGen& g, size_t i, uint32_t busy, ValueLocation& start, InstrList& post) {
    StatementExpression e;
    if (!GenerateChildExpression(g, g.node.children[i], busy, EvalValue, 0, e)) return false;
    SpliceInstrList(g.code, e.code);
    SpliceInstrList(post, e.postCode);
    return PointerTarget(g, e.where, busy, start);
}

// Bytes of the elements child 0 points to.
uint32_t ElementSize(const ExprNode& first) {
    if (first.type.modifiers.empty()) return 0;
    TypeDesc element = first.type;
    element.modifiers.erase(element.modifiers.begin());
    return SizeOfType(element, false);
}

bool IsPowerOfTwo(uint32_t n) { return n && !(n & (n - 1)); }

// Rc *= size through EAX and EDX, keeping them when they hold values.
void MultiplyCounter(StmtGen& g, uint8_t counter, uint32_t size, uint32_t busy) {
    if (size <= 1) return;
    if (IsPowerOfTwo(size)) {
        Add(g, MnSHL, {Reg32(counter), ImmOperand(OpImm8, LowestSetBit(size))});
        return;
    }
    bool saveEax = (busy & RegEAX) && counter != RegEAX;
    bool saveEdx = (busy & RegEDX) && counter != RegEDX;
    if (saveEax) Add(g, MnPUSH, {Reg32(RegEAX)});
    if (saveEdx) Add(g, MnPUSH, {Reg32(RegEDX)});
    if (counter == RegEAX) {
        Add(g, MnMOV, {Reg32(RegEDX), Imm32(size)});
        Add(g, MnMUL, {Reg32(RegEDX)});
    } else {
        Add(g, MnMOV, {Reg32(RegEAX), Imm32(size)});
        Add(g, MnMUL, {Reg32(counter)});
        Add(g, MnMOV, {Reg32(counter), Reg32(RegEAX)});
    }
    if (saveEdx) Add(g, MnPOP, {Reg32(RegEDX)});
    if (saveEax) Add(g, MnPOP, {Reg32(RegEAX)});
    g.usedRegisters |= RegEAX | RegEDX;
}

// The counter register loaded with the computed element count times the
// size; a zero count jumps to `skip`.
bool LoadComputedCount(StmtGen& g, const ElementLoop& loop, uint8_t& counter, uint32_t skip,
                       InstrList& post) {
    uint32_t busy = g.busy | loop.held;
    StatementExpression e;
    if (!GenerateChildExpression(g, g.node.children[2], busy, EvalValue, 0, e)) return false;
    SpliceInstrList(g.code, e.code);
    SpliceInstrList(post, e.postCode);
    const ValueLocation& w = e.where;
    if (w.kind == LocRegister && !(busy & w.base)) {
        counter = w.base;
    } else {
        counter = PickFreeRegister(busy, 32);
        if (!counter) return false;
        if (w.kind == LocRegister)
            Add(g, MnMOV, {Reg32(counter), Reg32(w.base)});
        else if (w.kind == LocMemory)
            Add(g, MnMOV, {Reg32(counter), MemOperand(OpMem32, w)});
        else if (w.kind == LocAddress && !w.base && !w.index)
            Add(g, MnMOV, {Reg32(counter), ImmOperand(OpImm32, w.value.u32, w.target)});
        else
            return false;
    }
    g.usedRegisters |= counter;
    Add(g, MnOR, {Reg32(counter), Reg32(counter)});
    EmitJump(g.code, MnJZ, skip, g.node.file, g.node.line);
    MultiplyCounter(g, counter, loop.size, busy);
    return true;
}

// The per-element statements with the element addresses as contexts.
bool AppendElementStatements(StmtGen& g, const ValueLocation& first, const ValueLocation* source,
                             uint32_t busy) {
    const ValueLocation* second = source ? source : g.context2;
    for (size_t i = 3; i < g.node.children.size(); ++i)
        if (!AppendChildStatement(g, g.node.children[i], busy, &first, second, g.code))
            return false;
    return true;
}

// The zero fill's measures: bytes already initialised, the mask of the
// initialised bits of the last of them, and the bytes to clear.
struct FillArea {
    uint32_t start;    // B
    uint32_t partial;  // mask of byte B-1 to keep; 0 when it is whole
    uint32_t count;    // bytes to clear from B on
};

FillArea FillAreaOf(const ExprNode& node) {
    uint32_t bits = node.count.word;
    FillArea a;
    a.start = (bits + 7) / 8;
    a.partial = (bits & 7) ? 0xFFu >> (8 - (bits & 7)) : 0;
    a.count = node.value.u32 > a.start ? node.value.u32 - a.start : 0;
    return a;
}

// Appends one instruction at the statement's position to `list`.
void AddTo(StmtGen& g, InstrList& list, uint32_t opcode, std::initializer_list<AsmOperand> operands) {
    Emit(list, opcode, g.node.file, g.node.line, operands);
}

// EDI := the object's address plus B.
void LoadFillDestination(StmtGen& g, InstrList& out, const ValueLocation& object, uint32_t start) {
    const AsmOperand edi = Reg32(RegEDI);
    switch (object.kind) {
    case LocMemory:
        AddTo(g, out, MnMOV, {edi, MemOperand(OpMem32, object)});
        if (start) AddTo(g, out, MnADD, {edi, Imm32(start)});
        return;
    case LocRegister:
        if (object.base == RegEDI) {
            if (start) AddTo(g, out, MnADD, {edi, Imm32(start)});
        } else if (!start) {
            AddTo(g, out, MnMOV, {edi, Reg32(object.base)});
        } else {
            AddTo(g, out, MnLEA, {edi, FrameOperand(OpMemNoSize, object.base, int32_t(start))});
        }
        return;
    default: {
        ValueLocation at = Displaced(object, static_cast<int32_t>(start));
        if (!at.base && !at.index)
            AddTo(g, out, MnMOV, {edi, ImmOperand(OpImm32, at.value.u32, at.target)});
        else
            AddTo(g, out, MnLEA, {edi, MemOperand(OpMemNoSize, at)});
    }
    }
}

// The string form: STOSD, STOSW and STOSB from EDI with EAX zero.
void StringFill(StmtGen& g, InstrList& out, const ValueLocation& object, const FillArea& a) {
    const uint8_t kept[] = {RegEAX, RegECX, RegEDI};
    for (uint8_t reg : kept)
        if (g.busy & reg) AddTo(g, out, MnPUSH, {Reg32(reg)});
    LoadFillDestination(g, out, object, a.start);
    if (a.partial)
        AddTo(g, out, MnAND, {FrameOperand(OpMem8, RegEDI, -1), ImmOperand(OpImm8, a.partial)});
    AddTo(g, out, MnXOR, {Reg32(RegEAX), Reg32(RegEAX)});
    if (a.count >= 4) {
        AddTo(g, out, MnMOV, {Reg32(RegECX), Imm32(a.count / 4)});
        AddTo(g, out, MnSTOSD, {});
        out.tail->code |= AsmRepPrefix;
    }
    if (a.count & 2) AddTo(g, out, MnSTOSW, {});
    if (a.count & 1) AddTo(g, out, MnSTOSB, {});
    for (size_t i = sizeof kept; i-- > 0;)
        if (g.busy & kept[i]) AddTo(g, out, MnPOP, {Reg32(kept[i])});
}

// The direct form: one MOV of zero per word, half word and byte; a pointer
// held in memory is loaded first.
bool DirectFill(StmtGen& g, const ValueLocation& object, const FillArea& a) {
    ValueLocation base;
    if (object.kind == LocMemory) {
        if (!PointerTarget(g, object, g.busy, base)) return false;
        base.kind = LocMemory;
    } else if (!LvalueMemory(object, base)) {
        return false;
    }
    int32_t at = static_cast<int32_t>(a.start);
    if (a.partial)
        Add(g, MnAND, {MemOperand(OpMem8, Displaced(base, at - 1)), ImmOperand(OpImm8, a.partial)});
    for (uint32_t k = 0; k < a.count / 4; ++k, at += 4)
        Add(g, MnMOV, {MemOperand(OpMem32, Displaced(base, at)), Imm32(0)});
    if (a.count & 2) {
        Add(g, MnMOV, {MemOperand(OpMem16, Displaced(base, at)), ImmOperand(OpImm16, 0)});
        at += 2;
    }
    if (a.count & 1) Add(g, MnMOV, {MemOperand(OpMem8, Displaced(base, at)), ImmOperand(OpImm8, 0)});
    return true;
}

uint32_t LittleEndianWord(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    uint32_t word = 0;
    for (size_t i = 0; i < count && from + i < bytes.size(); ++i)
        word |= uint32_t(bytes[from + i]) << (8 * i);
    return word;
}

}  // namespace

// StmtVirtualBaseBlock: the statements run only for a complete object.
bool GenerateVirtualBaseBlock(StmtGen& g) {
    uint32_t skip = NewLabel();
    Add(g, MnCMP, {FrameOperand(OpMem8, RegEBP, VirtualBaseFlagOffset), ImmOperand(OpImm8, 0)});
    EmitJump(g.code, MnJE, skip, g.node.file, g.node.line);
    if (!AppendChildStatements(g, 0)) return false;
    EmitLabel(g.code, skip, g.node.file, g.node.line);
    return true;
}

// StmtStaticGuard: the initialisation runs while the guard bit is clear; the bit is
// set after it.
bool GenerateStaticGuard(StmtGen& g) {
    if (g.node.children.empty()) {
        Add(g, MnOR, {GuardByte(g), GuardMask(g)});
        return true;
    }
    uint32_t done = NewLabel();
    Add(g, MnTEST, {GuardByte(g), GuardMask(g)});
    EmitJump(g.code, MnJNZ, done, g.node.file, g.node.line);
    if (!AppendChildStatements(g, 0)) return false;
    Add(g, MnOR, {GuardByte(g), GuardMask(g)});
    EmitLabel(g.code, done, g.node.file, g.node.line);
    return true;
}

// StmtDestructorGuard: child 0 runs when the guard bit is set. The jump over it takes
// whatever size the assembler finds, so a long destruction fits.
bool GenerateDestructorGuard(StmtGen& g) {
    if (g.node.children.empty()) return true;
    uint32_t skip = NewLabel();
    Add(g, MnTEST, {GuardByte(g), GuardMask(g)});
    EmitJump(g.code, MnJZ, skip, g.node.file, g.node.line);
    if (!AppendChildStatement(g, g.node.children[0])) return false;
    EmitLabel(g.code, skip, g.node.file, g.node.line);
    return true;
}

// StmtElementLoop. Children: the first destination element, the first source
// element or an empty node, the count, then the statements per element. The
// counter runs from count * size down to 0, visiting the last element first.
bool GenerateElementLoop(StmtGen& g) {
    if (g.node.children.size() < 3) return false;
    const ExprNode& count = g.node.children[2];
    bool constant = count.valueClass == ValueConstant;
    if (constant && count.value.u32 == 0) return true;
    ElementLoop loop;
    loop.size = ElementSize(g.node.children[0]);
    if (!loop.size) return false;
    InstrList post;
    if (!ElementStart(g, 0, g.busy, loop.first, post)) return false;
    loop.held = LocationRegisters(loop.first);
    loop.hasSource = g.node.children[1].kind != NodeEmpty;
    if (loop.hasSource) {
        if (!ElementStart(g, 1, g.busy | loop.held, loop.source, post)) return false;
        loop.held |= LocationRegisters(loop.source);
    }
    const ValueLocation* source = loop.hasSource ? &loop.source : nullptr;
    if (constant && count.value.u32 == 1) {
        if (!AppendElementStatements(g, loop.first, source, g.busy | loop.held)) return false;
        SpliceInstrList(g.code, post);
        return true;
    }
    uint8_t counter = 0;
    uint32_t skip = 0;
    if (constant) {
        counter = PickFreeRegister(g.busy | loop.held, 32);
        if (!counter) return false;
        g.usedRegisters |= counter;
        Add(g, MnMOV, {Reg32(counter), Imm32(count.value.u32 * loop.size)});
    } else {
        skip = NewLabel();
        if (!LoadComputedCount(g, loop, counter, skip, post)) return false;
    }
    uint32_t top = NewLabel();
    EmitLabel(g.code, top, g.node.file, g.node.line);
    ValueLocation first = ElementAt(loop.first, counter, loop.size);
    ValueLocation second = loop.hasSource ? ElementAt(loop.source, counter, loop.size) : ValueLocation();
    if (!AppendElementStatements(g, first, loop.hasSource ? &second : nullptr,
                                 g.busy | loop.held | counter))
        return false;
    if (loop.size == 1)
        Add(g, MnDEC, {Reg32(counter)});
    else
        Add(g, MnSUB, {Reg32(counter), Imm32(loop.size)});
    EmitJump(g.code, MnJNZ, top, g.node.file, g.node.line);
    if (!constant) EmitLabel(g.code, skip, g.node.file, g.node.line);
    SpliceInstrList(g.code, post);
    return true;
}

// StmtZeroFill. Child 0: the object's address; value: the end of the area;
// target word: the bits already initialised. The string form stays when the
// statement's code with it is still shorter than the direct form.
bool GenerateZeroFill(StmtGen& g) {
    StatementExpression e;
    if (!GenerateObject(g, g.busy, e)) return false;
    const ValueLocation& object = e.where;
    if (object.kind != LocMemory && object.kind != LocRegister && object.kind != LocAddress)
        return false;
    FillArea a = FillAreaOf(g.node);
    if (a.count == 0) {
        if (a.partial && !DirectFill(g, object, a)) return false;
        SpliceInstrList(g.code, e.postCode);
        return true;
    }
    InstrList stringForm;
    StringFill(g, stringForm, object, a);
    size_t direct = a.count / 4 + ((a.count & 2) ? 1 : 0) + (a.count & 1) +
                    (object.kind == LocMemory ? 1 : 0) + (a.partial ? 1 : 0);
    if (RecordCount(g.code) + RecordCount(stringForm) < direct) {
        SpliceInstrList(g.code, stringForm);
        g.usedRegisters |= RegEAX | RegECX | RegEDI;
    } else if (!DirectFill(g, object, a)) {
        return false;
    }
    SpliceInstrList(g.code, e.postCode);
    return true;
}

// StmtStringCopy: the literal's bytes and its terminating NUL stored word by word.
bool GenerateStringCopy(StmtGen& g) {
    StatementExpression e;
    if (!GenerateObject(g, g.busy, e)) return false;
    ValueLocation array;
    if (!LvalueMemory(e.where, array)) return false;
    const std::vector<uint8_t>& bytes = g.node.literalBytes;
    size_t n = bytes.size(), words = n / 4;
    for (size_t k = 0; k < words; ++k)
        Add(g, MnMOV, {MemOperand(OpMem32, Displaced(array, int32_t(4 * k))),
                       Imm32(LittleEndianWord(bytes, 4 * k, 4))});
    ValueLocation rest = Displaced(array, int32_t(4 * words));
    uint32_t tail = LittleEndianWord(bytes, 4 * words, n & 3);  // the NUL is the zero byte above
    switch (n & 3) {
    case 0: Add(g, MnMOV, {MemOperand(OpMem8, rest), ImmOperand(OpImm8, 0)}); break;
    case 1: Add(g, MnMOV, {MemOperand(OpMem16, rest), ImmOperand(OpImm16, tail)}); break;
    case 2:
        Add(g, MnMOV, {MemOperand(OpMem16, rest), ImmOperand(OpImm16, tail)});
        Add(g, MnMOV, {MemOperand(OpMem8, Displaced(rest, 2)), ImmOperand(OpImm8, 0)});
        break;
    default: Add(g, MnMOV, {MemOperand(OpMem32, rest), Imm32(tail)}); break;
    }
    SpliceInstrList(g.code, e.postCode);
    return true;
}

// StmtStoreVtablePointer and StmtStoreVbaseTablePointer: the address of the
// object's table (its first entry, four bytes each) stored into the object, for
// a virtual-base table at the target word's offset.
bool GenerateTablePointerStore(StmtGen& g) {
    StatementExpression e;
    if (!GenerateObject(g, g.busy, e)) return false;
    ValueLocation object;
    if (!LvalueMemory(e.where, object)) return false;
    bool virtualBase = g.node.kind == StmtStoreVbaseTablePointer;
    ValueLocation slot = virtualBase ? Displaced(object, g.node.count.number) : object;
    uint32_t area = virtualBase ? VirtualBaseTableArea : VtableSlotImageArea;
    Add(g, MnMOV, {MemOperand(OpMem32, slot), ImmOperand(OpImm32, g.node.value.u32 * 4, area)});
    SpliceInstrList(g.code, e.postCode);
    return true;
}
