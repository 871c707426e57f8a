// The nodes that name or build a value rather than compute one: nothing,
// constants, named entities, string literals, member selections, temporaries,
// context locations, compound results and the comma operator.
#include <algorithm>
#include <string>

#include "codegen/assembler.h"
#include "codegen/codegen_services.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/literal_pools.h"
#include "codegen/mnemonic_table.h"
#include "codegen/registers.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace {

// Bytes of a constant's value field that carry meaning, by its type.
uint64_t ConstantWidthMask(const TypeDesc& type) {
    // Double is the one type that keeps all 64 bits. Types not listed keep the low 32, so for a
    // char the bits 0xFFFFFF80 become 0x80.
    switch (GetBasicTypeCode(type)) {
    case KindBool: case KindChar: case KindUnsignedChar: return 0xFFull;
    case KindShort: case KindUnsignedShort: return 0xFFFFull;
    case KindDouble: return ~0ull;
    default: return 0xFFFFFFFFull;
    }
}

// A base of 0 means no base register, since registers are named by nonzero mask bits. The address
// is then just the displacement plus the target.
ValueLocation MemoryAt(uint8_t base, int32_t displacement, uint32_t target = 0) {
    ValueLocation where;
    where.kind = LocMemory;
    where.base = base;
    where.value.i32 = displacement;
    where.target = target;
    return where;
}

// The bias keeps symbol targets apart from the small numbers that ValueLocation::target uses for
// relocation areas.
uint32_t SymbolTarget(const SymbolRecord* symbol) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(symbol)) + SymbolTargetBias;
}

// A function is itself a SymVariable whose type is a function type, so the kind alone does not
// tell it from an object. A null scope is not a function scope.
bool IsFunctionScope(const SymbolRecord* scope) {
    return scope && (scope->kind == SymBlock ||
                     (scope->kind == SymVariable && IsFunctionType(scope->type)));
}

// Counts occupied address slots, not distinct registers: one register used as both base and index
// counts as two.
uint32_t RegisterCount(const ValueLocation& where) {
    return (where.base ? 1u : 0u) + (where.index ? 1u : 0u);
}

// Adds `reg` to an address: as its base when it has none, else as index ×1.
void AddRegister(ValueLocation& where, uint8_t reg) {
    // The index slot must be free when a base is present, because it is overwritten without a
    // check. Callers ensure this by counting registers first.
    if (!where.base) {
        where.base = reg;
    } else {
        where.index = reg;
        where.scale = 1;
    }
}

// LEA reg, [address]; the address's registers and displacement end in reg.
void FoldInto(ExprGen& g, uint8_t reg, const ValueLocation& address) {
    Emit(g.code, MnLEA, g.node.file, g.node.line,
         {RegOperand(OpReg32, reg), MemOperand(OpMemNoSize, address)});
    // A register is named by its mask bit, so it can be ORed into the set directly.
    g.usedRegisters |= reg;
}

// A register for an LEA outside `busy`; when none is free, `spillable` is
// folded into one register and false is returned so the caller chooses again.
uint8_t PickOrFold(ExprGen& g, uint32_t busy, ValueLocation& spillable, bool& failed) {
    uint8_t reg = PickFreeRegister(busy, 32);
    if (reg) return reg;
    // The fold changes `spillable` itself, so register sets and counts the caller computed earlier
    // are stale after a 0 return.
    uint32_t registers = LocationRegisters(spillable);
    failed = !SpillOperand(spillable, nullptr, g.node.file, g.node.line, g.code, registers);
    return 0;
}

