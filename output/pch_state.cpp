/*
 * Hands out the addresses of live globals instead of copies, so one list serves both for saving
 * the values and for restoring them.
 */
#include "output/pch_state.h"

#include "core/compile_state.h"
#include "core/symbol_record.h"
#include "parser/declarations/storage.h"

std::array<uint32_t*, PchCounterCount> PchCounters() {
    return {&AnonymousNameCounter,
            &CurrentCompile.LabelCounter,
            &CurrentCompile.StaticGuardCount,
            &Storage.ZeroFilledDataSize,
            &Storage.ZeroFilledDataFreeBits,
            &Storage.WritableDataSize,
            &Storage.WritableDataFreeBits,
            &Storage.ReadOnlyDataSize,
            &Storage.ReadOnlyDataFreeBits,
            &CurrentCompile.CodePosition};
}

std::array<SymbolRecord**, PchFixedReferenceCount> PchFixedReferences() {
    // The first two places are null, so a caller must test an entry before following it.
    return {nullptr, nullptr, &CurrentCompile.DefaultNewFunction,
            &CurrentCompile.DefaultDeleteFunction, &CurrentCompile.MainFunctionSymbol};
}
