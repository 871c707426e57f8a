// A debugger expression, as a host hands it to GetCPPExpress, evaluated
// against the sample program's memory image after LoadCPPDebugInfo: inside a
// member function's inner block (this, parameters, locals) and in main; then
// ClearDebugInfo.
#include "debugger_support.h"

namespace {

std::vector<uint8_t> Block;

std::string EvaluateEverywhere(const std::string& text) {
    std::string out = "loaded " + std::to_string(fuzz::LoadSampleDebugInfo()) + "\n" +
                      fuzz::Evaluate(dbg::InInnerBlock, text.c_str()) +
                      fuzz::Evaluate(dbg::InMain, text.c_str());
    ClearDebugInfo();
    return out;
}

const char CanaryExpression[] = "this->x + p * local - N::C::count + obj.m + (int)gd";

std::string RunCanary() { return EvaluateEverywhere(CanaryExpression) + EvaluateEverywhere("*pv"); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dbg::SampleTypes types;
    Block = dbg::BuildSampleBlock(types);
    fuzz::SampleMemory(Block);
    fuzz::MaybeWriteSeed(CanaryExpression, sizeof CanaryExpression - 1);
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EvaluateEverywhere(fuzz::InputText(data, size));
    TheCanary.Check();
    return 0;
}
