/*
 * Runs chosen functions of a compiled unit on the emulator. Call looks up the function's record,
 * patches the references between functions in the code file, assembles a small caller at the
 * current code position, loads the program and reports EAX and the bytes left on the stack. It
 * works on state shared with the compiler: the GlobalSpace tree, the relocation records, the code
 * file and the code position. The unit has to be compiled first, and the references resolved
 * before the program is loaded.
 */
#include "function_fixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "codegen/assembler.h"
#include "codegen/instr_builders.h"
#include "codegen/mnemonic_table.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"

namespace functest {

namespace {

std::string QualifiedName(const SymbolRecord& r) {
    std::string name = r.name;
    // Stops at the first parent that is not a class, so namespaces are left out of the name.
    for (const SymbolRecord* p = r.parent; p && p->kind == SymClass; p = p->parent)
        name = p->name + "::" + name;
    return name;
}

// Every function record below `scope` (classes included) that has code.
void CollectPlacedFunctions(const SymbolRecord& scope, std::vector<const SymbolRecord*>& out) {
    for (const SymbolRecord& r : scope.children) {
        if (r.kind == SymVariable && IsFunctionType(r.type) && r.address >= 0) out.push_back(&r);
        if (r.kind == SymClass || r.kind == SymNamespace) CollectPlacedFunctions(r, out);
    }
}

// Must form the same 32-bit word that a relocation's target holds for this record, or the lookup
// in ResolveFunctionReferences misses it.
uint32_t TargetOf(const SymbolRecord& r) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&r)) + SymbolTargetBias;
}

AsmOperand Reg(uint8_t reg) { return RegOperand(OpReg32, reg); }

}  // namespace

SymbolRecord& FunctionTest::Function(const std::string& qualifiedName) {
    SymbolRecord* scope = &GlobalSpace;
    std::stringstream parts(qualifiedName);
    std::string part, last;
    std::vector<std::string> names;
    // Splitting at single colons turns "K::f" into "K", "" and "f"; the empty part is dropped.
    while (std::getline(parts, part, ':'))
        if (!part.empty()) names.push_back(part);
    for (size_t i = 0; scope && i < names.size(); ++i) scope = FindChildByName(*scope, names[i]);
    EXPECT_NE(scope, nullptr) << qualifiedName;
    return scope ? *scope : GlobalSpace;
}

void FunctionTest::ResolveFunctionReferences() {
    std::vector<const SymbolRecord*> placed;
    CollectPlacedFunctions(GlobalSpace, placed);
    std::map<uint32_t, const SymbolRecord*> byTarget;
    for (const SymbolRecord* f : placed) byTarget[TargetOf(*f)] = f;
    std::fflush(CodeTempFile);
    for (RelocationRecord& r : RelocationRecords) {
        auto found = byTarget.find(r.target);
        bool wordField = r.kind == RelocAbsolute || r.kind == RelocRelative32;
        if (r.location != RelocInCodeArea || !wordField || found == byTarget.end()) continue;
        uint32_t field = 0;
        std::fseek(CodeTempFile, long(r.position), SEEK_SET);
        ASSERT_EQ(std::fread(&field, 4, 1, CodeTempFile), 1u);
        // Adds to the word already there, so an addend in the field survives: 4 with a function at
        // 0x20 gives 0x24.
        field += static_cast<uint32_t>(found->second->address);
        // The read moved the position past the field, and C requires a seek between reading and
        // writing the same stream.
        std::fseek(CodeTempFile, long(r.position), SEEK_SET);
        std::fwrite(&field, 4, 1, CodeTempFile);
        // With the function's own target gone, the next Call does not add the address a second
        // time.
        r.target = CodeAreaTarget;
    }
    std::fflush(CodeTempFile);
    std::fseek(CodeTempFile, 0, SEEK_END);
}

CallResult FunctionTest::Call(const std::string& function, std::vector<uint32_t> arguments,
                              const std::string& object) {
    CallResult out;
    const SymbolRecord& f = Function(function);
    if (f.address < 0) {
        ADD_FAILURE() << function << " has no code";
        return out;
    }
    ResolveFunctionReferences();
    // PUSH EBP; MOV EBP,ESP; the arguments; CALL f; EDX = what is left on the
    // stack; MOV ESP,EBP; POP EBP; RET.
    InstrList caller;
    Emit(caller, MnPUSH, 0, 0, {Reg(RegEBP)});
    Emit(caller, MnMOV, 0, 0, {Reg(RegEBP), Reg(RegESP)});
    // Counts down from the last argument, so the first ends up nearest the return address.
    for (size_t i = arguments.size(); i-- > 0;)
        Emit(caller, MnPUSH, 0, 0, {ImmOperand(OpImm32, arguments[i])});
    AsmOperand target{};
    target.kind = OpCodeTarget;
    target.value = static_cast<uint32_t>(f.address);
    target.extra = CodeTargetIsPosition;
    Emit(caller, MnCALL, 0, 0, {target});
    // Has to precede the reset of ESP. Two words left by a _cdecl function give EBP - ESP = 8; a
    // _stdcall one gives 0.
    Emit(caller, MnMOV, 0, 0, {Reg(RegEDX), Reg(RegEBP)});
    Emit(caller, MnSUB, 0, 0, {Reg(RegEDX), Reg(RegESP)});
    Emit(caller, MnMOV, 0, 0, {Reg(RegESP), Reg(RegEBP)});
    Emit(caller, MnPOP, 0, 0, {Reg(RegEBP)});
    Emit(caller, MnRET, 0, 0, {});
    // Taken before assembling, which places the caller's first instruction here.
    uint32_t entry = CurrentCompile.CodePosition;
    if (!AssembleInstructionList(caller)) {
        ADD_FAILURE() << "the caller does not assemble";
        return out;
    }
    ClearInstrList(caller);
    if (!LoadProgram()) {
        ADD_FAILURE() << "the program cannot be placed";
        return out;
    }
    EmulatorCall call;
    call.entry = entry;
    if (!object.empty()) {
        call.presetEbx = true;
        call.ebx = AddressOf(Global(object));
    }
    EmulatorResult run = runner->Call(call);
    out.ran = run.outcome == EmulatorOutcome::Returned;
    out.eax = run.eax;
    out.leftOnStack = run.edx;
    return out;
}

std::vector<std::string> FunctionTest::CodeOrder() const {
    std::vector<const SymbolRecord*> placed;
    CollectPlacedFunctions(GlobalSpace, placed);
    std::sort(placed.begin(), placed.end(),
              [](const SymbolRecord* a, const SymbolRecord* b) { return a->address < b->address; });
    std::vector<std::string> names;
    for (const SymbolRecord* f : placed) names.push_back(QualifiedName(*f));
    return names;
}

}  // namespace functest
