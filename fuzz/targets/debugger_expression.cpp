// A debugger expression, as a host hands it to GetCPPExpress, evaluated after
// LoadCPPDebugInfo against two memory images: the sample program's (inside a
// member function's inner block, with this, parameters and locals, and in
// main) and a compiled program stopped on the emulator inside a function;
// ClearDebugInfo after each.
#include "debugger_support.h"
#include "stopped_program.h"

namespace {

std::vector<uint8_t> Block;
fuzz::StoppedProgram Program;

// The compiled program; it stops on the line marked "stop".
const char ProgramSource[] =
    "struct Point { int x, y; };\n"
    "struct Shape { virtual int area() { return 0; } int id; };\n"
    "struct Rect : Shape { Point corner; int w, h; unsigned flags : 3; int area() { return w * h; } };\n"
    "namespace geo { int count = 3; enum Colour { Red, Green = 5 }; }\n"
    "double ratio = 2.5;\nchar text[] = \"hello\";\nint values[4] = {1, 2, 3, 4};\n"
    "int Sum(Rect* r, int n) {\n  int total = n;\n  Rect* p = r;\n"
    "  total += p->w;\n"  // stop
    "  return total;\n}\n"
    "int main() { Rect r; r.w = 2; r.h = 3; r.corner.x = 7; r.flags = 5; r.id = 1;\n"
    "  geo::Colour c = geo::Green; return Sum(&r, 4) + c; }\n";
constexpr uint32_t StopLine = 11;

std::string EvaluateEverywhere(const std::string& text) {
    std::string out = "loaded " + std::to_string(fuzz::LoadSampleDebugInfo()) + "\n" +
                      fuzz::Evaluate(fuzz::InSample(dbg::InInnerBlock), text.c_str()) +
                      fuzz::Evaluate(fuzz::InSample(dbg::InMain), text.c_str());
    ClearDebugInfo();
    out += "loaded " + std::to_string(Program.LoadDebugInfo()) + "\n" +
           fuzz::Evaluate({Program.StopAddress(), Program.FrameBase(), fuzz::StoppedProgram::Read},
                          text.c_str());
    ClearDebugInfo();
    return out;
}

const char CanaryExpression[] = "this->x + p * local - N::C::count + obj.m + (int)gd";

std::string RunCanary() {
    return EvaluateEverywhere(CanaryExpression) + EvaluateEverywhere("*pv") +
           EvaluateEverywhere("p->w * n + total - geo::count + values[2] + r->corner.x") +
           EvaluateEverywhere("r->flags + (int)ratio + text[1]");
}

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dbg::SampleTypes types;
    Block = dbg::BuildSampleBlock(types);
    fuzz::SampleMemory(Block);
    Program.Start(ProgramSource, StopLine);
    fuzz::MaybeWriteCanary(CanaryExpression, sizeof CanaryExpression - 1);
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EvaluateEverywhere(fuzz::InputText(data, size));
    TheCanary.Check();
    return 0;
}
