// Whole functions from statement trees: the trees are built by hand around
// expressions parsed from source text, generated with GenerateFunctionBody,
// assembled, and called on the emulator from a caller that loads every
// register, records them and the stack pointer after the call, and removes
// the arguments.
//
//   Declare("int p; char flag;");
//   auto run = RunBody({If(Parse("flag"), Return(Parse("1"))), Return(Parse("2"))}, Int());
//   EXPECT_EQ(run.eax, 2u);
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "core/statement_records.h"
#include "expression_harness.h"

namespace stmttest {

// What the caller loads before the call; the callee must give them back.
constexpr uint32_t CallerEBX = 0xB0B0B0B0, CallerECX = 0xC0C0C0C0, CallerEDX = 0xD0D0D0D0,
                   CallerESI = 0x51515151, CallerEDI = 0xD1D1D1D1;

struct FunctionRun {
    bool ran = false;
    EmulatorResult run;
    // after the call
    uint32_t ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
    int32_t espChange = 0;  // ESP after the call (arguments still pushed) minus before the pushes
    std::vector<std::string> code;  // the function's list, labels left out
};

// An argument word, or the address of a namespace-level variable.
struct Argument {
    Argument(uint32_t value) : value(value) {}
    Argument(uint32_t value, uint32_t target) : value(value), target(target) {}
    uint32_t value;
    uint32_t target = 0;  // relocation target added to the value
};

// One function body as GenerateFunctionBody takes it.
struct BodyShape {
    TypeDesc returnType = MakeFundamentalType(KindInt);
    uint8_t keepValueOnStack = 0;
    int32_t argumentBytes = -1;  // -1: the caller removes the arguments
    uint32_t frameSize = 0;
};

class StatementTest : public codegentest::CodegenTest {
protected:
    void SetUp() override;

    // Statement nodes.
    static ExprNode Statement(uint32_t kind, std::vector<ExprNode> children = {});
    static ExprNode Empty() { return ExprNode(); }
    static ExprNode Block(std::vector<ExprNode> children) { return Statement(StmtBlock, std::move(children)); }
    static ExprNode If(ExprNode condition, ExprNode then);
    static ExprNode If(ExprNode condition, ExprNode then, ExprNode otherwise);
    static ExprNode Jump(uint32_t label, std::vector<ExprNode> cleanUp = {});
    static ExprNode Return(ExprNode value, uint32_t exitLabel, std::vector<ExprNode> cleanUp = {});
    // A kind-18 store of the bytes (a NUL follows them) into the char array.
    static ExprNode Store(ExprNode array, const std::string& bytes);
    static ExprNode Marker(std::vector<ExprNode> destruction) {
        return Statement(StmtDestructionMarker, std::move(destruction));
    }
    // A kind-10 node whose label record holds the number.
    ExprNode Label(uint32_t number);
    uint32_t FreshLabel();

    // Generates the body, assembles it with its caller and runs it with the
    // arguments (words, pushed right to left). `guards` are the first bytes
    // of the guard-bit area.
    FunctionRun RunBody(const std::vector<ExprNode>& body, const BodyShape& shape = BodyShape(),
                        std::vector<Argument> arguments = {}, std::vector<uint8_t> guards = {});
    // The address of a namespace-level variable as an argument.
    Argument AddressArgument(const std::string& variable);
    // The bytes of a namespace-level variable after the last run.
    std::string Bytes(const std::string& variable, uint32_t count);
    // The guard-bit area after the last run.
    uint8_t GuardByte(uint32_t index);

    // Expects the caller's registers back, EBP restored and only the
    // arguments left on the stack.
    static void ExpectCallerStateKept(const FunctionRun& r, uint32_t argumentBytes = 0);

private:
    std::deque<SymbolRecord> labels_;
};

}  // namespace stmttest
