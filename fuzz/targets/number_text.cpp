// A number text, as a host hands it to TransCNumberToASMNumber, to its
// assembler notation; a valid one then through the stand-in host's number
// callback for its kind. (With the exported entry points the worker call
// becomes TransCNumberToASMNumber(literal, &text) and DeleteMemory(text).)
#include <string>

#include "fuzz_support.h"
#include "host/number_value.h"
#include "parser/expressions/number_literals.h"

namespace {

std::string Convert(const std::string& literal) {
    char* text = nullptr;
    bool converted = ConvertCNumberToAsmNumber(literal.c_str(), &text);
    std::string result = converted ? std::string("notation ") + text : "refused";
    delete[] text;
    if (!converted) return result;
    std::string notation;
    ErrorRecord error;
    uint32_t kind = ClassifyNumberLiteral(literal.c_str(), notation, error);
    uint8_t value[8] = {};
    int32_t answer = HostNumberValue(notation.c_str(), value, static_cast<int32_t>(kind));
    result += " kind " + std::to_string(kind) + " answer " + std::to_string(answer);
    for (uint8_t b : value) result += " " + std::to_string(b);
    return result;
}

const char CanaryLiteral[] = "0x1Fu";

std::string RunCanary() { return Convert(CanaryLiteral) + "|" + Convert("1.5e3f"); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::MaybeWriteSeed(CanaryLiteral, sizeof CanaryLiteral - 1);
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Convert(std::string(reinterpret_cast<const char*>(data), size).c_str());
    TheCanary.Check();
    return 0;
}
