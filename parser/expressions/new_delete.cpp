// new-expressions, delete-expressions and temporaries written as T(arguments).
// The work they do at run time is built by the object-lifetime builders over a
// placeholder for the object being made or freed; these routines check the
// forms and choose the allocation function and the constructor.
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/parameter_lists.h"
#include "parser/declarations/storage_offsets.h"
#include "parser/expressions/allocation_functions.h"
#include "parser/expressions/calls.h"
#include "parser/expressions/construction.h"
#include "parser/expressions/expression_constructs.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/overload_resolution.h"
#include "parser/expressions/primary_expressions.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

// The state of one construct: its introducing token locates what has no place.
struct Construct {
    SymbolRecord* scope;
    ErrorRecord& error;
    ExprNode& result;
    const Token& at;
    std::vector<Token>& consumed;
    // Length of the consumed list when the construct began. Fail gives back everything past this
    // mark, so tokens read before it stay consumed.
    size_t entry;

    // Diagnostic `code` at the introducing token, then failure.
    ParseOutcome Refuse(uint32_t code) {
        // Whatever the error record held is replaced here, so this suits checks made by these
        // routines themselves. A resolver's own code and text go through RefuseResolved instead.
        SetErrorAtToken(error, code, at);
        return Fail(0);
    }
    // A resolver's refusal (code and second text) at the introducing token.
    ParseOutcome RefuseResolved(const char* suffix) {
        // The code and second text are saved first because SetErrorAtToken then refills the same
        // record.
        uint32_t code = error.code;
        std::string second = error.secondText;
        SetErrorAtToken(error, code, at);
        // Array delete passes "[]" here so that its diagnostic differs from the one for plain
        // delete; new passes an empty suffix.
        error.firstText += suffix;
        error.secondText = second;
        return Fail(0);
    }
    // A stored error placed at the introducing token when it has no place.
    ParseOutcome Fail(ParseOutcome count) {
        // A position already stored by a nested parse is kept, since it is more exact than the
        // introducing token.
        PlaceErrorIfUnplaced(error, at);
        // The added 1 keeps the outcome above zero when count and the give-back add nothing, so a
        // caller testing r > 0 still sees a failure and not ParseParsed.
        return count + GiveBackTokensSince(consumed, entry) + 1;
    }
    // A stored error reported now: -1 when the host says stop, else the
    // input skipped to the next recovery point.
    ParseOutcome ReportNow() {
        // Unlike Fail, this gives no tokens back: the error is already reported and parsing
        // resumes further on, so the negative outcome tells callers not to try another reading.
        PlaceErrorIfUnplaced(error, at);
        if (ReportDiagnostic(error)) return ParseStop;
        ParseOutcome skipped = SkipToRecoveryPoint();
        return skipped < 0 ? skipped : ParseWrong;
    }
};

bool IsPlainVoid(const TypeDesc& t) {
    // The modifier test matters: void* has the same base kind but carries a pointer modifier, so
    // it can be allocated or constructed like other pointers.
    return t.category == CategoryFundamental && t.base.word == KindVoid && t.modifiers.empty();
}

ExprNode MakeUnsignedConstant(uint32_t value) { return MakeConstantNode(KindUnsignedInt, value); }

// The refusal of a type a new-expression cannot allocate, or 0.
uint32_t CheckAllocatedType(const TypeDesc& type) {
    if (IsPlainVoid(type)) return kNewVoid;
    if (IsReferenceType(type)) return kNewReference;
    if (GetBitFieldWidth(type) != 0) return kNewBitField;
    // IsArrayType is tested first, so modifiers[0] exists when it is read. The bound examined is
    // the outermost one left in the type, not the count held in the size slot.
    if (IsArrayType(type) && type.modifiers[0].argument.word == static_cast<uint32_t>(UnknownArrayBound))
        return kNewUnsizedArray;
    return 0;
}

