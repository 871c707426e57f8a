// Constant initial values of namespace-level variables written into the data
// temporary files at the place of the object they initialise.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/error_record.h"
#include "core/expr_node.h"

// The byte offset in its data section of the object an lvalue names: a named
// variable, an element *(A + constant) or a member A.m of such an object.
// False when the node names no object at a place known while compiling.
bool ConstantObjectOffset(const ExprNode& object, int64_t& offset);

// An initialisation statement whose effect can be written into a data file:
// a zero fill, a string copy, or "=" of a constant to a known place.
bool IsConstantInitialisation(const ExprNode& statement);

// Writes the effect of one such statement into `file`: the constant's bytes by
// its type (a bit field merged into the 4-byte word that holds it), a string's
// bytes and its NUL; a zero fill writes nothing (the gaps read as zeros).
// False with 191 (seek or write failed) or 192 (a read failed) in `error`,
// without location.
bool WriteConstantInitialisation(const ExprNode& statement, std::FILE* file, ErrorRecord& error);
