// The expression parser: tokens at the current position into one typed tree.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"
#include "parser/expressions/expression_services.h"

struct SymbolRecord;

