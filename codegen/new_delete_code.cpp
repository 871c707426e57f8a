// new-expressions (the allocation call, the element count word, the
// construction) and delete-expressions (the destruction, the element loop,
// the deallocation call).
#include <algorithm>

#include "codegen/call_code.h"
#include "codegen/codegen_services.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "core/compile_state.h"
#include "core/error_record.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/primary_expressions.h"

namespace {

// Bytes of the element count stored in front of an array of objects that
// have a destructor.
constexpr uint32_t CountWordBytes = 4;

// Tags the instruction with the source position of the new or delete node itself, whatever child
// expression the instruction serves.
void EmitHere(ExprGen& g, InstrList& code, uint32_t opcode,
              std::initializer_list<AsmOperand> operands = {}) {
    Emit(code, opcode, g.node.file, g.node.line, operands);
}

// A label is a record in the instruction list like an instruction, so the point at which it is
// appended is the point jumps to it reach.
void EmitLabel(ExprGen& g, InstrList& code, uint32_t label) {
    EmitHere(g, code, AsmOpCompilerLabel, {ImmOperand(OpNone, label)});
}

// JECXZ and LOOP have no encoding beyond an 8-bit displacement, so their targets must carry the
// short reference kind.
AsmOperand ShortLabel(uint32_t label) {
    AsmOperand op = LabelOperand(label);
    op.kind = OpLabelRefShort;
    return op;
}

AsmOperand Reg32(uint8_t reg) { return RegOperand(OpReg32, reg); }

// Searches the class's direct children for a function whose name starts with '~'. A null class, as
// for an element that is not of class type, gives false.
bool HasDestructor(const SymbolRecord* cls) {
    if (!cls) return false;
    for (const SymbolRecord& child : cls->children)
        if (!child.name.empty() && child.name[0] == '~' && IsFunctionType(child.type)) return true;
    return false;
}

ExprNode UnsignedConstant(uint32_t value) { return MakeConstantNode(KindUnsignedInt, value); }

// The allocation size: count × element size (+ the count word), folded when
// the count is a constant.
bool BuildSizeArgument(const ExprNode* count, uint32_t elementSize, bool countWord,
                       ExprNode& size) {
    // The count word is added only on the paths that have a count. With a constant count of 10, an
    // element size of 12 and a count word, the size folds to 10 × 12 + 4 = 124.
    uint32_t extra = countWord ? CountWordBytes : 0;
    if (!count) {
        size = UnsignedConstant(elementSize);
        return true;
    }
    if (count->valueClass == ValueConstant) {
        size = UnsignedConstant(count->value.u32 * elementSize + extra);
        return true;
    }
    // The code of a non-constant count has already been emitted by GenerateNew. The placeholder
    // stands for that value, so the count is not evaluated a second time; GenerateAllocation
    // supplies its location when the call is generated.
    ExprNode placeholder;
    placeholder.kind = NodeExpression;
    placeholder.valueClass = ValuePlaceholder;
    placeholder.value.u32 = 2;
    placeholder.type = count->type;
    placeholder.lvalue = count->lvalue;
    ExprNode factor = UnsignedConstant(elementSize), product;
    ErrorRecord error;
    // The product and the sum are built as ordinary expression trees. A refused operator makes the
    // whole new-expression fail, and the local error record is dropped.
    if (!ApplyOperator(&placeholder, OpMul, nullptr, &factor, nullptr, product, &error, nullptr))
        return false;
    if (!countWord) {
        size = std::move(product);
        return true;
    }
    ExprNode four = UnsignedConstant(CountWordBytes);
    return ApplyOperator(&product, OpAdd, nullptr, &four, nullptr, size, &error, nullptr);
}

// The call of the allocation function with the size and the extra arguments.
ExprNode BuildAllocationCall(const ExprGen& g, SymbolRecord& allocation, ExprNode size,
                             uint32_t extraArguments) {
    ExprNode call;
    call.kind = NodeExpression;
    call.valueClass = ValueCall;
    call.type = g.node.type;
    call.count.word = extraArguments + 1;
    call.children.push_back(MakeNamedEntity(&allocation));
    call.children.emplace_back();  // no object
    call.children.push_back(std::move(size));
    // Child 0 of the node is the element count, so the extra arguments start at 1. The second
    // bound keeps a short child list from being overrun.
    for (uint32_t i = 1; i <= extraArguments && i < g.node.children.size(); ++i)
        call.children.push_back(g.node.children[i]);
    SetNodePosition(call, g.node.file, g.node.line);
    return call;
}

// Generates the allocation call, spilling the count when it does not fit.
bool GenerateAllocation(ExprGen& g, const ExprNode& call, GeneratedOperand& count,
                        GeneratedOperand& pointer) {
    // Each attempt treats the count's registers as busy. When that leaves too few, the count is
    // spilled into g.code, ahead of the call, and the call is generated again. A failure with no
    // count register left to free is final.
    for (;;) {
        InstrList postCode;
        if (GenerateExpression(call, pointer.code, pointer.where, g.busy | count.resultRegisters,
                               pointer.x87Depth, pointer.resultRegisters, pointer.usedRegisters,
                               g.tempOffset, EvalValue, 0, postCode, g.context1, &count.where)) {
            // Post-code joins the node's list only after a successful attempt, so an abandoned one
            // leaves nothing there.
            SpliceInstrList(g.postCode, postCode);
            break;
        }
        if (!count.resultRegisters ||
            !SpillOperand(count.where, &g.spills, g.node.file, g.node.line, g.code,
                          count.resultRegisters))
            return false;
    }
    // The restores are appended to pointer.code and therefore run after the call; the pointer's
    // location is passed along because restoring may have to move it.
    if (!RestoreSpilledRegisters(g.spills, g.busy, pointer.code, g.node.file, g.node.line,
                                 &pointer.where, &pointer.resultRegisters, 32))
        return false;
    g.usedRegisters |= pointer.usedRegisters | count.resultRegisters;
    g.x87Depth = std::max(g.x87Depth, pointer.x87Depth);
    SpliceInstrList(g.code, pointer.code);
    // A register is required because the callers' next steps store through the pointer, add to it
    // and test it for null.
    return pointer.where.kind == LocRegister;
}

// Stores the element count in front of the elements and steps past it.
bool StoreCountWord(ExprGen& g, const GeneratedOperand& count, uint8_t pointer, InstrList& x) {
    ValueLocation slot;
    slot.kind = LocMemory;
    slot.base = pointer;
    const ValueLocation& where = count.where;
    if (where.kind == LocAddress && !where.base && !where.index) {
        EmitHere(g, x, MnMOV, {MemOperand(OpMem32, slot), ImmOperand(OpImm32, where.value.u32)});
    } else if (where.kind == LocRegister) {
        EmitHere(g, x, MnMOV, {MemOperand(OpMem32, slot), Reg32(where.base)});
    } else if (where.kind == LocMemory) {
        // x86 has no memory-to-memory MOV, so a count in memory passes through a scratch register
        // that must differ from the pointer and from the registers the count uses.
        uint8_t reg = PickFreeRegister(g.busy | pointer | count.resultRegisters, 32);
        if (!reg) return false;
        EmitHere(g, x, MnMOV, {Reg32(reg), MemOperand(OpMem32, where)});
        EmitHere(g, x, MnMOV, {MemOperand(OpMem32, slot), Reg32(reg)});
        g.usedRegisters |= reg;
    } else {
        return false;
    }
    EmitHere(g, x, MnADD, {Reg32(pointer), ImmOperand(OpImm32, CountWordBytes)});
    return true;
}

// Brings a pointer value into a register chosen outside `busy`.
uint8_t PointerRegister(ExprGen& g, const ValueLocation& where, uint32_t busy) {
    if (where.kind == LocRegister) return where.base;
    if (uint8_t sole = SoleAddressRegister(where)) return sole;
    uint8_t reg = PickFreeRegister(busy, 32);
    if (!reg) return 0;
    if (where.kind == LocAddress && !where.base && !where.index)
        EmitHere(g, g.code, MnMOV, {Reg32(reg), ImmOperand(OpImm32, where.value.u32, where.target)});
    else if (where.kind == LocAddress)
        EmitHere(g, g.code, MnLEA, {Reg32(reg), MemOperand(OpMemNoSize, where)});
    else if (where.kind == LocMemory)
        EmitHere(g, g.code, MnMOV, {Reg32(reg), MemOperand(OpMem32, where)});
    else
        return 0;
    g.usedRegisters |= reg;
    return reg;
}

// Generates the destructor call child once, `this` being the pointer.
bool GenerateDestructorCall(ExprGen& g, const ExprNode& call, uint32_t busy,
                            const ValueLocation& pointer, GeneratedOperand& out) {
    InstrList postCode;
    if (!GenerateExpression(call, out.code, out.where, busy, out.x87Depth, out.resultRegisters,
                            out.usedRegisters, g.tempOffset, EvalValue, 0, postCode, &pointer,
                            g.context2))
        return false;
    // The post-code is appended straight to the call instead of to g.postCode: it belongs to this
    // destruction and has to run before the next element or the deallocation.
    SpliceInstrList(out.code, postCode);
    g.usedRegisters |= out.usedRegisters;
    g.x87Depth = std::max(g.x87Depth, out.x87Depth);
    return true;
}

// The element loop of delete[]: EBX walks the elements, ECX counts them, each
// destructor returns the size to step by.
bool EmitElementLoop(ExprGen& g, const ExprNode& call, uint32_t busy, const ValueLocation& pointer) {
    bool pushEcx = (busy & RegECX) != 0;
    bool isVirtual = call.valueClass == ValueVirtualCall;
    if (pushEcx) EmitHere(g, g.code, MnPUSH, {Reg32(RegECX)});
    g.usedRegisters |= RegECX;
    // The count lies in the four bytes in front of the first element, where StoreCountWord put it.
    EmitHere(g, g.code, MnMOV, {Reg32(RegECX), FrameOperand(OpMem32, RegEBX, -int32_t(CountWordBytes))});
    uint32_t done = ++CurrentCompile.LabelCounter, next = ++CurrentCompile.LabelCounter;
    // LOOP decrements before it tests, so entering with a count of zero would wrap ECX and keep
    // looping. JECXZ skips the body for an empty array.
    EmitHere(g, g.code, MnJECXZ, {ShortLabel(done)});
    EmitLabel(g, g.code, next);
    // The element's address is kept on the stack across a virtual call, so that the ADD below
    // steps from the element itself.
    if (isVirtual) EmitHere(g, g.code, MnPUSH, {Reg32(RegEBX)});
    GeneratedOperand destroyed;
    // EBX and ECX are passed as busy because the loop needs both after the call.
    if (!GenerateDestructorCall(g, call, busy | RegEBX | RegECX, pointer, destroyed)) return false;
    SpliceInstrList(g.code, destroyed.code);
    if (isVirtual) EmitHere(g, g.code, MnPOP, {Reg32(RegEBX)});
    if (destroyed.where.kind != LocRegister) return false;
    EmitHere(g, g.code, MnADD, {Reg32(RegEBX), Reg32(destroyed.where.base)});
    EmitHere(g, g.code, MnLOOP, {ShortLabel(next)});
    // The label comes before the POP, so the empty-array path also takes the saved ECX off the
    // stack.
    EmitLabel(g, g.code, done);
    if (pushEcx) EmitHere(g, g.code, MnPOP, {Reg32(RegECX)});
    return true;
}

}  // namespace

