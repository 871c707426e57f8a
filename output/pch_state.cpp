#include "output/pch_state.h"

#include "core/compile_state.h"
#include "core/symbol_record.h"
#include "parser/declarations/storage.h"

std::array<uint32_t*, PchCounterCount> PchCounters() {
    return {&AnonymousNameCounter,   &LabelCounter,     &StaticGuardCount,     &ZeroFilledDataSize,
            &ZeroFilledDataFreeBits, &WritableDataSize, &WritableDataFreeBits, &ReadOnlyDataSize,
            &ReadOnlyDataFreeBits,   &CodePosition};
}

std::array<SymbolRecord**, PchFixedReferenceCount> PchFixedReferences() {
    return {nullptr, nullptr, &DefaultNewFunction, &DefaultDeleteFunction, &MainFunctionSymbol};
}
