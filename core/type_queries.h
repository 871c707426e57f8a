// Small questions asked of types and records: classification, the class a type
// names, sizes, and completing a class whose body is still pending.
// Only EnsureClassInstantiated changes anything.
#pragma once
#include <cstdint>
#include <vector>

#include "core/expr_node.h"
#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"

// What ClassifyPointerType answers.
enum PointerClass : uint32_t {
    NotAPointer = 0,
    PointerToVoid = 1,
    PointerToObject = 2,
    PointerToFunction = 3,
    PointerToIncompleteClass = 4,
    PointerToMember = 5,
};

// The this-qualifier GetEnclosingClass reports.
enum ThisQualifier : uint32_t { ThisPlain = 0, ThisAbsent = 1, ThisConst = 2 };

// The FundamentalKind of a fundamental type with at most one cv; else NoBasicType.
constexpr uint32_t NoBasicType = 0;
uint32_t GetBasicTypeCode(const TypeDesc& t);
bool IsFunctionType(const TypeDesc& t);
// A function (SymVariable with a function type) or a function template.
bool IsCallableSymbol(const SymbolRecord& r);
// 1 a function, 2 a pointer (possibly behind a cv) to a function, else 0.
uint32_t GetFunctionTypeLevel(const TypeDesc& t);
// The class of a class type with at most one cv modifier.
SymbolRecord* GetClassOfType(const TypeDesc& t);
// The enum of an enum type with at most one cv modifier.
SymbolRecord* GetEnumOfType(const TypeDesc& t);
// The class of a class object or array of class objects (arrays, then at most one cv).
SymbolRecord* GetNamedRecordOfType(const TypeDesc& t);
// The class pointed to by [cv] pointer-or-array [cv].
SymbolRecord* StripToPointee(const TypeDesc& t);
// The class behind [reference] or [reference, cv].
SymbolRecord* GetRecordBehindOneLevel(const TypeDesc& t);
// The class of a leading class-member modifier.
SymbolRecord* GetMemberPointerClass(const TypeDesc& t);
bool IsReferenceType(const TypeDesc& t);
// 2 when the first modifier is an array, else 0.
uint32_t IsArrayType(const TypeDesc& t);
// The index of the lowest set bit of a mask, 0 for no bit.
uint32_t LowestSetBit(uint32_t mask);
// A bit field's width after at most one cv, negated when its base is not int; 0 otherwise.
int32_t GetBitFieldWidth(const TypeDesc& t);
// The length of a char array ([array, cv?] of char or unsigned char), -1 unbounded; else -2.
int32_t GetCharArrayLength(const TypeDesc& t);
// After at most one reference: 1 const, 2 volatile, else 0.
uint32_t GetObjectCvQualifier(const TypeDesc& t);
// The cv of what a pointer or array points at: 1 const, 2 volatile, else 0.
uint32_t GetPointeeCvQualifier(const TypeDesc& t);
uint32_t ClassifyPointerType(const TypeDesc& t);
// A constant int 0: the null-pointer constant.
bool IsIntZeroConstant(const ExprNode& n);
// A non-static data member or an object (SymVariable, not static, not a function).
bool IsObjectSymbol(const SymbolRecord& r);
// An object (through one reference, or arrays) of a class declared but never
// defined that cannot be completed; the class goes to *cls when given.
bool IsClassObjectType(const TypeDesc& t, SymbolRecord** cls);
// A class object that may be initialised from a braced list member by member.
bool IsAggregateClass(const TypeDesc& t);
// Some member, or member of a member object, is mutable.
bool ContainsMutableMember(const SymbolRecord& cls);
// The class whose member function encloses the scope, with the this-qualifier.
SymbolRecord* GetEnclosingClass(SymbolRecord* scope, uint32_t* thisQualifier);
// Same length and pairwise types not reported different; "." matches only ".".
bool CompareParameterLists(const std::vector<ParamDesc>& a, const std::vector<ParamDesc>& b);
// Bytes of an object of the type; references count 4 unless measured as the referred type.
uint32_t SizeOfType(const TypeDesc& t, bool referenceAsReferred);
// Completes a class whose body was set aside or whose template members are pending;
// true when it is still not defined afterwards.
bool EnsureClassInstantiated(SymbolRecord* cls);
