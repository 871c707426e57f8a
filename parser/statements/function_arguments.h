// The argument frame of a function body: the hidden words, the parameter
// records with their offsets above EBP, and what a constructor or destructor
// needs to know about itself.
#pragma once
#include <cstdint>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/type_desc.h"

struct SymbolRecord;

struct ArgumentFrame {
    bool constructor = false;
    bool destructor = false;
    ExprNode thisObject;            // `*this`, built for constructors and destructors only
    TypeDesc returnType;            // the function's type without its function modifier
    uint32_t resultSlotOffset = 8;  // where a hidden result pointer sits (8, or 12 after the flag)
    uint32_t argumentEnd = 8;       // the offset after the last argument word
};

// Fills `frame` for `function` and enters its parameters as records of kind
// 2 at their offsets. Parameters of an undefined or abstract class report 165
// or 71 at the definition and are skipped. 0, or -1 when the host said stop.
ParseOutcome EnterParameters(SymbolRecord& function, ArgumentFrame& frame);

// Places `error` at the function's definition (file and line, no column).
void PlaceAtDefinition(ErrorRecord& error, const SymbolRecord& function);
