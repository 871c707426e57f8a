// Operator-function names and the rules their declarations obey. The reader
// and the check themselves are declared in declaration_services.h.
#pragma once
#include "core/type_desc.h"

// A class object (no modifier or one const or volatile) or one reference to
// it: an operand an operator function can be declared for. An enum does not count.
bool IsClassOrClassReference(const TypeDesc& type);
