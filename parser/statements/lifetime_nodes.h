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
// The virtual base `base` of `object`, converted along its base path and
// keeping the cv modifiers of the object's type. False when the conversion
// fails: the base is also reached as a non-virtual base.
bool MakeVirtualBaseSubObject(const ExprNode& object, SymbolRecord* base, SymbolRecord* scope,
                              ExprNode& result);
// Stores 168 with the base's name: a virtual base that cannot be reached.
bool RefuseUnreachableBase(ErrorRecord* error, SymbolRecord* base);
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
// Runs `build(part, sourcePart)` over the virtual base `base` of `object` and
// of `source` (when given). When a conversion fails the build runs over plain
// casts instead, and when it appended anything that is taken back and 168
// stored: a part that cannot be reached gets no code, one that needs none is
// no error.
template <class Build>
bool BuildOnVirtualBase(const ExprNode& object, const ExprNode* source, SymbolRecord* base,
                        SymbolRecord* scope, ErrorRecord* error, std::vector<ExprNode>& statements,
                        Build build) {
    ExprNode part, sourcePart;
    bool reached = MakeVirtualBaseSubObject(object, base, scope, part);
    if (source && !MakeVirtualBaseSubObject(*source, base, scope, sourcePart)) reached = false;
    if (!reached) {
        part = MakeBaseSubObject(object, base);
        if (source) sourcePart = MakeBaseSubObject(*source, base);
    }
    size_t before = statements.size();
    if (!build(part, sourcePart)) return false;
    if (reached || statements.size() == before) return true;
    statements.resize(before);
    return RefuseUnreachableBase(error, base);
}
// The non-static data members of the class, in declaration order.
std::vector<SymbolRecord*> DataMembersOf(SymbolRecord* cls);