// Child 0 is the element count or empty, the next count.word children are extra allocation
// arguments, and the rest are the construction. The count is generated first, then the allocation
// call, then the code that depends on a non-null block.
bool GenerateNew(ExprGen& g) {
    SymbolRecord* allocation = g.node.value.symbol;
    if (!allocation || g.node.type.modifiers.empty()) return false;
    const ExprNode* countChild =
        !g.node.children.empty() && g.node.children[0].kind != NodeEmpty ? &g.node.children[0]
                                                                         : nullptr;
    // The count of new T[n][m] counts the innermost elements (n × m), so the
    // element is what is left below every array bound.
    TypeDesc element = g.node.type;
    // The node's type is the pointer that new yields; dropping its first modifier leaves the
    // allocated type.
    element.modifiers.erase(element.modifiers.begin());
    while (countChild && !element.modifiers.empty() && element.modifiers.front().kind == ModArray)
        element.modifiers.erase(element.modifiers.begin());
    uint32_t elementSize = SizeOfType(element, true);
    // The count word exists only for arrays whose elements have a destructor. GenerateDelete steps
    // back over it only when it has a destructor child, and the two must agree or the wrong
    // address is freed.
    bool countWord = countChild && HasDestructor(GetClassOfType(element));
    GeneratedOperand count;
    if (countChild) {
        if (!GenerateOperand(g, *countChild, g.busy, EvalValue, 0, count)) return false;
        // A count that exists only as processor flags would be lost in the following code, so it
        // is moved to a register first.
        if (!MaterialiseFlags(g, count, g.busy)) return false;
        SpliceInstrList(g.code, count.code);
        g.usedRegisters |= count.usedRegisters;
        g.x87Depth = count.x87Depth;
    }
    ExprNode size;
    if (!BuildSizeArgument(countChild, elementSize, countWord, size)) return false;
    uint32_t extra = g.node.count.word;
    ExprNode call = BuildAllocationCall(g, *allocation, std::move(size), extra);
    GeneratedOperand pointer;
    if (!GenerateAllocation(g, call, count, pointer)) return false;
    uint8_t r = pointer.where.base;

    // Collects everything that needs a real block: the count word and the construction. If it
    // stays empty, no null test is emitted at all.
    InstrList x;
    if (countWord && !StoreCountWord(g, count, r, x)) return false;
    // Both the pointer and the count stay reserved, since the construction statements receive
    // their locations and may read either.
    uint32_t busy = g.busy | count.resultRegisters | r;
    if (!GenerateStatements(g, 1 + size_t(extra), g.node.children.size(), busy, &pointer.where,
                            &count.where, x))
        return false;
    if (x.head) {
        uint32_t skip = ++CurrentCompile.LabelCounter;
        // OR of a register with itself sets the zero flag and leaves the value unchanged. On the
        // skipped path the register still holds 0, which becomes the result of the expression.
        EmitHere(g, g.code, MnOR, {Reg32(r), Reg32(r)});
        EmitHere(g, g.code, MnJZ, {LabelOperand(skip)});
        SpliceInstrList(g.code, x);
        EmitLabel(g, g.code, skip);
    }
    g.result = pointer.where;
    return true;
}

