// Expressions compiled from source text and run: declarations are parsed at
// namespace scope or as locals and parameters of a test function, the
// expression is parsed in that function's block, generated in mode 1, wrapped
// into a callable function that leaves its value in EAX:EDX or ST0, assembled
// through the host's encoder and called on the emulator with its data areas.
//
//   Declare("int g = 40; struct S { int x; int y; } s = {1, 2};");
//   Local("int a", 2);
//   EXPECT_EQ(Run("s.y").Int(), 2);
//   EXPECT_EQ(RunExpression("int h = 7;", "h").Int(), 7);
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codegen/instr_list.h"
#include "codegen/value_location.h"
#include "declarations/unit_fixture.h"
#include "host/emulator_runner.h"

namespace codegentest {

// What one run produced.
struct RunOutcome {
    bool generated = false;       // GenerateExpression succeeded
    bool ran = false;             // the code was placed and returned
    ValueLocation where;          // the result location the generator described
    TypeDesc type;                // the expression's type
    EmulatorResult run;
    uint32_t usedRegisters = 0;
    uint32_t x87Depth = 0;
    std::vector<std::string> code;      // the expression's own list, one line each
    std::vector<std::string> postCode;  // its post-code list

    // After the expression's own code: ECX, EDX, ESI, EDI and EBX (in that
    // order), each preset before the code to its PresetRegisterValues entry
    // (EBX only outside member functions), and the bytes by which the code
    // moved ESP.
    std::vector<uint32_t> registersAfter;
    int32_t stackChange = 0;
    // The register (ECX, EDX, ESI, EDI or EBX) still holds its preset value.
    bool Kept(uint8_t reg) const;

    uint64_t Bits() const { return run.eax | uint64_t(run.edx) << 32; }
    // EAX read in the width and signedness of the type (bool, char, short, int...).
    int32_t Int() const;
    // ST0 when the value was on the x87 stack, else the bits as the type's float or double.
    double Double() const;
};

class CodegenTest : public units::UnitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses namespace-level declarations (globals with initialisers, classes,
    // statics, functions); fails the test on any diagnostic.
    void Declare(const std::string& unit);
    // Makes the test function a member function of the class (call before
    // declaring locals): `this` is EBX, preset to the address of the global
    // object named `object`.
    void EnterMemberFunction(const std::string& className, const std::string& object);
    // A local of the test function ("int a", "static int s = 5", "S s"): placed
    // below the locals so far unless static, and set to the bytes of `value`
    // (cut to the object's size) before the expression runs.
    template <class T>
    SymbolRecord& Local(const std::string& declaration, T value) {
        return Declared(declaration, false, Bytes(&value, sizeof value));
    }
    // A local that starts as zero bytes.
    SymbolRecord& Local(const std::string& declaration) { return Declared(declaration, false, {}); }
    // A parameter, placed above the parameters so far and passed by the call.
    template <class T>
    SymbolRecord& Parameter(const std::string& declaration, T value) {
        return Declared(declaration, true, Bytes(&value, sizeof value));
    }

    // Gives a local or parameter new initial bytes for the runs that follow.
    template <class T>
    void SetValue(const SymbolRecord& variable, T value) {
        Reset(variable, Bytes(&value, sizeof value));
    }

    // Parses `expression` in the test function's block and runs it.
    RunOutcome Run(const std::string& expression);
    // Declares `unit`, then runs `expression`.
    RunOutcome RunExpression(const std::string& unit, const std::string& expression) {
        Declare(unit);
        return Run(expression);
    }
    // Parses `expression` without generating it: for tests that edit the tree.
    ExprNode Parse(const std::string& expression);
    // Generates and runs a tree. `busy` is added to the busy set (EBX in member
    // functions); `contexts` are the placeholders' locations.
    RunOutcome RunTree(const ExprNode& tree, uint32_t busy = 0,
                       const ValueLocation* context1 = nullptr,
                       const ValueLocation* context2 = nullptr);
    // Generates a tree in a jump mode (2: jump when true, 3: when false) and
    // runs it: EAX is 1 when the jump was taken, else 0.
    RunOutcome RunJump(const ExprNode& tree, EvalMode mode, uint32_t busy = 0,
                       const ValueLocation* context1 = nullptr,
                       const ValueLocation* context2 = nullptr);

    // Assembles `code` at the current code position as the body of
    // `function`, which is placed there.
    void PlaceFunction(SymbolRecord& function, InstrList& code);
    // Makes `function`, left unplaced, an external function that the host
    // carries out with `run` on every later run; it removes `popBytes` bytes
    // of arguments when it returns.
    void BindHostFunction(const SymbolRecord& function, std::function<void(EmulatorHostCall&)> run,
                          uint16_t popBytes = 0);

    // A word of a namespace-level or static variable after the last run.
    uint32_t VariableWord(const SymbolRecord& variable, uint32_t offset = 0) const;
    // The address of a namespace-level or static variable in the last run.
    uint32_t AddressOf(const SymbolRecord& variable) const;
    // A namespace-level variable, or a local of the test function, by name.
    SymbolRecord& Global(const std::string& name) const;
    // The scope expressions are parsed in.
    SymbolRecord* BlockScope() const { return block_; }
    // The frame bytes the locals take (temporaries start below them).
    uint32_t LocalsSize() const { return localsSize_; }

    // Places the code assembled so far with the data areas (and `extraBlocks`)
    // into a fresh runner; false when the program cannot be placed.
    bool LoadProgram(std::vector<EmulatorBlock> extraBlocks = {});

    std::unique_ptr<EmulatorRunner> runner;

private:
    static std::vector<uint8_t> Bytes(const void* p, size_t n) {
        std::vector<uint8_t> b(n);
        std::memcpy(b.data(), p, n);
        return b;
    }
    SymbolRecord& Declared(const std::string& declaration, bool parameter,
                           std::vector<uint8_t> value);
    void MakeFunction(SymbolRecord& owner);
    void Reset(const SymbolRecord& variable, std::vector<uint8_t> value);
    RunOutcome Execute(const ExprNode& tree, EvalMode mode, uint32_t busy,
                       const ValueLocation* context1, const ValueLocation* context2);

    struct Initial {
        const SymbolRecord* variable;
        std::vector<uint8_t> bytes;
    };
    SymbolRecord* function_ = nullptr;
    SymbolRecord* block_ = nullptr;
    std::string thisObject_;
    uint32_t localsSize_ = 0;
    uint32_t parametersSize_ = 0;
    std::vector<Initial> locals_, parameters_;
    std::vector<EmulatorHostFunction> hostFunctions_;
};

}  // namespace codegentest
