/*
 * Creates, clones, assigns and frees function bodies; a clone belongs to the caller, while the
 * other bodies stay owned by their DeepPtr.
 */
#include "core/function_body_record.h"

#include "core/param_desc.h"

void NewFunctionBodyRecord(DeepPtr<FunctionBodyRecord>& body) { body.reset(new FunctionBodyRecord()); }

FunctionBodyRecord* CloneFunctionBodyRecord(const FunctionBodyRecord* body) {
    return body ? new FunctionBodyRecord(*body) : nullptr;
}

void CopyFunctionBodyRecord(FunctionBodyRecord& dst, const FunctionBodyRecord& src) {
    if (&dst != &src) dst = src;
}

void DeleteFunctionBodyRecord(DeepPtr<FunctionBodyRecord>& body) { body.reset(); }