// The element type past the leading arrays, and the product of their lengths.
uint32_t StripLeadingArrays(TypeDesc& type) {
    // Works destructively on the caller's type, so callers pass a copy. For int[3][4] the loop
    // takes off 3, then 4, returns 12 and leaves int. It stops at the first modifier that is not
    // an array, so an array of pointers to arrays loses just its outer lengths. A type without
    // leading arrays returns 1 unchanged.
    uint32_t product = 1;
    while (!type.modifiers.empty() && type.modifiers[0].kind == ModArray) {
        product *= type.modifiers[0].argument.word;
        type.modifiers.erase(type.modifiers.begin());
    }
    return product;
}

// A constant element count whose allocation would pass the object size limit.
bool ConstantCountTooLarge(const ExprNode& count, const TypeDesc& allocated) {
    // A count known only at run time cannot be judged here and passes.
    if (count.valueClass != ValueConstant) return false;
    TypeDesc element = allocated;
    // This call also strips element, so SizeOfType on the next line measures one innermost
    // element. For new int[5][3] the count is 5 and the type int[3], giving 15 elements times the
    // size of int. The 64-bit type keeps the first product from wrapping, and a size equal to the
    // limit is accepted.
    uint64_t size = static_cast<uint64_t>(count.value.u32) * StripLeadingArrays(element);
    return size * SizeOfType(element, true) > ObjectSizeLimit;
}

// The placement arguments, converted to the allocation function's parameters
// after the size (its defaults appended), become the children after the size
// slot; the count word tells how many the call passes after the size.
bool PassPlacementArguments(Construct& c, SymbolRecord& function,
                            std::vector<ExprNode>& arguments) {
    std::vector<ParamDesc>* parameters = ParametersOf(function);
    uint32_t identical = 0, standard = 0, qualification = 0;
    // The arguments still include the size at index 0, so they line up with the function's full
    // parameter list.
    if (!parameters ||
        !MatchArguments(*parameters, arguments, 0, 0, identical, standard, qualification, c.scope)) {
        SetErrorAtToken(c.error, kNoMatchingOverload, c.at);
        return false;
    }
    // Starts at 1 because the size already has its place as children[0]. With new (p) T the
    // arguments are the size and p, so p becomes children[1] and the count word is 1, provided no
    // defaults were added.
    for (size_t i = 1; i < arguments.size(); ++i) c.result.children.push_back(std::move(arguments[i]));
    c.result.count.word = static_cast<uint32_t>(arguments.size() - 1);
    return true;
}

// "new" [ "(" placement ")" ] type-id : the size slot, the type and the
// allocation function.
ParseOutcome ReadAllocation(Construct& c, bool& array) {
    ExprNode& node = c.result;
    Token* t = NextParserToken(c.consumed);
    if (!t) return ParseEnd;
    std::vector<ExprNode> placement;
    // A "(" directly after the keyword is taken as the start of placement arguments. Any other
    // token is given back so that ReadTypeId begins with it.
    if (t->kind == PunctOpenParen) {
        ParseOutcome r = ReadCallArguments(c.scope, c.error, placement, c.consumed);
        if (r < 0) return r;
        if (r > 0) return c.Fail(r);
    } else {
        GiveBackTokensSince(c.consumed, c.consumed.size() - 1);
    }
    // The size slot must exist before ReadTypeId, which writes the element count of new T[n]
    // through the pointer it receives.
    node.children.emplace_back();
    ParseOutcome r = ReadTypeId(c.scope, c.error, node.type, c.consumed, 0, 0, &node.children[0]);
    if (r < 0) return r;
    if (r > 0) return c.Fail(r);
    if (uint32_t refused = CheckAllocatedType(node.type)) return c.Refuse(refused);

    // This reference into node.children holds until the vector grows. PassPlacementArguments
    // appends to it, so slot must not be used after that call.
    ExprNode& slot = node.children[0];
    // A slot left empty means no count was written, so one object is made.
    array = slot.kind != NodeEmpty;
    if (array && ConstantCountTooLarge(slot, node.type)) {
        SetErrorAt(c.error, kBadArraySize, static_cast<int32_t>(slot.file), slot.line, slot.column);
        return c.Fail(0);
    }
    // Turns the count into a number of innermost elements. For new int[5][3][4] the slot holds 5
    // and the type is int[3][4], so the slot becomes 5 * 12. The size check above has to come
    // first: it multiplies by the inner lengths itself and would otherwise count the 12 twice.
    // node.type keeps its arrays, because just the copy is stripped.
    if (array && IsArrayType(node.type)) {
        TypeDesc element = node.type;
        ExprNode lengths = MakeUnsignedConstant(StripLeadingArrays(element));
        ExprNode count = std::move(slot);
        ApplyOperatorTaking(&count, OpMul, nullptr, &lengths, nullptr, slot, nullptr, c.scope);
    }
    std::vector<ExprNode> arguments;
    // Overload resolution needs a size argument in first position even for a single object, so a
    // constant 0 fills it; children[0] itself stays empty in that case.
    arguments.push_back(array ? slot : MakeUnsignedConstant(0));
    for (ExprNode& p : placement) arguments.push_back(p);
    SymbolRecord* function = nullptr;
    if (!ResolveNewOperator(arguments, GetNamedRecordOfType(node.type), &function, c.error,
                            c.scope, array))
        return c.RefuseResolved("");
    // Success without a function means the default one is used, and placement arguments are
    // refused there instead of being dropped silently.
    if (!function && !placement.empty()) return c.Refuse(kNoMatchingOverload);
    node.value.symbol = function ? function : CurrentCompile.DefaultNewFunction;
    if (function && !PassPlacementArguments(c, *function, arguments)) return c.Fail(0);
    return ParseParsed;
}

