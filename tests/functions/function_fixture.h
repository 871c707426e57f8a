// Whole units compiled from source text as the translation unit does it, with
// the code of every reached function assembled into the code file; chosen
// entries are then called on the emulator.
//
//   CompileUnit("int add(int a, int b) { return a + b; }");
//   EXPECT_EQ(Call("add", {2, 3}).eax, 5u);
#pragma once
#include <string>
#include <vector>

#include "codegen/expression_harness.h"

namespace functest {

struct CallResult {
    bool ran = false;
    uint32_t eax = 0;
    uint32_t leftOnStack = 0;  // argument bytes the return did not remove
};

class FunctionTest : public codegentest::CodegenTest {
protected:
    // Compiles the unit; fails the test on any diagnostic.
    void CompileUnit(const std::string& unit) { Declare(unit); }
    // A function by its name, qualified by its classes ("K::f", "K::~K"); the
    // first record of that name.
    SymbolRecord& Function(const std::string& qualifiedName);
    // Calls a function that has code with argument words (pushed right to
    // left) and `this` in EBX when `object` names a namespace-level object.
    CallResult Call(const std::string& function, std::vector<uint32_t> arguments = {},
                    const std::string& object = "");
    // The functions that have code, qualified names in the order of their code.
    std::vector<std::string> CodeOrder() const;

private:
    // Turns the references to functions that have code into references into
    // the code area, as the relocation pass does.
    void ResolveFunctionReferences();
};

}  // namespace functest
