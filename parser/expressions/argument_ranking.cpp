// Ranking one argument against one parameter: the conversion is applied to the
// argument node, and its quality decides the rank overload resolution counts.
#include "core/class_relations.h"
#include "core/name_lookup.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/statements/statement_services.h"

namespace {

bool IsCvModifier(const TypeModifier& m) { return m.kind == ModConst || m.kind == ModVolatile; }

// The type without a leading const or volatile entry.
TypeDesc WithoutLeadingCv(const TypeDesc& t) {
    // The outermost modifier sits at the front of the list, so this drops the const of the value
    // itself; the const of a pointed-to type, which follows the pointer entry, stays.
    TypeDesc out = t;
    if (!out.modifiers.empty() && IsCvModifier(out.modifiers[0]))
        out.modifiers.erase(out.modifiers.begin());
    return out;
}

TypeDesc WithoutReference(const TypeDesc& t) {
    TypeDesc out = t;
    if (!out.modifiers.empty() && out.modifiers[0].kind == ModReference)
        out.modifiers.erase(out.modifiers.begin());
    return out;
}

bool Equal(const TypeDesc& a, const TypeDesc& b) { return CompareTypes(a, b) == 0; }

bool IsFloatingKind(uint32_t k) { return k == KindFloat || k == KindDouble; }
// Relies on the numbering of the kinds: what lies from KindChar to KindUnsignedLong counts as
// integral.
bool IsIntegralKind(uint32_t k) { return k >= KindChar && k <= KindUnsignedLong; }

// The fundamental kind of a type without modifiers, or 0.
uint32_t PlainKind(const TypeDesc& t) {
    return t.category == CategoryFundamental && t.modifiers.empty() ? t.base.word : 0;
}

// The rank of a conversion ConvertOperand accepted, from the argument's type as
// it came (`a`) and the parameter type (`p`).
uint32_t RankAccepted(const TypeDesc& p, const TypeDesc& a, bool reference) {
    // For a reference, the type behind it is what gets compared; a leading const or volatile is
    // dropped from both sides, as it makes no difference to a value that is copied.
    TypeDesc pv = WithoutLeadingCv(reference ? WithoutReference(p) : p);
    TypeDesc av = WithoutLeadingCv(a);
    if (reference) {
        // The full types are compared before the stripped ones, so int& beats const int& for a
        // plain int argument: the first gives RankIdentical, the second only matches once const is
        // dropped and gives RankQualification.
        if (Equal(WithoutReference(p), a)) return RankIdentical;
        if (Equal(pv, av)) return RankQualification;
        // A class object bound to a reference of another class ranks as standard only when
        // BaseRelationOf reports a unique base; another accepted pairing is RankOther.
        SymbolRecord* argumentClass = GetClassOfType(av);
        if (argumentClass && av.modifiers.empty()) {
            SymbolRecord* parameterClass = GetClassOfType(pv);
            if (parameterClass && BaseRelationOf(parameterClass, argumentClass) == UniqueBase)
                return RankStandard;
            return RankOther;
        }
        return RankStandard;
    }
    if (Equal(pv, av)) return RankIdentical;
    if (ClassifyPointerType(p) != 0) {
        // A pointer parameter can also accept something that is not a pointer, such as a constant
        // zero; that must rank below a real pointer conversion.
        if (ClassifyPointerType(a) == 0) return RankOther;
        // The leading const is already gone, so entry 0 is the pointer and entry 1 the const or
        // volatile of what it points to. Passing char* to const char* therefore compares equal
        // here and is RankQualification, while char* to void* still differs and is RankStandard.
        for (TypeDesc* t : {&pv, &av})
            if (t->modifiers.size() >= 2 && IsCvModifier(t->modifiers[1]))
                t->modifiers.erase(t->modifiers.begin() + 1);
        return Equal(pv, av) ? RankQualification : RankStandard;
    }
    // Conversions within one family are standard, such as int to long or float to double; crossing
    // between them, such as int to double, falls through to RankOther.
    uint32_t pk = PlainKind(pv), ak = PlainKind(av);
    if (IsFloatingKind(pk) && IsFloatingKind(ak)) return RankStandard;
    if (IsIntegralKind(pk) && IsIntegralKind(ak)) return RankStandard;
    return RankOther;
}

// Stands for the object under construction, so that the pointer stores and the constructor or
// destructor call can name it before it has a place in memory.
ExprNode Placeholder(const TypeDesc& type) {
    ExprNode p;
    p.kind = NodeExpression;
    p.valueClass = ValuePlaceholder;
    p.value.u32 = 1;
    p.type = type;
    p.lvalue = 1;
    return p;
}

// Turns the argument into a temporary of `type` (value class `valueClass`)
// built by the constructor from the converted arguments.
void MakeConstructedTemporary(ExprNode& argument, const TypeDesc& type, uint32_t valueClass,
                              SymbolRecord* constructor, std::vector<ExprNode>& converted) {
    ExprNode placeholder = Placeholder(type);
    std::vector<ExprNode> statements;
    // The hidden pointer stores come before the constructor call in the list of children, and the
    // source position is taken over before the argument is overwritten.
    AppendHiddenPointerStores(placeholder, statements);
    statements.push_back(MakeConstructorCall(constructor, placeholder, converted));
    ExprNode temporary;
    temporary.kind = NodeExpression;
    temporary.valueClass = valueClass;
    temporary.type = type;
    temporary.lvalue = 1;
    temporary.children = std::move(statements);
    temporary.file = argument.file;
    temporary.line = argument.line;
    temporary.column = argument.column;
    argument = std::move(temporary);
}

}  // namespace

