// Argument ranking, overload resolution and default arguments: how well one
// argument converts to one parameter, which of a set of same-named functions a
// call means, and the compilation of saved default-argument tokens.
#pragma once
#include <cstdint>
#include <vector>

#include "core/expr_node.h"
#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "core/type_desc.h"

// How well an argument converts to a parameter.
enum ConversionRank : uint32_t {
    RankIdentical = 1,
    RankStandard = 2,
    RankOther = 3,
    RankImpossible = 4,
    RankQualification = 5,  // equal apart from const or volatile
};

// What ResolveOverload answers.
enum OverloadResult : int32_t {
    OverloadChosen = 0,
    OverloadNoneViable = -1,
    OverloadAmbiguous = -2,
};

// The implicit object of a member call: none, const, or (any other value) plain.
constexpr int32_t NoObject = -1;
constexpr int32_t ConstObject = 1;
constexpr int32_t PlainObject = 0;

// No argument was taken by an ellipsis parameter.
constexpr uint32_t NoEllipsisArgument = 0xFFFFFFFFu;

// Converts `argument` in place for a parameter of type `parameter` and ranks the
// conversion; rank 4 may leave the argument partly rewritten. With
// `noUserConversion` set, converting constructors are not tried. `temporaryWord`
// goes into the value field of a class temporary made for a value parameter.
uint32_t RankArgumentConversion(const TypeDesc& parameter, ExprNode& argument,
                                uint8_t noUserConversion, SymbolRecord* scope,
                                uint32_t temporaryWord);

// Matches arguments[first...] against the parameters, counting ranks 1, 2 and 5;
// converts arguments, appends defaults. True when the candidate is viable.
// `ellipsisArgument`, when given, receives the index (from `first`) of the first
// argument taken by "...", or NoEllipsisArgument.
bool MatchArguments(std::vector<ParamDesc>& parameters, std::vector<ExprNode>& arguments,
                    uint32_t first, uint8_t noUserConversion, uint32_t& identical,
                    uint32_t& standard, uint32_t& qualification, SymbolRecord* scope,
                    uint32_t* ellipsisArgument = nullptr);

// ResolveOverload's `first`: every argument, or those of a call node's children
// (after the function and the object).
constexpr uint32_t AllArguments = 0;
constexpr uint32_t CallNodeArguments = 2;
// ResolveOverload's `allowExplicit`: explicit constructors take part or not.
constexpr uint8_t ExplicitAllowed = 1;
constexpr uint8_t ExplicitRefused = 0;
// ResolveOverload's `byTemplateName`: the candidates share the template base
// name, or the record's own name.
constexpr uint8_t ByTemplateName = 1;
constexpr uint8_t ByOwnName = 0;

// Chooses among `candidate` and the later records of its name (of its template
// base name with `byTemplateName`) the function the arguments from `first` on
// call. On 0 `chosen` is set and those arguments are replaced by their converted
// forms, with defaults appended; otherwise nothing changes.
int32_t ResolveOverload(SymbolRecord* candidate, int32_t objectState,
                        std::vector<ExprNode>& arguments, uint32_t first, SymbolRecord** chosen,
                        uint8_t allowExplicit, SymbolRecord* scope, uint8_t byTemplateName);

// The parameter list of a function record's type (its first modifier), or null.
std::vector<ParamDesc>* ParametersOf(SymbolRecord& function);

// The class's first constructor record (kind any), or null when it declares none.
SymbolRecord* FirstConstructorOf(SymbolRecord* cls);

// Compiles the parameter's saved default-argument tokens into its default node;
// true when the node now holds a usable default.
bool CompileDefaultArgument(ParamDesc& parameter);

// The constructor callable without arguments, with its defaults copied into
// `arguments`; `found` tells whether the class declares a constructor at all.
SymbolRecord* ResolveNameForCall(SymbolRecord* cls, std::vector<ExprNode>& arguments,
                                 uint8_t& found);

// The class's "=" member for the one argument in `argument` (replaced by its
// converted form on 0); -1 when the class has no "=" of its own.
int32_t LookupOperatorAndResolve(SymbolRecord* cls, ExprNode& argument, SymbolRecord** function,
                                 SymbolRecord* scope);