// The object's address and the member's offset combined into one location
// that holds at most two registers.
bool CombineMemberAddress(ExprGen& g, ValueLocation object, ValueLocation member) {
    // An offset held in a register joins the sum as a base with displacement 0.
    if (member.kind == LocRegister) member = MemoryAt(member.base, 0);
    LocationKind kind = object.kind;
    // Each pass recomputes the register sets, because PickOrFold may have folded one side since
    // the last pass and the two may now fit together.
    for (;;) {
        bool failed = false;
        uint32_t objectRegs = LocationRegisters(object), memberRegs = LocationRegisters(member);
        // An x86 address has one base and one scaled index, so two indexes cannot be merged even
        // when only two registers are involved.
        if (RegisterCount(object) + RegisterCount(member) <= 2 &&
            !(object.index && member.index)) {
            // No instruction is needed here. An object at [EBP-16] and a member offset of 4 give
            // [EBP-12].
            g.result = object;
            g.result.value.i32 += member.value.i32;
            if (member.base) AddRegister(g.result, member.base);
            // If the member has a base as well, the object holds no register, so that base went
            // into the base slot and the index slot is still free.
            if (member.index) {
                g.result.index = member.index;
                g.result.scale = member.scale;
            }
            return true;
        }
        bool objectFull = object.base && object.index, memberFull = member.base && member.index;
        if (objectFull) {
            // The member's registers are excluded because the member is still to be read. The
            // object's own may be chosen unless they are in g.busy, as LEA reads its sources
            // before it writes.
            uint8_t r1 = PickOrFold(g, g.busy | memberRegs, member, failed);
            if (failed) return false;
            if (!r1) continue;
            FoldInto(g, r1, object);
            if (memberFull) {
                uint8_t r2 = PickFreeRegister(g.busy | r1, 32);
                if (!r2) return false;
                FoldInto(g, r2, member);
                g.result = MemoryAt(r1, 0);
                AddRegister(g.result, r2);
                return true;
            }
            // The member supplies the remaining registers and displacement, but the result must
            // keep the object's kind. The object's displacement is already inside r1.
            g.result = member;
            g.result.kind = kind;
            g.result.target = 0;
            AddRegister(g.result, r1);
            return true;
        }
        // Reached when the member uses both slots and the object one, or when each side has only
        // an index. For example, [EBX] with member ESI+ECX*4 folds the member into r and gives
        // [EBX+r].
        uint8_t r = PickOrFold(g, g.busy | objectRegs, object, failed);
        if (failed) return false;
        if (!r) continue;
        FoldInto(g, r, member);
        g.result = object;
        AddRegister(g.result, r);
        return true;
    }
}

// A value left in ST0 takes one x87 slot even if its code reported a depth of 0.
uint32_t AtLeastOneOnFloatStack(const ValueLocation& where, uint32_t depth) {
    return where.kind == LocFloatStack ? std::max(depth, 1u) : depth;
}

}  // namespace

bool GenerateStatements(ExprGen& g, size_t first, size_t last, uint32_t busy,
                        const ValueLocation* context1, const ValueLocation* context2,
                        InstrList& target, const ExprNode* parent) {
    const std::vector<ExprNode>& children = (parent ? *parent : g.node).children;
    for (size_t i = first; i < last && i < children.size(); ++i) {
        InstrList sub;
        uint32_t depth = 0, used = 0;
        // The temporary offset is passed by value, so each sibling statement starts from the same
        // offset.
        if (!GenerateStatement(children[i], sub, busy, depth, used, g.tempOffset,
                               context1, context2))
            return false;
        // The statements run one after another, so their depths do not add up: 2 and then 3 need
        // 3.
        g.x87Depth = std::max(g.x87Depth, depth);
        g.usedRegisters |= used;
        SpliceInstrList(target, sub);
    }
    return true;
}

bool GenerateNone(ExprGen& g) {
    g.result = ValueLocation();
    return true;
}

bool GenerateConstant(ExprGen& g) {
    g.result = ValueLocation();
    g.result.kind = LocAddress;
    // With no registers and no target, the displacement is the constant itself. A short with bits
    // 0xFFFFFFFF yields 0xFFFF.
    g.result.value.bits = g.node.value.bits & ConstantWidthMask(g.node.type);
    return true;
}

bool GenerateNamedEntity(ExprGen& g) {
    const SymbolRecord* symbol = g.node.value.symbol;
    g.result = ValueLocation();
    if (!symbol) {
        g.result.kind = LocRegister;
        g.result.base = RegEBX;
        return true;
    }
    // An address of -1 marks a symbol without a place yet. Code then refers to it through its
    // symbol target with displacement 0.
    bool placed = symbol->address != -1;
    if (IsFunctionType(symbol->type)) {
        g.result.kind = LocAddress;
        g.result.value.i32 = placed ? symbol->address : 0;
        g.result.target = placed ? CodeAreaTarget : SymbolTarget(symbol);
        return true;
    }
    const SymbolRecord* parent = symbol->parent;
    bool isStatic = (symbol->flags & FlagStatic) != 0;
    // Members and locals are tested before `placed`, because their address is an offset for which
    // -1 is valid, as for a char at [EBP-1]. A member gets no base here; CombineMemberAddress adds
    // the object's.
    if (parent && parent->kind == SymClass && !isStatic)
        g.result = MemoryAt(0, symbol->address);
    else if (IsFunctionScope(parent) && !isStatic)
        g.result = MemoryAt(RegEBP, symbol->address);
    else if (placed)
        g.result = MemoryAt(0, symbol->address, StorageSection(*symbol));
    else
        g.result = MemoryAt(0, 0, SymbolTarget(symbol));
    return true;
}