// The construction of the one object a new-expression makes.
ParseOutcome ConstructNewObject(Construct& c, const TypeDesc& element, const ExprNode& pointer) {
    // The object under construction is written as "*" applied to the pointer placeholder. The
    // operator takes its operand over, hence the copy of pointer.
    ExprNode object;
    ExprNode address = pointer;
    ApplyPrefixOperatorTaking(OpMul, address, object, nullptr, c.scope);
    SymbolRecord* constructor = nullptr;
    std::vector<ExprNode> arguments;
    ParseOutcome r = ResolveConstruction(element, c.scope, c.error, &constructor, arguments,
                                         c.consumed);
    if (r < 0) {
        PlaceErrorIfUnplaced(c.error, c.at);
        return r;
    }
    SymbolRecord* cls = GetClassOfType(element);
    // Outcomes above 1 are ordinary failures. Exactly 1 is kept apart because for a class it means
    // that no constructor fits an empty argument list, which gets its own diagnostic below.
    if (r > 1) return c.Fail(r);
    if (cls && r == 1) {
        // Read before SetErrorAtToken replaces the code, since the choice between the two
        // diagnostics depends on it.
        bool several = c.error.code == kAmbiguousConstructor;
        SetErrorAtToken(c.error, several ? kAmbiguousDefaultConstructor : kNoDefaultConstructor,
                        c.at);
        c.error.relatedSymbol = cls;
        return ParseWrong;
    }
    std::vector<ExprNode>& work = c.result.children;
    // These stores are appended before the constructor call or initialisation, so they precede it
    // in the list of work.
    if (cls) AppendHiddenPointerStores(object, work);
    if (constructor) {
        work.push_back(MakeConstructorCall(constructor, object, arguments));
        return ParseParsed;
    }
    // Arguments without a constructor mean a non-class value or a member-wise copy, which takes
    // its one source from arguments[0].
    if (!arguments.empty()) {
        if (!BuildConstructorCall(object, arguments[0], &c.error, work, c.scope, 1))
            return c.Fail(0);
        return ParseParsed;
    }
    if (!InitialiseVariable(object, c.error, work, 0, 0, 0, 0, 0, c.scope, 2)) return c.ReportNow();
    return ParseParsed;
}

// The element loop of an array new-expression.
ParseOutcome ConstructNewArray(Construct& c, const ExprNode& pointer) {
    ExprNode array = pointer;
    int32_t loop = -1;
    // This is the same vector whose first child ReadAllocation made the size slot, so work[0]
    // below is the element count.
    std::vector<ExprNode>& work = c.result.children;
    if (!BuildArrayConstruction(array, work, loop, c.error, c.scope)) return c.Fail(0);
    // A negative loop index means the builder made no element loop, and there is no count to
    // replace.
    if (loop >= 0 && static_cast<size_t>(loop) < work.size()) {
        // The loop's count becomes the new-expression's count.
        const ExprNode& slot = work[0];
        work[static_cast<size_t>(loop)].children[2] =
            slot.valueClass == ValueConstant
                ? slot
                : MakePlaceholder(PlaceholderSource, MakeFundamentalType(KindUnsignedInt), false);
    }
    return ParseParsed;
}

