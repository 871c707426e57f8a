// The expression shapes that the object-lifetime builders share: sub-object
// expressions over an object, call nodes of constructors, destructors and
// assignment operators, the flag constant, and the default-constructor choice.
#pragma once
#include <cstdint>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/symbol_record.h"

// Objects of the class take the hidden VirtualBaseFlag argument in their
// constructors and destructors: the class has virtual bases, its own or inherited.
bool TakesVirtualBaseFlag(const SymbolRecord* cls);
// The constant true or false of type bool.
ExprNode MakeFlagConstant(uint8_t flag);
// The call of `function` on `object`: the flag constant (for a class that
// takes one), then the arguments; bound statically.
ExprNode MakeLifetimeCall(SymbolRecord* function, const ExprNode& object, uint8_t flag,
                          std::vector<ExprNode>& arguments);
// The base sub-object `base` of `object`: a C-style cast to the base class
// that keeps the cv modifiers of the object's type.
ExprNode MakeBaseSubObject(const ExprNode& object, SymbolRecord* base);
// The data member `member` of `object`, of the member's declared type.
ExprNode MakeMemberSelection(const ExprNode& object, SymbolRecord* member);
// The virtual base `base` of `object` (converted along its base path, keeping
// the cv modifiers of the object's type). A conversion that fails (the base is
// also reached as a non-virtual base) stores 168 with the base's name and
// returns false.
bool MakeVirtualBaseSubObject(const ExprNode& object, SymbolRecord* base, SymbolRecord* scope,
                              ErrorRecord* error, ExprNode& result);
// Appends the expression statement `target = source`; false (with the
// operator's code in `error` when given) when the assignment is refused.
bool AppendAssignment(ExprNode& target, ExprNode& source, ErrorRecord* error,
                      std::vector<ExprNode>& statements, SymbolRecord* scope);
// `*this` of a member function of `cls`.
ExprNode MakeThisObject(SymbolRecord* cls);
// Stores the code and the related symbol of a builder's refusal; the caller
// places it.
bool RefuseWith(ErrorRecord* error, uint32_t code, SymbolRecord* related);

// What DefaultConstructorOf found.
enum DefaultConstructorStatus : uint32_t {
    NoConstructorDeclared = 0,
    NoDefaultConstructor = 1,
    SeveralDefaultConstructors = 2,
    DefaultConstructorFound = 3,
};
// The class's constructor callable without arguments, with its default
// arguments in `arguments`.
uint32_t DefaultConstructorOf(SymbolRecord* cls, std::vector<ExprNode>& arguments,
                              SymbolRecord** constructor);
// The non-static data members of the class, in declaration order.
std::vector<SymbolRecord*> DataMembersOf(SymbolRecord* cls);
