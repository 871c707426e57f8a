// One part (virtual base, base or member) of an object made, copied or
// assigned by its own class's function, or part by part when it has none:
// the steps that the object-lifetime builders and their element loops share.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/symbol_record.h"

// What the part is to the object it belongs to. A virtual base's function is
// refused only when private; the others' access is judged from the scope.
enum class PartKind { VirtualBase, Base, Member };

// Default construction of a part of class `cls` (null: not a class).
bool DefaultConstructPart(ExprNode& part, SymbolRecord* cls, PartKind kind,
                          std::vector<ExprNode>& statements, ErrorRecord& error,
                          SymbolRecord* scope);
// Construction of a part of class `cls` from the source part.
bool CopyConstructPart(ExprNode& part, ExprNode& source, SymbolRecord* cls, PartKind kind,
                       std::vector<ExprNode>& statements, ErrorRecord* error, SymbolRecord* scope);
// Assignment of a part of class `cls` from the source part; false on any refusal.
bool AssignPart(ExprNode& part, ExprNode& source, SymbolRecord* cls, PartKind kind,
                std::vector<ExprNode>& statements, SymbolRecord* scope);
// The function may be called on the part from the scope.
bool PartFunctionAccessible(SymbolRecord* cls, SymbolRecord* function, PartKind kind,
                            SymbolRecord* scope);
// The VirtualBaseFlag a part's constructor or destructor receives.
inline uint8_t PartFlag(PartKind kind) { return kind == PartKind::Member ? 1 : 0; }