// The checks of a delete operand's type: the refusal, or 0.
uint32_t CheckDeletedPointer(const TypeDesc& type) {
    // The kind of pointer is settled before the qualifier is asked for, so a non-pointer gets its
    // own refusal and not one about const or volatile.
    switch (ClassifyPointerType(type)) {
    case NotAPointer: return kOperandNotPointer;
    case PointerToFunction: return kDeleteFunctionPointer;
    case PointerToIncompleteClass: return kDeleteIncompletePointer;
    case PointerToMember: return kDeleteMemberPointer;
    default: break;
    }
    if (GetPointeeCvQualifier(type) != 0) return kDeleteQualifiedPointer;
    return 0;
}

// "[" [ count ] "]" of delete [n] p, after its "[".
ParseOutcome ReadDeleteCount(Construct& c, ExprNode& slot) {
    Token* t = NextParserToken(c.consumed);
    if (!t) return ParseEnd;
    if (t->kind != PunctCloseBracket) {
        // Copied because the list is changed by the give-back and the parse that follow; it later
        // places the error when the count does not convert to int.
        const Token first = *t;
        GiveBackTokensSince(c.consumed, c.consumed.size() - 1);
        ParseOutcome r = ParseCommaExpression(c.scope, c.error, slot, c.consumed);
        if (r < 0) return r;
        if (r > 0) return c.Fail(r);
        if (!ConvertOperand(slot, MakeFundamentalType(KindInt), nullptr, ConvertCStyle, c.scope)) {
            SetErrorAtToken(c.error, kArrayBoundNotInteger, first);
            return c.Fail(0);
        }
        if (!(t = NextParserToken(c.consumed))) return ParseEnd;
        if (t->kind != PunctCloseBracket) {
            SetErrorAtToken(c.error, kExpectedOtherToken, *t);
            c.error.secondText = "]";
            return c.Fail(0);
        }
    }
    // Empty brackets arrive here directly and leave the slot untouched, so delete [] p has no
    // count expression.
    return ParseParsed;
}

}  // namespace

ParseOutcome ParseNewExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                                const Token& keyword, std::vector<Token>& consumed) {
    result = ExprNode();
    result.kind = NodeExpression;
    result.valueClass = ValueNew;
    // Taken on entry, so a failure gives back what follows the keyword.
    Construct c{scope, error, result, keyword, consumed, consumed.size()};
    bool array = false;
    ParseOutcome r = ReadAllocation(c, array);
    if (r != ParseParsed) return r;
    // Saved before the pointer modifier goes in front: for new int[5][3] the element type is
    // int[3] and the result type a pointer to int[3].
    TypeDesc element = result.type;
    result.type.modifiers.insert(result.type.modifiers.begin(), TypeModifier(ModPointer));
    ExprNode pointer = MakePlaceholder(PlaceholderObject, result.type, false);
    return array ? ConstructNewArray(c, pointer) : ConstructNewObject(c, element, pointer);
}

