// FunctionBodyRecord: a parsed function body waiting for code generation.
#pragma once
#include <cstdint>
#include <vector>

#include "core/deep_ptr.h"
#include "core/expr_node.h"

enum EpilogueKind : uint32_t {
    EpilogueReturn = 1,
    EpilogueDestructor = 2,          // returns the class size in EAX
    EpilogueGlobalConstructor = 3,
    EpilogueGlobalDestructor = 4,
};

// The four position words: where the body's "{" and "}" stand.
enum BodyPosition : size_t { BodyStartFile = 0, BodyStartLine = 1, BodyEndFile = 2, BodyEndLine = 3 };

struct FunctionBodyRecord {
    std::vector<ExprNode> statements;
    uint32_t frameSize = 0;        // bytes of locals below the frame pointer
    int32_t poppedBytes = -1;      // argument bytes the return removes; -1 = caller pops
    uint32_t epilogueKind = EpilogueReturn;
    uint32_t classSize = 0;        // returned by a destructor
    uint32_t positions[4] = {0, 0, 0, 0};  // indexed by BodyPosition
    uint8_t hasThis = 0;
    uint8_t keepReturnValue = 0;
};

// Stores a new record with an empty statement list in `body` (freeing one it held).
void NewFunctionBodyRecord(DeepPtr<FunctionBodyRecord>& body);
// A full copy of `body`, or null for null.
FunctionBodyRecord* CloneFunctionBodyRecord(const FunctionBodyRecord* body);
// Assigns statements, the eight words and the two flags.
void CopyFunctionBodyRecord(FunctionBodyRecord& dst, const FunctionBodyRecord& src);
// Frees the body a function holds and clears its pointer.
void DeleteFunctionBodyRecord(DeepPtr<FunctionBodyRecord>& body);