bool GenerateStringLiteral(ExprGen& g) {
    const std::vector<uint8_t>& bytes = g.node.literalBytes;
    g.result = ValueLocation();
    g.result.kind = LocAddress;
    // Building the string from a range keeps zero bytes inside the literal.
    g.result.value.u32 = InternStringLiteral(std::string(bytes.begin(), bytes.end()));
    g.result.target = StringLiteralArea;
    return true;
}

bool GenerateMemberSelection(ExprGen& g) {
    if (g.node.children.size() < 2) return false;
    const ExprNode& object = g.node.children[0];
    const ExprNode& member = g.node.children[1];
    // On this path only the member child is generated; the object child produces no code.
    if (object.kind == NodeEmpty || IsFunctionType(g.node.type)) {
        GeneratedOperand m;
        if (!GenerateOperand(g, member, g.busy, EvalValue, 0, m)) return false;
        g.result = m.where;
        g.x87Depth = AtLeastOneOnFloatStack(m.where, m.x87Depth);
        g.usedRegisters |= m.usedRegisters;
        SpliceInstrList(g.code, m.code);
        return true;
    }
    GeneratedOperand a, b;
    if (!GenerateOperandPair(g, object, member, a, b)) return false;
    return CombineMemberAddress(g, a.where, b.where);
}

namespace {
// The child of the lasting temporary being generated, and its slot.
const ExprNode* LastingChild = nullptr;
ValueLocation LastingSlot;
}  // namespace

ValueLocation TemporaryPlaceOf(ExprGen& g) {
    // The match is by node identity, so only the lasting temporary's direct child takes the slot.
    // Other temporaries inside it get frame space of their own.
    if (LastingChild == &g.node) return LastingSlot;
    // The allocator's result is a distance below EBP, so 8 becomes [EBP-8].
    return MemoryAt(RegEBP, -int32_t(AllocateTemporary(g, SizeOfType(g.node.type, true))));
}

// A temporary a reference variable binds: its child is built into the slot
// of the hidden block-scope object, which the block destroys.
bool GenerateLastingTemporary(ExprGen& g) {
    const SymbolRecord* holder = g.node.value.symbol;
    // The holder must already have a frame place below EBP, which is a negative address.
    if (!holder || g.node.children.size() != 1 || holder->address >= 0) return false;
    // Lasting temporaries can nest, so the outer pair is saved and put back before the failure
    // check. Otherwise a failed child would leave its slot in force for later nodes.
    const ExprNode* outerChild = LastingChild;
    ValueLocation outerSlot = LastingSlot;
    LastingChild = &g.node.children[0];
    LastingSlot = MemoryAt(RegEBP, holder->address);
    GeneratedOperand t;
    bool generated = GenerateOperand(g, g.node.children[0], g.busy, g.mode, g.label, t);
    LastingChild = outerChild;
    LastingSlot = outerSlot;
    if (!generated) return false;
    g.result = t.where;
    g.x87Depth = t.x87Depth;
    g.resultRegisters = t.resultRegisters;
    g.usedRegisters |= t.usedRegisters;
    SpliceInstrList(g.code, t.code);
    return true;
}

bool GenerateBoundTemporary(ExprGen& g) {
    g.result = TemporaryPlaceOf(g);
    // The first count.word children build the temporary ahead of its use; the rest go to the
    // post-code and run after it. Both groups see the temporary as context 1.
    size_t constructions = g.node.count.word;
    return GenerateStatements(g, 0, constructions, g.busy, &g.result, g.context2, g.code) &&
           GenerateStatements(g, constructions, g.node.children.size(), g.busy, &g.result,
                              g.context2, g.postCode);
}

