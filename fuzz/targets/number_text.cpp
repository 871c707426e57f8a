// A number text, as a host hands it to TransCNumberToASMNumber, to its
// assembler notation; a converted one then through the stand-in host's number
// callback for each kind, as the host reads the notation back.
#include "fuzz_support.h"
#include "host/number_value.h"

namespace {

std::string Convert(const std::string& literal) {
    char* text = nullptr;
    bool converted = TransCNumberToASMNumber(literal.c_str(), &text) != 0;
    std::string notation = fuzz::TakeLibraryText(text);
    if (!converted) return "refused " + notation;
    std::string result = "notation " + notation;
    for (int32_t kind = 1; kind <= 6; ++kind) {
        uint8_t value[8] = {};
        int32_t answer = HostNumberValue(notation.c_str(), value, kind);
        result += " | " + std::to_string(kind) + ": " + std::to_string(answer);
        for (uint8_t b : value) result += " " + std::to_string(b);
    }
    return result;
}

const char CanaryLiteral[] = "0x1Fu";

std::string RunCanary() { return Convert(CanaryLiteral) + "\n" + Convert("1.5e3f"); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::MaybeWriteCanary(CanaryLiteral, sizeof CanaryLiteral - 1);
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Convert(fuzz::InputText(data, size));
    TheCanary.Check();
    return 0;
}
