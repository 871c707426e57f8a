// Remembered template-argument lists. Each argument is read as a type-id and,
// when that fails, again as an expression, and both readings read every list
// nested in it: without memory a list nested n deep is read about 5^n times.
#pragma once
#include <cstddef>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/parse_outcome.h"
#include "core/token.h"

struct SymbolRecord;

// One reading of a list: where it starts in `consumed` and what it fills.
struct ListReading {
    SymbolRecord* scope;
    ErrorRecord& error;
    std::vector<Token>& consumed;
    std::vector<ExprNode>& arguments;
    size_t mark;  // consumed.size() before the "<"
};

// While the outermost of these exists, lists read in its scope that reported
// nothing are remembered by their place (the consumed vector and the index of
// their "<"); the memory is forgotten when the outermost goes. Lists read in
// other scopes (template bodies instantiated on the way) are not remembered.
class TemplateListMemory {
public:
    explicit TemplateListMemory(SymbolRecord* scope);
    ~TemplateListMemory();
    TemplateListMemory(const TemplateListMemory&) = delete;
    TemplateListMemory& operator=(const TemplateListMemory&) = delete;

private:
    bool outermost_;
};

// When the list at this place was remembered for the same scope and the same
// incoming error, and the stream holds the same tokens: they are consumed, the
// error and arguments are set as that reading left them, `outcome` receives its
// outcome and true is returned. Otherwise nothing is consumed and false returned.
bool TakeRememberedList(ListReading& l, ParseOutcome& outcome);
// Remembers a reading that ended with `outcome` (not -1 or -3) and made no
// report since `reportsBefore`; `before` is the error it was given.
void RememberList(const ListReading& l, const ErrorRecord& before, uint32_t reportsBefore,
                  ParseOutcome outcome);