ParseOutcome ParseDeleteExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                                   const Token& keyword, std::vector<Token>& consumed) {
    result = ExprNode();
    result.kind = NodeExpression;
    result.valueClass = ValueDelete;
    result.type = MakeFundamentalType(KindVoid);
    // children[0] is the count slot, left empty for plain delete, and children[1] the operand.
    // Destructor work is appended after them, so this order must hold.
    result.children.emplace_back();
    Construct c{scope, error, result, keyword, consumed, consumed.size()};
    Token* t = NextParserToken(consumed);
    if (!t) return ParseEnd;
    bool array = t->kind == PunctOpenBracket;
    if (array) {
        ParseOutcome r = ReadDeleteCount(c, result.children[0]);
        if (r != ParseParsed) return r;
    } else {
        GiveBackTokensSince(consumed, consumed.size() - 1);
    }
    result.children.emplace_back();
    ParseOutcome r =
        ParseExpression(scope, error, result.children[1], 1, 1, 15, consumed, OpDelete, nullptr);
    if (r < 0) return r;
    if (r > 0) return c.Fail(r);
    const TypeDesc operandType = result.children[1].type;
    if (uint32_t refused = CheckDeletedPointer(operandType)) return c.Refuse(refused);

    ExprNode pointee = MakePlaceholder(PlaceholderObject, operandType, false);
    // The first pass turns the pointer into its object, and further passes step through arrays to
    // the element. For a pointer to int[3], the first "*" gives int[3] and the second gives int.
    // The destructor and the class's own delete function are then looked up for that element type.
    do {
        ExprNode address = std::move(pointee);
        if (!ApplyPrefixOperatorTaking(OpMul, address, pointee, &error, scope)) return c.Fail(0);
    } while (IsArrayType(pointee.type));
    SymbolRecord* cls = GetClassOfType(pointee.type);
    SymbolRecord* function = nullptr;
    if (!ResolveDeleteOperator(cls, &function, error, scope, array))
        return c.RefuseResolved(array ? "[]" : "");
    if (cls && !BuildDestructorCall(pointee, error, result.children, scope, 1, 0))
        return c.Fail(0);
    result.value.symbol = function ? function : CurrentCompile.DefaultDeleteFunction;
    result.count.word = array ? 1 : 0;  // the array form walks the elements
    return ParseParsed;
}

ParseOutcome ParseTemporaryConstruction(SymbolRecord* scope, ErrorRecord& error,
                                        const TypeDesc& type, ExprNode& result, const Token& open,
                                        std::vector<Token>& consumed) {
    // Puts the "(" back because ResolveConstruction reads it itself. This comes before the
    // Construct is made, so its entry mark lies in front of the "(".
    GiveBackTokensSince(consumed, consumed.size() - 1);
    Construct c{scope, error, result, open, consumed, consumed.size()};
    // The type checks run before result is reset, so a refused type leaves the caller's node as it
    // was.
    if (IsPlainVoid(type)) return c.Refuse(kVoidVariable);
    SymbolRecord* cls = GetClassOfType(type);
    if (cls && (cls->flags & FlagAbstract)) {
        SetErrorAtToken(error, kAbstractInstance, open);
        error.relatedSymbol = cls;
        return ParseWrong;
    }
    if (IsReferenceType(type)) return c.Refuse(kReferenceTemporary);
    if (IsArrayType(type)) return c.Refuse(kArrayTemporary);

    result = ExprNode();
    result.kind = NodeExpression;
    result.valueClass = ValueTemporary;
    result.type = type;
    result.lvalue = 1;
    // Here the placeholder stands for the object itself, as an lvalue, and not for a pointer to it
    // as in a new-expression, so no "*" is applied.
    ExprNode object = MakePlaceholder(PlaceholderObject, type, true);
    if (cls) AppendHiddenPointerStores(object, result.children);
    SymbolRecord* constructor = nullptr;
    std::vector<ExprNode> arguments;
    ParseOutcome r = ResolveConstruction(type, scope, error, &constructor, arguments, consumed);
    if (r < 0) {
        PlaceErrorIfUnplaced(error, open);
        return r;
    }
    if (r > 0) return c.Fail(r);
    if (constructor) {
        result.children.push_back(MakeConstructorCall(constructor, object, arguments));
    } else if (!arguments.empty()) {
        if (!BuildConstructorCall(object, arguments[0], &error, result.children, scope, 1))
            return c.Fail(0);
    } else if (!InitialiseVariable(object, error, result.children, 0, 0, 0, 0, 0, scope, 2)) {
        return c.Fail(0);
    }
    // Marks where construction ends, so it must be set before the destructor work is appended.
    // With two construction children the count is 2 and the destructor work starts at children[2].
    result.count.word = static_cast<uint32_t>(result.children.size());
    if (cls && !BuildDestructorCall(object, error, result.children, scope, 1, 0)) return c.Fail(0);
    return ParseParsed;
}
