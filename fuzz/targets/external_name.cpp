// An external name, as a host hands it to TransExterSymbolNameToReadable, to
// its readable C++ text.
#include "fuzz_support.h"

namespace {

std::string Readable(const std::string& name) {
    const char* text = TransExterSymbolNameToReadable(name.c_str());
    return text ? text : "(null)";
}

const char CanaryName[] = "`C++符號_N|C|<<=!`類型_(C`類型_&ci)b";

std::string RunCanary() { return Readable(CanaryName); }

fuzz::Canary TheCanary(RunCanary);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::MaybeWriteCanary(CanaryName, sizeof CanaryName - 1);
    TheCanary.Take();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Readable(fuzz::InputText(data, size));
    TheCanary.Check();
    return 0;
}
