// == != < > <= >=, !, && and ||, and the conditional operator. Comparisons
// leave their truth in the flags; && and || short-circuit in every mode.
#include <algorithm>

#include "codegen/codegen_services.h"
#include "codegen/expression_families.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "codegen/operator_support.h"
#include "codegen/registers.h"
#include "core/compile_state.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"

namespace {

// Condition codes of < > <= >= by signedness, as written and with the
// operands exchanged.
struct RelationCodes {
    // Exchanging operands mirrors a relation, it does not negate it: a < b becomes b > a, not b >=
    // a. The unsigned pair reads the carry flag, the signed pair the sign and overflow flags.
    ConditionCode signedCode, signedSwapped, unsignedCode, unsignedSwapped;
};
const RelationCodes Relations[] = {
    {CondLess, CondGreater, CondBelow, CondAbove},                     // <
    {CondGreater, CondLess, CondAbove, CondBelow},                     // >
    {CondLessEqual, CondGreaterEqual, CondBelowEqual, CondAboveEqual}, // <=
    {CondGreaterEqual, CondLessEqual, CondAboveEqual, CondBelowEqual}, // >=
};
static_assert(sizeof Relations / sizeof Relations[0] == OpGreaterEqual - OpLess + 1,
              "one row per relational operator, from < on");

// Equality reads the same in both directions and for both signednesses, so it returns before the
// table is used. Every other op must lie between OpLess and OpGreaterEqual, because the row index
// op - OpLess is not checked here.
ConditionCode ComparisonCode(uint32_t op, bool isUnsigned, bool swapped) {
    if (op == OpEqual) return CondEqual;
    if (op == OpNotEqual) return CondNotEqual;
    const RelationCodes& r = Relations[op - OpLess];
    if (isUnsigned) return swapped ? r.unsignedSwapped : r.unsignedCode;
    return swapped ? r.signedSwapped : r.signedCode;
}

void EmitLabel(ExprGen& g, InstrList& code, uint32_t label) {
    EmitAt(g, code, AsmOpCompilerLabel, {ImmOperand(OpNone, label)});
}

// FCOMIP decides only "above" and "above or equal" safely for a NaN (the
// unordered result sets the carry flag), so the side that must be greater is
// brought to ST0.
bool GenerateFloatComparison(ExprGen& g, GeneratedOperand& a, GeneratedOperand& b, uint32_t op) {
    const TypeDesc& type = g.node.children[0].type;
    // Tracks which operand ends in ST0. It stays true when both are already on the stack, and when
    // b is the last one pushed; only pushing a on top of b makes it false.
    bool rightOnTop = true;
    if (a.where.kind == LocFloatStack && b.where.kind != LocFloatStack) {
        PushFloat(g, g.code, b, type, 1);
    } else if (b.where.kind == LocFloatStack && a.where.kind != LocFloatStack) {
        PushFloat(g, g.code, a, type, 1);
        rightOnTop = false;
    } else if (a.where.kind != LocFloatStack) {
        PushFloat(g, g.code, a, type, 0);
        PushFloat(g, g.code, b, type, 1);
    }
    g.x87Depth = std::max(g.x87Depth, 2u);
    bool leftGreater = op == OpGreater || op == OpGreaterEqual;
    bool ordered = op != OpEqual && op != OpNotEqual;
    // Exchanges only when the wrong side is on top. For a < b with b in ST0 nothing is needed:
    // FCOMIP compares b with a, and "above" means b > a. For a > b with b in ST0, FXCH brings a up
    // first. Equality does not care about the order.
    if (ordered && leftGreater == rightOnTop) EmitAt(g, g.code, MnFXCH, {StackRegister(1)});
    EmitAt(g, g.code, MnFCOMIP, {StackRegister(0), StackRegister(1)});
    // FCOMIP popped one operand; this drops the other. FSTP leaves EFLAGS alone, so the
    // comparison's outcome survives it.
    EmitAt(g, g.code, MnFSTP, {StackRegister(0)});
    // An unordered compare sets the zero flag as well as carry and parity, so the zero flag alone
    // would report a NaN as equal. Equality therefore does not use a plain condition code chosen
    // here.
    if (!ordered) return EmitFloatEquality(g, op == OpEqual);
    bool strict = op == OpLess || op == OpGreater;
    g.result = FlagsLocation(strict ? CondAbove : CondAboveEqual);
    return true;
}

bool IsZero(const ValueLocation& where) {
    return IsPlainConstant(where) && where.value.u32 == 0;
}

// Picks operand forms CMP can encode, emits one flag-setting instruction and returns the condition
// code that reads it. The left operand's type decides floating, width and signedness for both
// sides. No jump is emitted here even in a jump mode; the result is a flags location either way.
bool GenerateComparison(ExprGen& g) {
    if (g.node.children.size() < 2) return false;
    const ExprNode& left = g.node.children[0];
    const ExprNode& right = g.node.children[1];
    uint32_t op = g.node.value.u32;
    GeneratedOperand a, b;
    if (IsFloatingType(left.type)) {
        return GenerateOperandPair(g, left, right, a, b) && GenerateFloatComparison(g, a, b, op);
    }
    bool pointer = IsPointerType(left.type);
    int32_t width = GetBitFieldWidth(left.type);
    // Pointers and bit-fields are compared as full 32-bit values; other types use their own width.
    uint32_t bits = pointer || width ? 32 : OperandBits(left.type);
    // Pointers order as unsigned, so 0x80000000 is above 0x7FFFFFFF. A negative bit-field width
    // also selects the unsigned codes, while bool is kept on the signed ones.
    bool isUnsigned = pointer || width < 0 ||
                      (IsUnsignedType(left.type) && GetBasicTypeCode(left.type) != KindBool);
    if (!GenerateIntegerOperands(g, a, b, bits)) return false;
    // Two constants (addresses of statics): the right one goes into a register.
    if (a.where.kind == LocAddress && b.where.kind == LocAddress &&
        !OwnRegister(g, b, g.busy | a.resultRegisters, bits))
        return false;
    // CMP accepts at most one memory operand, so the left one moves to a register. The registers
    // of b are excluded from the choice because they may still form b's address.
    if (a.where.kind == LocMemory && b.where.kind == LocMemory &&
        !OwnRegister(g, a, g.busy | b.resultRegisters, bits))
        return false;
    bool swapped = false;
    if (a.where.kind == LocRegister && IsZero(b.where)) {
        // OR of a register with itself keeps its value and sets the zero and sign flags as CMP
        // with 0 would. It also clears carry and overflow, so the signed and unsigned codes all
        // stay valid.
        EmitAt(g, g.code, MnOR, {RegOperand(RegKind(bits), a.where.base), RegOperand(RegKind(bits), a.where.base)});
    } else if (IsZero(a.where) && b.where.kind == LocRegister) {
        // The register is what gets tested, so the relation is mirrored: 0 < x tests x and uses
        // CondGreater.
        swapped = true;
        EmitAt(g, g.code, MnOR, {RegOperand(RegKind(bits), b.where.base), RegOperand(RegKind(bits), b.where.base)});
    } else {
        // CMP cannot take an immediate first, and a register on the right is also moved to the
        // front. For 5 < x with x in memory this gives CMP x, 5 and swapped selects CondGreater
        // (CondAbove if unsigned).
        swapped = b.where.kind == LocRegister || a.where.kind == LocAddress;
        const ValueLocation& first = swapped ? b.where : a.where;
        const ValueLocation& second = swapped ? a.where : b.where;
        EmitAt(g, g.code, MnCMP, {SourceOf(first, bits), SourceOf(second, bits)});
    }
    // The truth now exists only in EFLAGS, so it must be read before another instruction changes
    // them.
    g.result = FlagsLocation(ComparisonCode(op, isUnsigned, swapped));
    return true;
}

// Gives the code that holds exactly when the given one does not: less becomes greater-or-equal.
// This differs from the swapped codes of Relations. The entries are indexed by the numeric value
// of ConditionCode and must follow its order; the assert checks only their number.
ConditionCode Inverted(ConditionCode code) {
    static const ConditionCode inverse[] = {
        CondBelowEqual, CondAboveEqual, CondBelow, CondAbove, CondLessEqual,
        CondGreaterEqual, CondLess, CondGreater, CondNotEqual, CondEqual};
    static_assert(sizeof inverse / sizeof inverse[0] == ConditionCodeCount,
                  "one inverse per condition code");
    return inverse[code % ConditionCodeCount];
}

bool GenerateLogicalNot(ExprGen& g) {
    if (g.node.children.empty()) return false;
    const ExprNode& child = g.node.children[0];
    GeneratedOperand a;
    if (g.mode == EvalJumpIfTrue || g.mode == EvalJumpIfFalse) {
        // Negation costs no instruction in a jump mode: jumping to the label when !x is true is
        // jumping there when x is false. The child does the jump itself, so no value is left to
        // describe.
        EvalMode inverse = g.mode == EvalJumpIfTrue ? EvalJumpIfFalse : EvalJumpIfTrue;
        if (!GenerateOperand(g, child, g.busy, inverse, g.label, a)) return false;
        SpliceInstrList(g.code, a.code);
        g.usedRegisters |= a.usedRegisters;
        g.x87Depth = a.x87Depth;
        g.result = ValueLocation();
        return true;
    }
    if (!GenerateSingleOperand(g, a)) return false;
    ValueLocation& w = a.where;
    switch (w.kind) {
    // Only the condition code changes, the flags are already set. This holds for NaN too: a < b
    // reads "above", its inverse "below or equal" is true on an unordered compare, and !(a < b)
    // must then be true.
    case LocFlags: g.result = FlagsLocation(Inverted(ConditionCode(w.value.u32))); return true;
    case LocAddress:
        // A constant operand is folded without code. One with a target is the address of something
        // and counts as nonzero, so its negation is 0. An address that still depends on registers
        // goes on to the register path below.
        if (!LocationRegisters(w)) {
            g.result = ValueLocation();
            g.result.kind = LocAddress;
            g.result.value.u32 = (w.value.u8 || w.target) ? 0 : 1;
            return true;
        }
        break;
    case LocMemory:
        // The operand is tested as a byte. Equality with 0 is precisely the case in which ! yields
        // true, hence CondEqual here and after the OR below.
        EmitAt(g, g.code, MnCMP, {MemOperand(OpMem8, w), ImmOperand(OpImm8, 0)});
        g.result = FlagsLocation(CondEqual);
        return true;
    default: break;
    }
    if (!PrepareIntegerOperand(g, a, g.busy, child, 8)) return false;
    AsmOperand r = RegOperand(OpReg8, a.where.base);
    EmitAt(g, g.code, MnOR, {r, r});
    g.result = FlagsLocation(CondEqual);
    return true;
}

// Generates an operand in a jump mode and appends its code.
bool JumpOperand(ExprGen& g, const ExprNode& child, EvalMode mode, uint32_t label) {
    GeneratedOperand a;
    if (!GenerateOperand(g, child, g.busy, mode, label, a)) return false;
    SpliceInstrList(g.code, a.code);
    g.usedRegisters |= a.usedRegisters;
    // The operands run one after the other, so the depth needed is the larger of the two, not
    // their sum.
    g.x87Depth = std::max(g.x87Depth, a.x87Depth);
    return true;
}

// a || b and a && b to a label: the left operand decides alone when it can.
bool GenerateLogicalJumps(ExprGen& g, bool isOr, EvalMode mode, uint32_t label) {
    const ExprNode& left = g.node.children[0];
    const ExprNode& right = g.node.children[1];
    // The outcome of one operand that settles the whole expression: true for ||, false for &&.
    EvalMode decisive = isOr ? EvalJumpIfTrue : EvalJumpIfFalse;
    // When the wanted jump is the decisive one, either operand may take it, so both go straight to
    // the label: a || b with jump-if-true tests a, then b, against the same target.
    if (mode == decisive)
        return JumpOperand(g, left, mode, label) && JumpOperand(g, right, mode, label);
    // Otherwise a decisive left operand must bypass the right one without jumping to the label.
    // For a && b with jump-if-true: a false goes to skip, b true goes to label, and skip falls
    // through as the false case.
    uint32_t skip = ++CurrentCompile.LabelCounter;
    if (!JumpOperand(g, left, decisive, skip) || !JumpOperand(g, right, mode, label)) return false;
    EmitLabel(g, g.code, skip);
    return true;
}

bool GenerateLogical(ExprGen& g, bool isOr) {
    if (g.node.children.size() < 2) return false;
    g.result = ValueLocation();
    if (g.mode == EvalJumpIfTrue || g.mode == EvalJumpIfFalse)
        return GenerateLogicalJumps(g, isOr, g.mode, g.label);
    // A value: both operands jump to where the value is set, the right one
    // only when the left did not decide.
    uint8_t reg = TakeRegister(g, g.busy, 8);
    // 0 means no register was available. The register is written only after both operands have
    // been tested, so no operand code runs while it holds the result.
    if (!reg) return false;
    uint32_t decided = ++CurrentCompile.LabelCounter, end = ++CurrentCompile.LabelCounter;
    EvalMode decisive = isOr ? EvalJumpIfTrue : EvalJumpIfFalse;
    // Falling through both tests means neither operand was decisive. For || that is 0 and the
    // decided label sets 1; for && it is 1 and the label sets 0.
    if (!JumpOperand(g, g.node.children[0], decisive, decided) ||
        !JumpOperand(g, g.node.children[1], decisive, decided))
        return false;
    AsmOperand r = RegOperand(OpReg8, reg);
    EmitAt(g, g.code, MnMOV, {r, ImmOperand(OpImm8, isOr ? 0 : 1)});
    EmitAt(g, g.code, MnJMP, {LabelOperand(end)});
    EmitLabel(g, g.code, decided);
    EmitAt(g, g.code, MnMOV, {r, ImmOperand(OpImm8, isOr ? 1 : 0)});
    EmitLabel(g, g.code, end);
    g.result = RegisterLocation(reg);
    return true;
}

// One branch of ?: generated with a post-code list of its own.
bool GenerateBranch(ExprGen& g, const ExprNode& child, GeneratedOperand& out, InstrList& post) {
    // The separate post list matters because only the chosen branch creates its temporaries; in
    // the shared post-code their destruction would run on both paths. g.tempOffset is shared, so
    // offsets taken by one branch carry over to what is generated next.
    return GenerateExpression(child, out.code, out.where, g.busy, out.x87Depth, out.resultRegisters,
                              out.usedRegisters, g.tempOffset, EvalValue, 0, post, g.context1,
                              g.context2);
}

// The branch's value into the result, its own temporaries destroyed in it.
bool PlaceBranchValue(ExprGen& g, const ExprNode& child, uint8_t reg) {
    GeneratedOperand v;
    InstrList post;
    if (!GenerateBranch(g, child, v, post)) return false;
    SpliceInstrList(g.code, v.code);
    g.usedRegisters |= v.usedRegisters;
    g.x87Depth = std::max(g.x87Depth, v.x87Depth);
    const TypeDesc& type = g.node.type;
    AsmOperand esp = RegOperand(OpReg32, RegESP);
    if (IsFloatingType(type)) {
        PushFloat(g, g.code, v, type, 0);
        // Post-code may call functions that use the x87 stack, so the value waits in 8 bytes at
        // ESP as a double and is reloaded afterwards. The post-code must leave ESP as it found it,
        // or the reload reads the wrong slot.
        if (post.head) {
            ValueLocation top = FrameSlot(0);
            top.base = RegESP;
            EmitAt(g, g.code, MnSUB, {esp, ImmOperand(OpImm32, 8)});
            EmitAt(g, g.code, MnFSTP, {MemOperand(OpMem64, top)});
            SpliceInstrList(g.code, post);
            EmitAt(g, g.code, MnFLD, {MemOperand(OpMem64, top)});
            EmitAt(g, g.code, MnADD, {esp, ImmOperand(OpImm32, 8)});
        }
        return true;
    }
    // The width comes from the conditional's type, but the bit-field layout comes from the branch
    // itself, as the two branches may differ.
    LoadRegister(g, g.code, reg, v.where, OperandBits(type), BitFieldOf(child));
    if (post.head) {
        // Pushing the register keeps the value while the post-code overwrites registers. The full
        // 32 bits are pushed even for narrower values, since PUSH has no byte register form.
        EmitAt(g, g.code, MnPUSH, {RegOperand(OpReg32, reg)});
        SpliceInstrList(g.code, post);
        EmitAt(g, g.code, MnPOP, {RegOperand(OpReg32, reg)});
    }
    return true;
}

// A class branch's value copied into the result temporary by the construction
// statements of the conversion temporary, its own temporaries destroyed after.
bool PlaceClassBranch(ExprGen& g, const ExprNode& child, const ExprNode& temporary,
                      const ValueLocation& result) {
    GeneratedOperand v;
    InstrList post;
    if (!GenerateBranch(g, child, v, post)) return false;
    g.usedRegisters |= v.usedRegisters;
    g.x87Depth = std::max(g.x87Depth, v.x87Depth);
    InstrList statements;
    // Tries to generate the copy with the branch value where it is. On failure the depth and
    // register records are restored, the partial statements freed and the value spilled, then the
    // copy is generated again from its new place. The loop ends on success or when spilling fails.
    for (;;) {
        uint32_t depth = g.x87Depth, used = g.usedRegisters;
        if (GenerateStatements(g, 0, temporary.count.word, g.busy | v.resultRegisters, &result,
                               &v.where, statements, &temporary))
            break;
        g.x87Depth = depth;
        g.usedRegisters = used;
        ClearInstrList(statements);
        if (!SpillOperand(v.where, nullptr, child.file, child.line, v.code, v.resultRegisters))
            return false;
        g.usedRegisters |= v.resultRegisters;
    }
    // Spilling may have added to v.code, so it is appended only now. The copy must precede the
    // post-code, because its source may be one of the temporaries the post-code destroys.
    SpliceInstrList(g.code, v.code);
    SpliceInstrList(g.code, statements);
    SpliceInstrList(g.code, post);
    return true;
}

// c ? a : b of a class type: the chosen value is copied into a temporary below
// the frame, which the end of the full expression destroys.
bool GenerateClassConditional(ExprGen& g) {
    // The children are the condition, the two branches and the conversion temporary, whose own
    // children are construction statements followed by destruction statements. count.word is the
    // boundary: with 3 of 5, statements 0 to 2 construct and 3 to 4 destroy.
    if (g.node.children.size() < 4) return false;
    const ExprNode& temporary = g.node.children[3];
    uint32_t offset = AllocateTemporary(g, SizeOfType(g.node.type, true));
    // Temporaries lie below the frame base, so the offset is negated: 24 gives the slot at -24.
    ValueLocation result = FrameSlot(-int32_t(offset));
    InstrList destruction;
    if (!GenerateStatements(g, temporary.count.word, temporary.children.size(), g.busy, &result,
                            g.context2, destruction, &temporary))
        return false;
    uint32_t otherwise = ++CurrentCompile.LabelCounter, end = ++CurrentCompile.LabelCounter;
    if (!JumpOperand(g, g.node.children[0], EvalJumpIfFalse, otherwise) ||
        !PlaceClassBranch(g, g.node.children[1], temporary, result))
        return false;
    EmitAt(g, g.code, MnJMP, {LabelOperand(end)});
    EmitLabel(g, g.code, otherwise);
    if (!PlaceClassBranch(g, g.node.children[2], temporary, result)) return false;
    EmitLabel(g, g.code, end);
    // Both paths construct the same slot exactly once, so a single destruction after the join
    // serves either. It goes to the caller's post-code because the result must outlive this
    // expression's own code.
    SpliceInstrList(g.postCode, destruction);
    g.result = result;
    return true;
}

bool GenerateConditional(ExprGen& g) {
    if (GetClassOfType(g.node.type)) return GenerateClassConditional(g);
    if (g.node.children.size() < 3) return false;
    const TypeDesc& type = g.node.type;
    bool floating = IsFloatingType(type);
    uint8_t reg = 0;
    // The register is chosen before either branch so that both deliver the value in the same
    // place. Floating values need none and keep reg at 0, since they are left in ST0.
    if (!floating && !(reg = TakeRegister(g, g.busy, RegisterWidthOf(type)))) return false;
    uint32_t otherwise = ++CurrentCompile.LabelCounter, end = ++CurrentCompile.LabelCounter;
    if (!JumpOperand(g, g.node.children[0], EvalJumpIfFalse, otherwise) ||
        !PlaceBranchValue(g, g.node.children[1], reg))
        return false;
    EmitAt(g, g.code, MnJMP, {LabelOperand(end)});
    EmitLabel(g, g.code, otherwise);
    if (!PlaceBranchValue(g, g.node.children[2], reg)) return false;
    EmitLabel(g, g.code, end);
    if (floating) {
        g.result = ValueLocation();
        g.result.kind = LocFloatStack;
        // Each branch pushes one value but only one branch runs, so a single value is on the stack
        // at the end label.
        g.x87Depth = std::max(g.x87Depth, 1u);
    } else {
        g.result = RegisterLocation(reg);
    }
    return true;
}

}  // namespace

// Routes by operator code. Whatever is not one of the four named cases is handled as a comparison,
// so callers must pass only the operators this family covers.
bool GenerateComparisonLogicalConditional(ExprGen& g) {
    switch (g.node.value.u32) {
    case OpConditional: return GenerateConditional(g);
    case OpLogicalOr: return GenerateLogical(g, true);
    case OpLogicalAnd: return GenerateLogical(g, false);
    case OpNot: return GenerateLogicalNot(g);
    default: return GenerateComparison(g);
    }
}