bool ConvertByConstructor(const TypeDesc& parameter, ExprNode& argument, bool reference,
                          SymbolRecord* scope) {
    TypeDesc objectType = WithoutReference(parameter);
    SymbolRecord* cls = reference ? GetRecordBehindOneLevel(parameter) : GetClassOfType(parameter);
    if (!cls || cls->kind != SymClass) return false;
    SymbolRecord* first = FirstConstructorOf(cls);
    if (!first) return false;
    // Overload resolution works on a copy, so the argument is still as it came when no constructor
    // fits or access is refused.
    std::vector<ExprNode> arguments{argument};
    SymbolRecord* constructor = nullptr;
    if (ResolveOverload(first, PlainObject, arguments, AllArguments, &constructor, ExplicitRefused,
                        scope, ByTemplateName) != 0 ||
        !constructor)
        return false;
    if (!CheckMemberAccess(cls, constructor, BasePath(), scope)) return false;
    MakeConstructedTemporary(argument, objectType, reference ? ValueTemporary : ValueArgumentObject,
                             constructor, arguments);
    if (!reference) return true;
    // The count marks where construction ends: the destructor call appended below lies beyond it.
    // MakeArgumentObject relies on this split to cut the destructor call off.
    argument.count.word = static_cast<uint32_t>(argument.children.size());
    ExprNode placeholder = Placeholder(objectType);
    ErrorRecord scratch;
    return BuildDestructorCall(placeholder, scratch, argument.children, scope, 1, 0);
}

namespace {

// A class value parameter's argument becomes the temporary the callee receives.
bool MakeArgumentObject(const TypeDesc& parameter, ExprNode& argument, SymbolRecord* scope) {
    // An existing temporary is reused instead of copied. Its children past the count, the
    // destruction, are dropped: with two construction statements and one destructor call the count
    // is 2 and the list shrinks from 3 to 2.
    if (argument.valueClass == ValueTemporary) {
        argument.valueClass = ValueArgumentObject;
        if (argument.count.word < argument.children.size())
            argument.children.resize(argument.count.word);
        return true;
    }
    // ConvertByConstructor has already built the object for a value parameter, so a second copy
    // must not be made.
    if (argument.valueClass == ValueArgumentObject) return true;
    SymbolRecord* cls = GetClassOfType(parameter);
    std::vector<ExprNode> arguments{argument};
    SymbolRecord* constructor = nullptr;
    int32_t found = cls ? LookupAndResolveCall(cls, arguments, &constructor, scope) : -1;
    if (found == OverloadAmbiguous) return false;
    if (found == OverloadChosen && constructor) {
        if (!CheckMemberAccess(cls, constructor, BasePath(), scope)) return false;
        MakeConstructedTemporary(argument, parameter, ValueArgumentObject, constructor, arguments);
        return true;
    }
    // Without a chosen constructor the copy is left to BuildConstructorCall. The source is a
    // separate copy because the argument node itself is turned into the temporary afterwards.
    ExprNode placeholder = Placeholder(parameter);
    ExprNode source = argument;
    std::vector<ExprNode> statements;
    AppendHiddenPointerStores(placeholder, statements);
    ErrorRecord scratch;
    if (!BuildConstructorCall(placeholder, source, &scratch, statements, scope, 1)) return false;
    argument.kind = NodeExpression;
    argument.valueClass = ValueArgumentObject;
    argument.type = parameter;
    argument.lvalue = 1;
    argument.children = std::move(statements);
    return true;
}

}  // namespace

// Works on the argument in place, also when it ends in RankImpossible, so a caller that tries
// several candidates must hand in a fresh copy for each.
uint32_t RankArgumentConversion(const TypeDesc& parameter, ExprNode& argument,
                                uint8_t noUserConversion, SymbolRecord* scope,
                                uint32_t temporaryWord) {
    if (IsClassObjectType(parameter, nullptr)) return RankImpossible;
    // Remembers the type to rank from, because ConvertOperand changes the node. Decay updates it
    // too, so an array of char passed to char* ranks as identical. An array bound to a reference
    // keeps its array type.
    TypeDesc kept = argument.type;
    bool reference = IsReferenceType(parameter);
    if (IsArrayType(argument.type) && !reference) {
        kept = DecayedArrayType(kept);
        if (!ConvertOperand(argument, kept, nullptr, ConvertRetype, scope)) return RankImpossible;
    } else if (IsFunctionType(argument.type)) {
        kept.modifiers.insert(kept.modifiers.begin(), TypeModifier(ModPointer));
        if (!ConvertOperand(argument, kept, nullptr, ConvertImplicit, scope)) return RankImpossible;
    }
    uint32_t rank = RankOther;
    // A constructor is tried only after the built-in conversion has failed, and its rank stays
    // RankOther.
    if (ConvertOperand(argument, parameter, nullptr, ConvertImplicit, scope)) {
        rank = RankAccepted(parameter, kept, reference);
    } else if (noUserConversion || !ConvertByConstructor(parameter, argument, reference, scope)) {
        return RankImpossible;
    }
    if (reference) {
        // A reference travels as an address, so the node becomes the "&" of the converted operand.
        // This has to follow the ranking and conversion, which need the value itself.
        ExprNode operand = std::move(argument);
        ExprNode address;
        if (!ApplyPrefixOperator(OpBitAnd, operand, address, nullptr, scope)) return RankImpossible;
        argument = std::move(address);
    } else if (GetClassOfType(parameter)) {
        if (!MakeArgumentObject(parameter, argument, scope)) return RankImpossible;
        argument.value.u32 = temporaryWord;
    }
    return rank;
}
