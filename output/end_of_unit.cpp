#include "output/end_of_unit.h"

#include "codegen/assembler.h"
#include "codegen/codegen_services.h"
#include "codegen/function_body_code.h"
#include "codegen/instr_list.h"
#include "core/compile_state.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"
#include "core/virtual_base_table.h"
#include "core/vtable_slots.h"
#include "output/output_errors.h"
#include "output/relocation_pass.h"
#include "output/target_file.h"
#include "parser/statements/statement_services.h"

const char* const ConstructionEntryName = "`全局變量構造入口";
const char* const ExternalConstructionEntryName = "`外部全局變量構造入口";
const char* const DestructionEntryName = "`全局變量析構入口";
const char* const ExternalDestructionEntryName = "`外部全局變量析構入口";

namespace {

constexpr uint32_t kAssemblyFailed = 191;

// How one step of the end of the unit ended.
enum class StepEnd { GoOn, UnitEnded, Stopped };

TypeDesc VoidFunctionType() {
    TypeDesc type = MakeFundamentalType(KindVoid);
    type.modifiers.emplace_back(ModFunction, CallCdecl);
    return type;
}

// A namespace-level function record of the global space (SymVariable, public,
// defined, no position) at `address`.
SymbolRecord& MakeEntryRecord(const char* name, int32_t address) {
    SymbolRecord& r = AppendChildRecord(GlobalSpace, SymVariable, name);
    r.access = AccessPublic;
    r.defaultAccess = AccessPublic;
    r.definitionFile = 0;
    r.definitionLine = 0;
    r.state = StateDefined;
    r.flags = 0;
    r.address = address;
    r.type = VoidFunctionType();
    EnterChildName(GlobalSpace, r);
    return r;
}

// The entry of one statement list: its record at the code position, its
// external entry, its code generated with `epilogueKind` and assembled.
StepEnd BuildEntry(std::vector<ExprNode>& statements, const char* name,
                   const char* externalName, SymbolRecord*& externalEntry,
                   uint32_t epilogueKind) {
    if (statements.empty()) return StepEnd::GoOn;
    SymbolRecord& entry = MakeEntryRecord(name, static_cast<int32_t>(CurrentCompile.CodePosition));
    externalEntry = &MakeEntryRecord(externalName, -1);
    InstrList code;
    // A statement whose code could not be generated fails the entry like a
    // failed assembly: nothing of the partial list is assembled.
    bool generated =
        GenerateFunctionBody(statements, code, 0, 0, 0, 0, TypeDesc(), epilogueKind, 0, 0, 0, 0, 0);
    bool assembled = generated && AssembleInstructionList(code);
    ClearInstrList(code);
    if (!assembled) {
        ReportOutputError(kAssemblyFailed);
        return StepEnd::UnitEnded;
    }
    CodeSize(entry) = CurrentCompile.CodePosition - static_cast<uint32_t>(entry.address);
    return StepEnd::GoOn;
}

StepEnd BuildGlobalEntryFunctions() {
    StepEnd end = BuildEntry(CurrentCompile.GlobalConstructorList, ConstructionEntryName,
                             ExternalConstructionEntryName, ExternalConstructionEntry,
                             EpilogueGlobalConstructor);
    if (end != StepEnd::GoOn) return end;
    // The destruction statements come from many declarations; the entry's
    // code belongs to none of them.
    for (ExprNode& statement : CurrentCompile.GlobalDestructorList)
        SetNodePosition(statement, 0, 0);
    return BuildEntry(CurrentCompile.GlobalDestructorList, DestructionEntryName,
                      ExternalDestructionEntryName, ExternalDestructionEntry,
                      EpilogueGlobalDestructor);
}

StepEnd CompileReachedFunctions() {
    // In order of first reference rather than of record address, so that the
    // code comes out the same from compile to compile.
    std::vector<SymbolRecord*> reached;
    CollectCalledFunctions(CurrentCompile.GlobalConstructorList, reached);
    CollectCalledFunctions(CurrentCompile.GlobalDestructorList, reached);
    for (SymbolRecord* r : reached) {
        int32_t outcome = CompileFunctionOnDemand(r);
        if (outcome == ParseStop) return StepEnd::Stopped;
        if (outcome == ParseEnd) {
            ReportOutputError(kAssemblyFailed);
            return StepEnd::UnitEnded;
        }
    }
    return StepEnd::GoOn;
}

// The position in the slot's class path of the first class that holds the
// function: the sub-object `this` must point at when the function runs.
size_t FunctionClassIndex(const VtableSlot& slot) {
    for (size_t i = 0; i < slot.classPath.size(); ++i)
        if (slot.classPath[i] == slot.function->parent) return i;
    return slot.ownerIndex;
}

int32_t ThisAdjustment(const VtableSlot& slot) {
    if (slot.classPath.empty()) return 0;
    size_t last = slot.classPath.size() - 1;
    return SumBaseOffsetsAlongPath(slot.classPath, slot.ownerIndex, last) -
           SumBaseOffsetsAlongPath(slot.classPath, FunctionClassIndex(slot), last);
}

}  // namespace

TypeDesc MakeVoidFunctionType() { return VoidFunctionType(); }

bool BuildVtableSlotImage(std::vector<uint32_t>& image) {
    image.clear();
    for (size_t i = 0; i < VtableSlotTable.size(); ++i) {
        const VtableSlot& slot = VtableSlotTable[i];
        uint32_t position = static_cast<uint32_t>(4 * i);
        if (!slot.function) {
            image.push_back(0);
            continue;
        }
        int32_t d = ThisAdjustment(slot);
        if (d == 0) {
            RelocationRecords.push_back({position, RelocInVtableSlotImage,
                                         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot.function)) +
                                             SymbolTargetBias,
                                         RelocAbsolute, 0, 0, 0});
            image.push_back(0);
            continue;
        }
        RelocationRecords.push_back(
            {position, RelocInVtableSlotImage, CodeAreaTarget, RelocAbsolute, 0, 0, 0});
        image.push_back(CurrentCompile.CodePosition);
        if (!EmitThisAdjustingThunk(static_cast<uint32_t>(d), slot.function)) {
            ReportOutputError(kAssemblyFailed);
            return false;
        }
    }
    return true;
}

bool RunEndOfUnitSteps() {
    // An erroneous unit generates no code at all, not even its entries.
    if (DiagnosticReports.ErrorCount != 0) return true;
    StepEnd end = BuildGlobalEntryFunctions();
    if (end == StepEnd::GoOn && DiagnosticReports.ErrorCount != 0) end = StepEnd::UnitEnded;
    if (end == StepEnd::GoOn) end = CompileReachedFunctions();
    if (end == StepEnd::Stopped) return false;
    if (end == StepEnd::UnitEnded || DiagnosticReports.ErrorCount != 0) return true;
    std::vector<uint32_t> slotImage;
    if (!BuildVtableSlotImage(slotImage)) return true;
    std::vector<SymbolRecord*> externals;
    std::vector<ExternalReference> references;
    if (!ResolveRelocations(slotImage, externals, references)) return true;
    WriteTargetFile(externals, references, slotImage);
    return true;
}