bool GenerateInPlaceTemporary(ExprGen& g) {
    const uint32_t file = g.node.file, line = g.node.line;
    int32_t slot = g.node.value.i32;
    // Slot 0 means the object is built at the top of the stack. A size of 6 rounds to 8 and
    // becomes SUB ESP, 8; for 4 bytes a PUSH makes the same room and the pushed value is mere
    // filler.
    if (slot == 0) {
        // the callee finds the next parameter after the size rounded up to
        // whole words, and so does the caller's removal of the arguments
        uint32_t size = (SizeOfType(g.node.type, true) + 3) & ~3u;
        if (size == 4)
            Emit(g.code, MnPUSH, file, line, {RegOperand(OpReg32, RegEAX)});
        else
            Emit(g.code, MnSUB, file, line, {RegOperand(OpReg32, RegESP), ImmOperand(OpImm32, size)});
    }
    uint8_t reg = PickFreeRegister(g.busy, 32);
    if (!reg) return false;
    // A nonzero slot is a frame cell holding the object's address, hence a load. Otherwise ESP is
    // copied, because pushes made during construction would move it.
    if (slot != 0)
        Emit(g.code, MnMOV, file, line, {RegOperand(OpReg32, reg), FrameOperand(OpMem32, RegEBP, slot)});
    else
        Emit(g.code, MnMOV, file, line, {RegOperand(OpReg32, reg), RegOperand(OpReg32, RegESP)});
    g.usedRegisters |= reg;
    g.result = MemoryAt(reg, 0);
    // The register stays busy so that the construction statements do not pick it while it holds
    // the object's address.
    return GenerateStatements(g, 0, g.node.children.size(), g.busy | reg, &g.result, g.context2,
                              g.code);
}

bool GenerateContextLocation(ExprGen& g) {
    // Any number other than 1 selects the second context. A context that was not supplied makes
    // generation fail.
    const ValueLocation* context = g.node.value.u32 == 1 ? g.context1 : g.context2;
    if (!context) return false;
    g.result = *context;
    return true;
}

bool GenerateCompoundResult(ExprGen& g) {
    if (g.node.children.size() < 2) return false;
    GeneratedOperand target, source;
    if (!GenerateOperandPair(g, g.node.children[0], g.node.children[1], target, source))
        return false;
    // A statement that does not fit gets room by folding an address of the
    // target, else of the source, into one register. A location is never
    // pushed away here: the statements name both locations, and a pushed
    // word would have to be popped before they run.
    InstrList statements;
    for (;;) {
        // Recomputed on each attempt, since a fold changes the registers the two locations hold.
        uint32_t busy = g.busy | target.resultRegisters | source.resultRegisters;
        ClearInstrList(statements);
        uint32_t depth = g.x87Depth, used = g.usedRegisters;
        if (GenerateStatements(g, 2, g.node.children.size(), busy, &target.where,
                               &source.where, statements))
            break;
        // The failed attempt's statements are dropped, so its counts go too. Fold instructions go
        // straight into g.code and therefore run before the statements finally spliced.
        g.x87Depth = depth;
        g.usedRegisters = used;
        const uint32_t file = g.node.file, line = g.node.line;
        // The source is tried only when the target cannot be folded, so each round frees as little
        // as possible before trying again.
        if (!SpillOperand(target.where, nullptr, file, line, g.code, target.resultRegisters) &&
            !SpillOperand(source.where, nullptr, file, line, g.code, source.resultRegisters))
            return false;
        g.usedRegisters |= target.resultRegisters | source.resultRegisters;
    }
    SpliceInstrList(g.code, statements);
    g.result = target.where;
    return true;
}

bool GenerateCommaOperator(ExprGen& g) {
    if (g.node.children.size() < 2) return false;
    InstrList left;
    uint32_t leftDepth = 0, leftUsed = 0;
    if (!GenerateStatement(g.node.children[0], left, g.busy, leftDepth, leftUsed, g.tempOffset,
                           g.context1, g.context2))
        return false;
    GeneratedOperand right;
    // The right operand inherits the mode and label, so a comma expression used as a condition
    // jumps directly from its right side.
    if (!GenerateOperand(g, g.node.children[1], g.busy, g.mode, g.label, right)) return false;
    g.result = right.where;
    g.x87Depth = AtLeastOneOnFloatStack(right.where, std::max(leftDepth, right.x87Depth));
    g.usedRegisters |= leftUsed | right.usedRegisters;
    SpliceInstrList(g.code, left);
    SpliceInstrList(g.code, right.code);
    return true;
}
