// Expressions that call functions, run on the emulator: callees are bodies
// written here instruction by instruction and placed at their function's
// code position, or host functions bound to an unplaced function.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "codegen/assembler.h"
#include "codegen/codegen_services.h"
#include "codegen/function_body_code.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "expression_harness.h"
#include "tree_builders.h"

namespace calltest {

inline AsmOperand R32(uint8_t reg) { return RegOperand(OpReg32, reg); }
inline AsmOperand Imm32(uint32_t value, uint32_t target = 0) {
    return ImmOperand(OpImm32, value, target);
}
// The argument word `k` of a function that has not pushed anything yet.
inline AsmOperand EntryArgument(uint32_t k) { return FrameOperand(OpMem32, RegESP, 4 + 4 * int32_t(k)); }

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline bool RanWithStackAndRegisters(const codegentest::RunOutcome& r,
                                     std::initializer_list<uint8_t> kept) {
    if (!r.ran || r.stackChange != 0) return false;
    for (uint8_t reg : kept)
        if (!r.Kept(reg)) return false;
    return true;
}

class CallRun : public codegentest::CodegenTest {
protected:
    // Appends an instruction to the body being written.
    void I(uint32_t opcode, std::initializer_list<AsmOperand> operands = {}) {
        Emit(body, opcode, 0, 0, operands);
    }
    // Places the body written so far as the code of `function`.
    void Place(SymbolRecord& function) { PlaceFunction(function, body); }
    void Place(const std::string& name) { Place(Global(name)); }

    // A body that copies its first `words` argument words into the global
    // array `seen` and returns `result`, removing `pop` argument bytes.
    void PlaceRecorder(const std::string& function, uint32_t words, uint32_t result = 0,
                       uint16_t pop = 0) {
        SymbolRecord& seen = Global("seen");
        for (uint32_t k = 0; k < words; ++k) {
            I(MnMOV, {R32(RegEAX), EntryArgument(k)});
            I(MnMOV, {GlobalWord(seen, int32_t(4 * k)), R32(RegEAX)});
        }
        I(MnMOV, {R32(RegEAX), Imm32(result)});
        if (pop)
            I(MnRET, {ImmOperand(OpImm16, pop)});
        else
            I(MnRET);
        Place(function);
    }
    // The argument word `k` a recorder copied into `seen`.
    uint32_t Seen(uint32_t k) { return VariableWord(Global("seen"), 4 * k); }

    // Wraps `code` (writing the registers `used`) in the prologue and epilogue
    // of a function returning `returnType` and assembles it at the current code
    // position; false where it does not assemble.
    bool AssembleAsFunction(InstrList& code, uint32_t used, const TypeDesc& returnType) {
        FunctionFrame frame;
        frame.returnType = &returnType;
        InstrList wrapped;
        WrapFunctionBody(frame, used, code, wrapped);
        bool assembled = AssembleInstructionList(wrapped);
        ClearInstrList(wrapped);
        return assembled;
    }

    // A member function (or any child) of a class.
    SymbolRecord& Member(const std::string& cls, const std::string& name) {
        SymbolRecord* found = FindChildByName(Global(cls), name);
        EXPECT_NE(found, nullptr) << cls << "::" << name;
        return found ? *found : Global(cls);
    }

    // A word of a namespace-level variable, addressed through its section.
    AsmOperand GlobalWord(const SymbolRecord& variable, int32_t offset = 0) const {
        ValueLocation where;
        where.kind = LocMemory;
        where.value.i32 = variable.address + offset;
        where.target = variable.sectionWord.word;
        return MemOperand(OpMem32, where);
    }
    // The address of a namespace-level variable (plus `offset`) as an immediate.
    AsmOperand GlobalAddress(const SymbolRecord& variable, int32_t offset = 0) const {
        return Imm32(uint32_t(variable.address + offset), variable.sectionWord.word);
    }
    // The code address of a placed function as an immediate.
    static AsmOperand CodeAddress(const SymbolRecord& function) {
        return Imm32(uint32_t(function.address), CodeAreaTarget);
    }
    // A kind-1 location holding a global's address (plus `offset`).
    ValueLocation AddressLocation(const SymbolRecord& variable, int32_t offset = 0) const {
        ValueLocation where;
        where.kind = LocAddress;
        where.value.i32 = variable.address + offset;
        where.target = variable.sectionWord.word;
        return where;
    }

    // A call node of `function` on `object` (empty: none) with `arguments`.
    static ExprNode CallNode(uint32_t valueClass, SymbolRecord& function, ExprNode object,
                             std::vector<ExprNode> arguments, const TypeDesc& result) {
        ExprNode call = trees::Node(valueClass, 0, result);
        ExprNode name = trees::Node(ValueNamed, 0, function.type);
        name.value.symbol = &function;
        call.children.push_back(std::move(name));
        call.children.push_back(std::move(object));
        call.count.word = uint32_t(arguments.size());
        for (ExprNode& a : arguments) call.children.push_back(std::move(a));
        return call;
    }
    // `*placeholder`: the object a placeholder of pointer type points at.
    static ExprNode PointedObject(uint32_t placeholder, const TypeDesc& pointee) {
        TypeDesc pointer = pointee;
        pointer.modifiers.insert(pointer.modifiers.begin(), TypeModifier(ModPointer));
        ExprNode star = trees::Node(ValueOperator, OpMul, pointee);
        star.children.push_back(trees::Node(ValuePlaceholder, placeholder, pointer));
        return star;
    }
    static ExprNode Named(SymbolRecord& symbol) {
        ExprNode n = trees::Node(ValueNamed, 0, symbol.type);
        n.value.symbol = &symbol;
        return n;
    }
    static ExprNode Comma(ExprNode first, ExprNode second) {
        ExprNode n = trees::Pair(ValueOperator, std::move(first), std::move(second));
        n.value.u32 = OpComma;
        n.type = n.children[1].type;
        return n;
    }

    InstrList body;
};

}  // namespace calltest
