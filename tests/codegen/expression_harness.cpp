/*
 * Generates code for one expression tree, wraps it in a small cdecl function, assembles that and
 * calls it in an emulator, then reports the value, the registers and the stack change. A test
 * first declares globals, locals and parameters, whose initial bytes are kept in the fixture and
 * written afresh for each call. Execute is the centre: Run, RunTree and RunJump lead to it, and it
 * hands the assembled bytes, data areas and relocations to LoadProgram. The loaded runner stays in
 * the fixture afterwards, so the address and memory queries give real answers only once a program
 * has been loaded.
 */
#include "expression_harness.h"

#include <cstdio>

#include "codegen/assembler.h"
#include "codegen/codegen_services.h"
#include "codegen/codegen_state.h"
#include "codegen/expression_context.h"
#include "codegen/instr_builders.h"
#include "codegen/literal_pools.h"
#include "codegen/mnemonic_table.h"
#include "core/type_queries.h"
#include "core/virtual_base_table.h"
#include "host/asm_error_text.h"
#include "host/instruction_encoder.h"
#include "instr_lines.h"
#include "output/relocation_pass.h"
#include "parser/declarations/storage.h"
#include "parser/expressions/expression_services.h"
#include "parser/statements/statement_services.h"

namespace codegentest {

namespace {

// LoadProgram gives its storage blocks these targets, and a variable's sectionWord.word must hold
// the same number for AddressOf to find its block.
constexpr uint32_t WritableSection = 2, ZeroFilledSection = 3, ReadOnlySection = 4;
// Where the wrapper records the registers after the expression's code.
// (an emulator block of its own: 1 to 10 are relocation areas, symbols are far above)
constexpr uint32_t RegisterRecordArea = 11;

// The registers preset before the expression and recorded after it, with
// their preset values; the record's last word is ESP.
struct PresetRegister {
    // A single bit of the register masks, in the same encoding as the busy sets, so it can be
    // compared directly with the argument of Kept.
    uint8_t reg;
    uint32_t value;
};
// The order here is the order of the record: ECX is word 0 and EBX word 4. EAX is not listed, so
// Kept answers false for it.
constexpr PresetRegister PresetRegisters[] = {{RegECX, 0xC1C1C1C1}, {RegEDX, 0xD1D1D1D1},
                                              {RegESI, 0x51515151}, {RegEDI, 0xD7D7D7D7},
                                              {RegEBX, 0xB1B1B1B1}};
// With five entries the registers take words 0 to 4, ESP after the expression is word 5 and ESP
// before it word 6, which makes the block 28 bytes long.
constexpr uint32_t PresetCount = sizeof PresetRegisters / sizeof PresetRegisters[0];
constexpr uint32_t EspRecordWord = PresetCount, EspBeforeWord = PresetCount + 1;

// Names a record word as an absolute address, relocated against the record block; word 5 is offset
// 20. No base register is involved, so storing a register there disturbs no other one.
AsmOperand RecordWord(uint32_t word) {
    ValueLocation where;
    where.kind = LocMemory;
    where.value.u32 = 4 * word;
    where.target = RegisterRecordArea;
    return MemOperand(OpMem32, where);
}

// Presets the registers (EBX only when it does not hold `this`) and records ESP.
void PresetRegisterValues(InstrList& code, bool thisInEbx) {
    // When EBX is left out here it must already hold the object's address, which Execute passes in
    // through the emulator call.
    for (const PresetRegister& p : PresetRegisters)
        if (p.reg != RegEBX || !thisInEbx)
            Emit(code, MnMOV, 0, 0, {RegOperand(OpReg32, p.reg), ImmOperand(OpImm32, p.value)});
    // Taken after the frame has been reserved, so the later difference does not include the
    // wrapper's own SUB.
    Emit(code, MnMOV, 0, 0, {RecordWord(EspBeforeWord), RegOperand(OpReg32, RegESP)});
}

// Must run before the result is read, because ReadResult overwrites EAX and EDX. The MOV stores
// leave the flags alone, so a result held in the flags can still be fetched afterwards.
void RecordRegisters(InstrList& code) {
    for (uint32_t k = 0; k < PresetCount; ++k)
        Emit(code, MnMOV, 0, 0, {RecordWord(k), RegOperand(OpReg32, PresetRegisters[k].reg)});
    Emit(code, MnMOV, 0, 0, {RecordWord(EspRecordWord), RegOperand(OpReg32, RegESP)});
}

// Returns the whole file, padded with zeros up to `size`: 10 bytes in the file and a size of 16
// give six zero bytes at the end. A longer file is not cut, and a failed read gives only zeros.
std::vector<uint8_t> FileBytes(std::FILE* file, uint32_t size) {
    std::vector<uint8_t> bytes;
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    bytes.resize(static_cast<size_t>(end));
    std::fseek(file, 0, SEEK_SET);
    if (end > 0 && std::fread(bytes.data(), bytes.size(), 1, file) != 1) bytes.clear();
    if (bytes.size() < size) bytes.resize(size);
    return bytes;
}

EmulatorBlock DataBlock(uint32_t target, std::vector<uint8_t> bytes) {
    // Measured before the vector is moved away. An empty area still gets 4 bytes, so no block has
    // size zero.
    uint32_t size = std::max<uint32_t>(static_cast<uint32_t>(bytes.size()), 4);
    return EmulatorBlock{target, std::move(bytes), size, true};
}

// Only the two relative kinds are told apart; every other kind is patched as a full 32-bit
// address.
EmulatorFieldKind FieldKindOf(uint32_t kind) {
    switch (kind) {
    case RelocRelative32: return EmulatorFieldKind::Relative32;
    case RelocRelative8: return EmulatorFieldKind::Relative8;
    default: return EmulatorFieldKind::Absolute32;
    }
}

// A relocation target naming a placed record (as code from _asm lines
// names them) becomes a symbol: a function or label in the code, a variable
// in its storage area.
void AddSymbolTarget(EmulatorProgram& program, uint32_t target) {
    // Targets up to the bias are numbered areas, which the blocks already cover; above it a target
    // is the address of a symbol record plus the bias.
    if (target <= SymbolTargetBias) return;
    for (const EmulatorBlock& block : program.blocks)
        if (block.target == target) return;  // a block of the harness's own
    for (const EmulatorSymbol& known : program.symbols)
        if (known.target == target) return;
    // Reverses the sum made in BindHostFunction. This relies on record addresses that fit in 32
    // bits.
    const auto* record = reinterpret_cast<const SymbolRecord*>(uintptr_t(target - SymbolTargetBias));
    // A negative address is no offset into a section, so such a record gets no symbol.
    if (record->address < 0) return;
    bool code = record->kind == SymLabel || IsFunctionType(record->type);
    program.symbols.push_back(
        {target, code ? CodeAreaTarget : record->sectionWord.word, uint32_t(record->address)});
}

// Moves `where` to EAX:EDX, or to ST0 for floating values in memory.
void ReadResult(InstrList& code, const ValueLocation& where, const TypeDesc& type) {
    // The basic type decides only between the x87 and the integer path for values in memory; the
    // other location kinds are read without looking at it.
    uint32_t basic = GetBasicTypeCode(type);
    AsmOperand eax = RegOperand(OpReg32, RegEAX), edx = RegOperand(OpReg32, RegEDX);
    switch (where.kind) {
    case LocAddress:
        // An address with registers has to be computed at run time, while one without them is an
        // immediate, relocated if it has a target. Only a plain constant has a high half:
        // 0x100000002 gives EAX 2 and EDX 1.
        if (where.base || where.index) {
            Emit(code, MnLEA, 0, 0, {eax, MemOperand(OpMemNoSize, where)});
        } else {
            Emit(code, MnMOV, 0, 0, {eax, ImmOperand(OpImm32, where.value.u32, where.target)});
            if (!where.target)
                Emit(code, MnMOV, 0, 0, {edx, ImmOperand(OpImm32, uint32_t(where.value.bits >> 32))});
        }
        break;
    case LocMemory:
        if (basic == KindFloat || basic == KindDouble) {
            Emit(code, MnFLD, 0, 0, {MemOperand(basic == KindFloat ? OpMem32 : OpMem64, where)});
            break;
        }
        if (SizeOfType(type, false) >= 8) {
            // The word the address's own registers survive goes last.
            ValueLocation high = where;
            high.value.i32 += 4;
            // For a value at [EAX+8] the high word is loaded from [EAX+12] into EDX first, since
            // loading EAX would destroy the address.
            bool eaxFirst = !(LocationRegisters(where) & RegEAX);
            if (eaxFirst) Emit(code, MnMOV, 0, 0, {eax, MemOperand(OpMem32, where)});
            Emit(code, MnMOV, 0, 0, {edx, MemOperand(OpMem32, high)});
            if (!eaxFirst) Emit(code, MnMOV, 0, 0, {eax, MemOperand(OpMem32, where)});
        } else {
            // Reads a full dword even for a char or short; the bytes above the value are cut off
            // later in RunOutcome::Int.
            Emit(code, MnMOV, 0, 0, {eax, MemOperand(OpMem32, where)});
        }
        break;
    case LocRegister:
        if (where.base != RegEAX) Emit(code, MnMOV, 0, 0, {eax, RegOperand(OpReg32, where.base)});
        break;
    case LocFlags:
        // EAX is cleared with MOV and not XOR, because XOR would change the flags that SETcc is
        // about to read. SETcc itself writes only AL, so the clearing is needed for the upper
        // bytes.
        Emit(code, MnMOV, 0, 0, {eax, ImmOperand(OpImm32, 0)});
        Emit(code, SetOpcodeOf(ConditionCode(where.value.u32)), 0, 0, {RegOperand(OpReg8, RegEAX)});
        break;
    default: break;
    }
}

// MOV dword [EBP+offset+4k], imm32 for each word of the initial bytes.
std::vector<uint8_t> VirtualBaseTableBytes() {
    // Each table entry takes 4 bytes, which matches the scaling by 4 in EmitTableStores. The copy
    // is skipped for an empty table, whose data pointer may be null.
    std::vector<uint8_t> bytes(4 * VirtualBaseTable.size());
    if (!bytes.empty()) std::memcpy(bytes.data(), VirtualBaseTable.data(), bytes.size());
    return bytes;
}

void InitialiseLocal(InstrList& code, int32_t offset, std::vector<uint8_t> bytes) {
    // Rounds up to whole dwords, so 5 bytes become 8 with zeros at the end and the loop never
    // reads past the vector.
    bytes.resize((bytes.size() + 3) & ~size_t(3));
    for (size_t k = 0; k < bytes.size(); k += 4) {
        uint32_t word;
        std::memcpy(&word, &bytes[k], 4);
        // Uses immediates relative to EBP, so no register is needed. A local of 8 bytes at -8 is
        // written at [EBP-8] and then at [EBP-4].
        Emit(code, MnMOV, 0, 0,
             {FrameOperand(OpMem32, RegEBP, offset + int32_t(k)), ImmOperand(OpImm32, word)});
    }
}

// Replaces every `*this` by the placeholder of the first context location.
void ReplaceDereferencedThis(ExprNode& node) {
    // With one child OpMul is a dereference, with two it would be a product; a named value without
    // a symbol is `this`. A bare `this` that is not dereferenced stays as it is.
    if (node.valueClass == ValueOperator && node.value.u32 == OpMul && node.children.size() == 1 &&
        node.children[0].valueClass == ValueNamed && !node.children[0].value.symbol) {
        node.valueClass = ValuePlaceholder;
        // Number 1 selects the first context location, which Run sets to [EBX].
        node.value.u32 = 1;
        node.children.clear();
        return;
    }
    for (ExprNode& child : node.children) ReplaceDereferencedThis(child);
}

}  // namespace

// Also false when the expression was never run, since registersAfter is then empty.
bool RunOutcome::Kept(uint8_t reg) const {
    for (uint32_t k = 0; k < PresetCount && k < registersAfter.size(); ++k)
        if (PresetRegisters[k].reg == reg) return registersAfter[k] == PresetRegisters[k].value;
    return false;
}

// Narrows EAX by the expression's type, as the register may hold stray upper bytes: with
// 0x123456FF a char gives -1, an unsigned char 255 and an int the whole word.
int32_t RunOutcome::Int() const {
    switch (GetBasicTypeCode(type)) {
    case KindBool: case KindUnsignedChar: return uint8_t(run.eax);
    case KindChar: return int8_t(run.eax);
    case KindShort: return int16_t(run.eax);
    case KindUnsignedShort: return uint16_t(run.eax);
    default: return int32_t(run.eax);
    }
}

// A value left on the x87 stack is taken directly. Otherwise the integer result is read as a bit
// pattern, as for a constant: the float bits 0x3F800000 give 1.0.
double RunOutcome::Double() const {
    if (run.hasFloat) return run.floatTop;
    uint64_t bits = Bits();
    if (GetBasicTypeCode(type) == KindFloat) {
        float f;
        uint32_t low = uint32_t(bits);
        std::memcpy(&f, &low, 4);
        return f;
    }
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void CodegenTest::SetUp() {
    units::UnitTest::SetUp();
    ResetCodegenTables();
    ResetFunctionCodegenState();
    HostInstructionEncoder = HostEncodeInstruction;
    AsmErrorTextCallback = HostAsmErrorText;
    // The temporary files collect the output of the whole test, and LoadProgram reads them back
    // from the start for each run.
    CodeTempFile = std::tmpfile();
    DataTempFile = std::tmpfile();
    ConstDataTempFile = std::tmpfile();
    // A failure returns from here, before any function exists, which is why TearDown checks each
    // file for null.
    ASSERT_TRUE(CodeTempFile && DataTempFile && ConstDataTempFile);
    CurrentCompile.CodePosition = 0;
    MakeFunction(GlobalSpace);
}

void CodegenTest::TearDown() {
    runner.reset();
    for (std::FILE** f : {&CodeTempFile, &DataTempFile, &ConstDataTempFile}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
    HostInstructionEncoder = nullptr;
    AsmErrorTextCallback = nullptr;
    CurrentCompile.CodePosition = 0;
    ResetCodegenTables();
    ResetFunctionCodegenState();
    units::UnitTest::TearDown();
}

// The function modifier goes to the front of the type, making it a cdecl function that returns
// int. The empty block below it is the scope for locals and for parsing. A second call replaces
// both, so locals declared earlier stay behind in the old block.
void CodegenTest::MakeFunction(SymbolRecord& owner) {
    function_ = &AppendChildRecord(owner, SymVariable, "`test");
    function_->type = MakeFundamentalType(KindInt);
    function_->type.modifiers.insert(function_->type.modifiers.begin(),
                                     TypeModifier(ModFunction, CallCdecl));
    block_ = &AppendChildRecord(*function_, SymBlock, "");
}

void CodegenTest::Declare(const std::string& unit) {
    ASSERT_EQ(ParseUnit(unit), ParseParsed) << unit;
    ASSERT_TRUE(units::Delivery.empty()) << units::Reports()[0];
}

// Call this before declaring locals or parameters, because it starts a new function inside the
// class. `object` names a global whose address Execute puts in EBX; the flag set at the end makes
// EBX busy for the generator.
void CodegenTest::EnterMemberFunction(const std::string& className, const std::string& object) {
    SymbolRecord* cls = FindChildByName(GlobalSpace, className);
    ASSERT_NE(cls, nullptr);
    MakeFunction(*cls);
    thisObject_ = object;
    FunctionCodegen.CurrentFunctionHasThis = true;
}

SymbolRecord& CodegenTest::Declared(const std::string& declaration, bool parameter,
                                    std::vector<uint8_t> value) {
    size_t before = GlobalSpace.children.size();
    // The declaration is parsed at global scope and the resulting record is then moved, so the
    // text must declare exactly one name.
    Declare(declaration + ";");
    EXPECT_EQ(GlobalSpace.children.size(), before + 1) << declaration;
    auto last = std::prev(GlobalSpace.children.end());
    SymbolRecord& record = *last;
    MoveChildRecord(GlobalSpace, last, parameter ? *function_ : *block_);
    // A static variable keeps the storage the parser gave it: it gets no frame slot, and `value`
    // is not used.
    if (record.flags & FlagStatic) return record;
    uint32_t size = (SizeOfType(record.type, false) + 3) & ~3u;
    value.resize(size);
    if (parameter) {
        // Parameters start at EBP+8, above the saved EBP and the return address. Sizes are rounded
        // up to 4, so an int followed by a double gets 8 and 12.
        record.address = int32_t(8 + parametersSize_);
        parametersSize_ += size;
        parameters_.push_back({&record, std::move(value)});
    } else {
        // The size is added first because a local extends upwards from its address: an int gets
        // -4, and an 8-byte variable after it gets -12.
        localsSize_ += size;
        record.address = -int32_t(localsSize_);
        locals_.push_back({&record, std::move(value)});
    }
    return record;
}

// Changes only the stored initial bytes, so the new value is seen from the next run on. The size
// stays that of the variable: a short value is filled with zeros, a long one cut.
void CodegenTest::Reset(const SymbolRecord& variable, std::vector<uint8_t> value) {
    for (std::vector<Initial>* list : {&locals_, &parameters_})
        for (Initial& initial : *list)
            if (initial.variable == &variable) {
                value.resize(initial.bytes.size());
                initial.bytes = std::move(value);
                return;
            }
    ADD_FAILURE() << variable.name << " is neither a local nor a parameter";
}

ExprNode CodegenTest::Parse(const std::string& expression) {
    Feed(expression);
    ExprNode tree;
    ParseOutcome r = ParseExpression(block_, error, tree, 1, 1, 0, consumed, 0, nullptr);
    EXPECT_EQ(r, ParseParsed) << expression << ": diagnostic " << error.code;
    return tree;
}

// The stores add up over several calls and are emitted ahead of the expression in every later run.
void CodegenTest::StoreTablePointers(const std::string& object) {
    ExprNode tree = Parse(object);
    AppendVbaseTablePointerStores(tree, tableStores_, -1, 1);
}

// MOV m32 [object + pointer offset], imm32 block address, per store.
bool CodegenTest::EmitTableStores(InstrList& code, uint32_t busy) {
    for (const ExprNode& store : tableStores_) {
        InstrList objectCode, postCode;
        ValueLocation where;
        // Temporaries start beyond the declared locals, so evaluating the object cannot overwrite
        // them.
        uint32_t depth, result, used, tempOffset = localsSize_;
        if (store.children.empty() ||
            !GenerateExpression(store.children[0], objectCode, where, busy, depth, result, used,
                                tempOffset, EvalValue, 0, postCode, nullptr, nullptr) ||
            where.kind != LocMemory)
            return false;
        SpliceInstrList(code, objectCode);
        where.value.i32 += int32_t(store.count.word);
        // Stores the address of a table entry: entry 3 becomes offset 12 in the table's block,
        // relocated when the program is loaded.
        Emit(code, MnMOV, 0, 0,
             {MemOperand(OpMem32, where),
              ImmOperand(OpImm32, 4 * store.value.u32, VirtualBaseTableArea)});
    }
    return true;
}

RunOutcome CodegenTest::Run(const std::string& expression) {
    ExprNode tree = Parse(expression);
    if (FunctionCodegen.CurrentFunctionHasThis) {
        ReplaceDereferencedThis(tree);
        // The object is the memory at [EBX] with no displacement, which is what each replaced
        // `*this` now stands for.
        ValueLocation object;
        object.kind = LocMemory;
        object.base = RegEBX;
        return RunTree(tree, 0, &object);
    }
    return RunTree(tree);
}

RunOutcome CodegenTest::RunTree(const ExprNode& tree, uint32_t busy, const ValueLocation* context1,
                                const ValueLocation* context2) {
    return Execute(tree, EvalValue, busy, context1, context2);
}

RunOutcome CodegenTest::RunJump(const ExprNode& tree, EvalMode mode, uint32_t busy,
                                const ValueLocation* context1, const ValueLocation* context2) {
    return Execute(tree, mode, busy, context1, context2);
}

RunOutcome CodegenTest::Execute(const ExprNode& tree, EvalMode mode, uint32_t busy,
                                const ValueLocation* context1, const ValueLocation* context2) {
    RunOutcome out;
    bool jumping = mode == EvalJumpIfTrue || mode == EvalJumpIfFalse;
    // Label 0 means no jump target. A fresh number per run keeps the label apart from those of
    // code generated earlier.
    uint32_t jumpLabel = jumping ? ++CurrentCompile.LabelCounter : 0;
    out.type = tree.type;
    InstrList code, postCode;
    uint32_t resultRegisters = 0, tempOffset = localsSize_;
    // The frame must cover the declared locals at least. The size is read again for the SUB below,
    // after generation, so that growth during generation is included.
    FunctionCodegen.CurrentFrameSize = std::max(FunctionCodegen.CurrentFrameSize, localsSize_);
    if (FunctionCodegen.CurrentFunctionHasThis) busy |= RegEBX;
    out.generated = GenerateExpression(tree, code, out.where, busy, out.x87Depth, resultRegisters,
                                       out.usedRegisters, tempOffset, mode, jumpLabel, postCode,
                                       context1, context2);
    // Nothing has been assembled yet, so a failed generation leaves the code file and the loaded
    // runner as they were.
    if (!out.generated) return out;
    out.code = codetext::Lines(code);
    out.postCode = codetext::Lines(postCode);

    // PUSH EBP; MOV EBP,ESP; SUB ESP,frame; locals; the expression; its value
    // into EAX:EDX or ST0; the post-code with EAX and EDX kept; LEAVE; RET.
    InstrList wrapper;
    Emit(wrapper, MnPUSH, 0, 0, {RegOperand(OpReg32, RegEBP)});
    Emit(wrapper, MnMOV, 0, 0, {RegOperand(OpReg32, RegEBP), RegOperand(OpReg32, RegESP)});
    Emit(wrapper, MnSUB, 0, 0,
         {RegOperand(OpReg32, RegESP), ImmOperand(OpImm32, FunctionCodegen.CurrentFrameSize)});
    for (const Initial& local : locals_)
        InitialiseLocal(wrapper, local.variable->address, local.bytes);
    PresetRegisterValues(wrapper, FunctionCodegen.CurrentFunctionHasThis);
    if (!EmitTableStores(wrapper, busy)) {
        ADD_FAILURE() << "the table pointer stores cannot be generated";
        return out;
    }
    SpliceInstrList(wrapper, code);
    RecordRegisters(wrapper);
    if (jumping) {
        // MOV EAX,0; JMP end; jump: MOV EAX,1; end:
        uint32_t end = ++CurrentCompile.LabelCounter;
        AsmOperand eax = RegOperand(OpReg32, RegEAX);
        // Falling through gives 0 and arriving at the jump label gives 1, so a jump test reads the
        // branch from EAX.
        Emit(wrapper, MnMOV, 0, 0, {eax, ImmOperand(OpImm32, 0)});
        Emit(wrapper, MnJMP, 0, 0, {LabelOperand(end)});
        Emit(wrapper, AsmOpCompilerLabel, 0, 0, {ImmOperand(OpNone, jumpLabel)});
        Emit(wrapper, MnMOV, 0, 0, {eax, ImmOperand(OpImm32, 1)});
        Emit(wrapper, AsmOpCompilerLabel, 0, 0, {ImmOperand(OpNone, end)});
    } else {
        ReadResult(wrapper, out.where, tree.type);
    }
    if (postCode.head) {
        // The post-code runs after the value has been read and the registers recorded, so its
        // effects on registers do not show in registersAfter.
        Emit(wrapper, MnPUSH, 0, 0, {RegOperand(OpReg32, RegEDX)});
        Emit(wrapper, MnPUSH, 0, 0, {RegOperand(OpReg32, RegEAX)});
        SpliceInstrList(wrapper, postCode);
        // Popped in the reverse order of the pushes, otherwise EAX and EDX would change places.
        Emit(wrapper, MnPOP, 0, 0, {RegOperand(OpReg32, RegEAX)});
        Emit(wrapper, MnPOP, 0, 0, {RegOperand(OpReg32, RegEDX)});
    }
    // LEAVE reloads ESP from EBP, so words the expression left on the stack do not spoil the
    // return; they show up in stackChange instead.
    Emit(wrapper, MnLEAVE, 0, 0);
    Emit(wrapper, MnRET, 0, 0);
    // Code is appended behind that of earlier runs and placed functions, so the entry has to be
    // noted before assembling moves the position on.
    uint32_t entry = CurrentCompile.CodePosition;
    if (!AssembleInstructionList(wrapper)) {
        ADD_FAILURE() << "the generated code does not assemble";
        return out;
    }

    if (!LoadProgram()) {
        ADD_FAILURE() << "the program cannot be placed";
        return out;
    }
    EmulatorCall call;
    call.entry = entry;
    // Arguments are passed in declaration order, low word first, to match the offsets given in
    // Declared; an 8-byte parameter becomes two words.
    for (const Initial& parameter : parameters_) {
        std::vector<uint8_t> bytes = parameter.bytes;
        bytes.resize((bytes.size() + 3) & ~size_t(3));
        for (size_t k = 0; k < bytes.size(); k += 4) {
            uint32_t word;
            std::memcpy(&word, &bytes[k], 4);
            call.arguments.push_back(word);
        }
    }
    // The object's address is known only after loading, so this cannot be done before LoadProgram.
    if (!thisObject_.empty()) {
        call.presetEbx = true;
        call.ebx = AddressOf(Global(thisObject_));
    }
    out.run = runner->Call(call);
    out.ran = out.run.outcome == EmulatorOutcome::Returned;
    EXPECT_TRUE(out.run.stackBalanced);
    uint32_t record = runner->AddressOf(RegisterRecordArea);
    std::vector<uint32_t> words(EspBeforeWord + 1);
    for (uint32_t k = 0; k < words.size(); ++k) runner->ReadWord(record + 4 * k, words[k]);
    // Negative when the expression leaves words pushed: one PUSH without its POP gives -4.
    out.stackChange = int32_t(words[EspRecordWord] - words[EspBeforeWord]);
    // Drops the two ESP words, leaving one word per preset register in the order Kept expects.
    words.resize(PresetCount);
    out.registersAfter = std::move(words);
    return out;
}

// Builds a new runner from the files and tables each time, so changes that one run made to global
// data are gone in the next.
bool CodegenTest::LoadProgram(std::vector<EmulatorBlock> extraBlocks) {
    EmulatorProgram program;
    program.code = FileBytes(CodeTempFile, CurrentCompile.CodePosition);
    program.blocks = {
        DataBlock(WritableSection, FileBytes(DataTempFile, Storage.WritableDataSize)),
        DataBlock(ZeroFilledSection, std::vector<uint8_t>(Storage.ZeroFilledDataSize)),
        DataBlock(ReadOnlySection, FileBytes(ConstDataTempFile, Storage.ReadOnlyDataSize)),
        DataBlock(StringLiteralArea, StringLiteralAreaBytes()),
        DataBlock(FloatConstantArea, FloatConstantAreaBytes()),
        DataBlock(RegisterRecordArea, std::vector<uint8_t>(4 * (EspBeforeWord + 1))),
        DataBlock(VirtualBaseTableArea, VirtualBaseTableBytes()),
    };
    // Extra blocks are added before the relocations are walked, because AddSymbolTarget skips any
    // target that already has a block.
    for (EmulatorBlock& block : extraBlocks) program.blocks.push_back(std::move(block));
    program.hostFunctions = hostFunctions_;
    for (const RelocationRecord& r : RelocationRecords)
        if (r.location == RelocInCodeArea) {
            // An 8-bit field to a symbol keeps its addend in the record.
            if (r.kind == RelocRelative8 && r.position < program.code.size())
                program.code[r.position] = uint8_t(r.addend);
            program.relocations.push_back({r.position, r.target, FieldKindOf(r.kind)});
            AddSymbolTarget(program, r.target);
        }
    runner = std::make_unique<EmulatorRunner>();
    return runner->Load(program);
}

void CodegenTest::PlaceFunction(SymbolRecord& function, InstrList& code) {
    // The address is fixed before assembling, while CodePosition still points at the function's
    // first byte.
    function.address = int32_t(CurrentCompile.CodePosition);
    EXPECT_TRUE(AssembleInstructionList(code)) << function.name << " does not assemble";
    ClearInstrList(code);
}

// Only recorded here; the binding takes effect at the next LoadProgram. The target is computed
// from the record's address, so the record must stay where it is.
void CodegenTest::BindHostFunction(const SymbolRecord& function,
                                   std::function<void(EmulatorHostCall&)> run, uint16_t popBytes) {
    uint32_t target = uint32_t(reinterpret_cast<uintptr_t>(&function)) + SymbolTargetBias;
    hostFunctions_.push_back({target, std::move(run), popBytes});
}

// Global scope is searched before the block, so a global hides a local of the same name. On
// failure the global space itself is returned, to keep the reference valid.
SymbolRecord& CodegenTest::Global(const std::string& name) const {
    SymbolRecord* found = FindChildByName(GlobalSpace, name);
    if (!found) found = FindChildByName(*block_, name);
    EXPECT_NE(found, nullptr) << name;
    return found ? *found : GlobalSpace;
}

int32_t CodegenTest::VirtualBaseOffset(const std::string& cls, const std::string& base) const {
    SymbolRecord* derived = FindChildByName(GlobalSpace, cls);
    SymbolRecord* virtualBase = FindChildByName(GlobalSpace, base);
    // An unknown base is a null pointer here and is reported by the same lookup. The check also
    // ensures that the later at() finds its entry.
    if (!derived || !derived->virtualBaseMap.count(virtualBase)) {
        ADD_FAILURE() << base << " is no virtual base of " << cls;
        return -1;
    }
    return int32_t(derived->virtualBaseMap.at(virtualBase).offset);
}

// Section base plus offset, so it is meant for variables with static storage and not for frame
// slots. Gives 0 as long as nothing has been loaded.
uint32_t CodegenTest::AddressOf(const SymbolRecord& variable) const {
    return runner ? runner->AddressOf(variable.sectionWord.word) + uint32_t(variable.address) : 0;
}

// Reads the memory as the last run left it, which shows side effects on globals; `offset` is in
// bytes.
uint32_t CodegenTest::VariableWord(const SymbolRecord& variable, uint32_t offset) const {
    uint32_t word = 0;
    if (!runner) return 0;
    EXPECT_TRUE(runner->ReadWord(AddressOf(variable) + offset, word));
    return word;
}

}  // namespace codegentest