// Child 1 is the pointer and child 2 the destructor call, if there is one. The code saves
// registers, evaluates the pointer, skips everything on null, pushes the deallocation argument,
// runs the destructors and then frees the block.
bool GenerateDelete(ExprGen& g) {
    SymbolRecord* deallocation = g.node.value.symbol;
    if (!deallocation || g.node.children.size() < 2) return false;
    const ExprNode* destructor =
        g.node.children.size() > 2 && g.node.children[2].kind != NodeEmpty ? &g.node.children[2]
                                                                           : nullptr;
    // delete[] without a destructor takes the plain path: there is nothing to loop over, and
    // GenerateNew wrote no count word for such elements.
    bool arrayForm = (g.node.count.word & 0xFF) && destructor;
    bool virtualDestructor = destructor && destructor->valueClass == ValueVirtualCall;
    bool stdcall = CallingConventionOf(deallocation->type) == CallStdcall;
    uint32_t busy = g.busy, keep = ContextRegisters(g);

    // The deallocation call and the POP of its argument change EAX; a callee
    // outside the unit may change ECX and EDX; a virtual destructor hands the
    // block's address back in EDX.
    SaveAroundCall(g, RegEAX, busy, keep);
    if (stdcall || MayChangeScratchRegisters(deallocation, false)) {
        g.usedRegisters |= RegECX | RegEDX;
        SaveAroundCall(g, RegECX, busy, keep);
        SaveAroundCall(g, RegEDX, busy, keep);
    }
    if (virtualDestructor && !arrayForm) {
        g.usedRegisters |= RegEDX;
        SaveAroundCall(g, RegEDX, busy, keep);
    }
    g.usedRegisters |= RegEAX;

    GeneratedOperand p;
    if (!GenerateOperand(g, g.node.children[1], busy, EvalValue, 0, p)) return false;
    SpliceInstrList(g.code, p.code);
    g.usedRegisters |= p.usedRegisters;
    uint8_t r = PointerRegister(g, p.where, busy);
    if (!r) return false;
    // delete[] walks the elements with EBX; it is saved before the null
    // test so that both paths pop what was pushed.
    if (arrayForm && r != RegEBX) {
        if (busy & RegEBX) {
            // Recording the PUSH in savedRegisters is what ties it to its later POP; an unrecorded
            // one would leave the stack unbalanced.
            EmitHere(g, g.code, MnPUSH, {Reg32(RegEBX)});
            g.savedRegisters.push_back(RegEBX);
        }
        EmitHere(g, g.code, MnMOV, {Reg32(RegEBX), Reg32(r)});
        r = RegEBX;
    }
    if (arrayForm) g.usedRegisters |= RegEBX;
    uint32_t end = ++CurrentCompile.LabelCounter;
    EmitHere(g, g.code, MnOR, {Reg32(r), Reg32(r)});
    EmitHere(g, g.code, MnJZ, {ShortLabel(end)});
    // The deallocation argument is pushed before the destructors run, so it survives whatever they
    // do to registers. For an array it is then lowered by 4 in place: elements at 1004 give a
    // block at 1000.
    EmitHere(g, g.code, MnPUSH, {Reg32(r)});
    if (arrayForm)
        EmitHere(g, g.code, MnSUB, {FrameOperand(OpMem32, RegESP, 0), ImmOperand(OpImm32, CountWordBytes)});

    ValueLocation pointer;
    pointer.kind = LocRegister;
    pointer.base = r;
    if (arrayForm) {
        if (!EmitElementLoop(g, *destructor, busy, pointer)) return false;
    } else if (destructor) {
        GeneratedOperand destroyed;
        if (!GenerateDestructorCall(g, *destructor, busy | r, pointer, destroyed)) return false;
        SpliceInstrList(g.code, destroyed.code);
        // The destructor that ran last knows the complete object: its address
        // is where the block starts, whatever base the pointer named.
        if (virtualDestructor)
            EmitHere(g, g.code, MnMOV, {FrameOperand(OpMem32, RegESP, 0), Reg32(RegEDX)});
    }
    EmitHere(g, g.code, MnCALL, {FunctionCodeTarget(*deallocation)});
    // A stdcall callee removes its own argument; for the others the POP does it, overwriting EAX.
    if (!stdcall) EmitHere(g, g.code, MnPOP, {Reg32(RegEAX)});
    // The null path arrives here having pushed no argument, so the label must follow the POP for
    // the stack to match on both paths.
    EmitLabel(g, g.code, end);
    // Reports the x87 stack as fully used. An enclosing operand pair then stores a floating first
    // operand in a temporary before this code runs.
    g.x87Depth = 8;
    g.result = ValueLocation();
    return true;
}
