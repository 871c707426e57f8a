// Type and signature comparison: whether two declarations' types match.
#pragma once
#include <cstdint>

#include "core/symbol_record.h"
#include "core/type_desc.h"
#include "parser/declarations/declaration_services.h"  // CompareTypes

// What CompareFunctionSignatures answers.
enum SignatureDifference : uint32_t {
    SignaturesIdentical = 0,
    SignatureParametersDiffer = 1,  // or only one is a const member function
    SignatureConventionsDiffer = 2,
    SignatureReturnTypesDiffer = 3,
};

// Both types begin with a function entry.
uint32_t CompareFunctionSignatures(const TypeDesc& a, const TypeDesc& b);

// Same number of parameters, kinds in order, and non-type parameters of equal types.
bool SameTemplateParameterLists(const SymbolRecord& a, const SymbolRecord& b);
