// Element loops over arrays of objects: default construction, copy
// construction, assignment and destruction element by element. A loop is
// built whole before it is appended, so an element that cannot be handled
// leaves no code behind; construction and destruction flatten an array the
// same way, so the destruction loop runs over exactly the elements built.
#include "parser/statements/element_loops.h"

#include "core/operator_codes.h"
#include "core/statement_records.h"
#include "core/type_queries.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/primary_expressions.h"
#include "parser/statements/lifetime_nodes.h"
#include "parser/statements/lifetime_parts.h"
#include "parser/statements/statement_services.h"

namespace {

constexpr size_t kFixedLoopChildren = 3;

// The length of an array modifier; an open bound counts 1 (the caller that
// learns the length multiplies the count by it).
uint32_t LengthOf(const TypeModifier& m) {
    if (m.argument.number == UnknownArrayBound) return 1;
    return m.argument.number > 0 ? static_cast<uint32_t>(m.argument.number) : 0;
}

ExprNode Dereference(ExprNode& operand) {
    ExprNode result;
    ApplyPrefixOperator(OpMul, operand, result, nullptr, nullptr);
    return result;
}

// The array as a pointer to its first element.
ExprNode FirstElementAddress(ExprNode& array) {
    if (array.type.modifiers.empty() || array.type.modifiers[0].kind != ModArray) return array;
    TypeDesc pointer = array.type;
    pointer.modifiers[0] = TypeModifier(ModPointer);
    ExprNode result;
    ApplyCast(pointer, array, result, nullptr, nullptr);
    return result;
}

// The current element that the loop's placeholder `which` stands for
// (PlaceholderObject: of child 0, PlaceholderSource: of child 1).
ExprNode CurrentElement(const ExprNode& address, uint32_t which) {
    ExprNode placeholder = MakePlaceholder(which, address.type, false);
    return Dereference(placeholder);
}

// The loop that default-constructs every element (after storing its table
// pointers when asked); nothing is appended when an element cannot be built.
bool ConstructEachElement(ExprNode& array, bool storePointers, std::vector<ExprNode>& statements,
                          int32_t* loopIndex, ErrorRecord& error, SymbolRecord* scope) {
    ExprNode element;
    ExprNode loop = MakeElementLoop(array, nullptr, element, nullptr);
    if (storePointers) {
        AppendVtablePointerStores(element, loop.children, -1, 1);
        AppendVbaseTablePointerStores(element, loop.children, -1, 1);
    }
    if (!DefaultConstructPart(element, GetClassOfType(element.type), PartKind::Member,
                              loop.children, error, scope))
        return false;
    int32_t index = AppendLoopIfNeeded(loop, statements);
    if (loopIndex) *loopIndex = index;
    return true;
}

}  // namespace

ExprNode MakeElementLoop(const ExprNode& array, const ExprNode* source, ExprNode& element,
                         ExprNode* sourceElement) {
    ExprNode destination = array;
    ExprNode from = source ? *source : ExprNode();
    const std::vector<TypeModifier>& outer = array.type.modifiers;
    uint32_t count = !outer.empty() && outer[0].kind == ModArray ? LengthOf(outer[0]) : 1;
    while (destination.type.modifiers.size() > 1 &&
           destination.type.modifiers[1].kind == ModArray) {
        count *= LengthOf(destination.type.modifiers[1]);
        destination = Dereference(destination);
        if (source) from = Dereference(from);
    }
    ExprNode loop;
    loop.kind = StmtElementLoop;
    loop.children.push_back(FirstElementAddress(destination));
    loop.children.push_back(source ? FirstElementAddress(from) : ExprNode());
    loop.children.push_back(MakeConstantNode(KindUnsignedInt, count));
    element = CurrentElement(loop.children[0], PlaceholderObject);
    if (sourceElement) *sourceElement = CurrentElement(loop.children[1], PlaceholderSource);
    return loop;
}

int32_t AppendLoopIfNeeded(ExprNode& loop, std::vector<ExprNode>& statements) {
    if (loop.children.size() <= kFixedLoopChildren) return -1;
    statements.push_back(std::move(loop));
    return static_cast<int32_t>(statements.size() - 1);
}

bool BuildArrayConstruction(ExprNode& array, std::vector<ExprNode>& statements, int32_t& loopIndex,
                            ErrorRecord& error, SymbolRecord* scope) {
    loopIndex = -1;
    return ConstructEachElement(array, true, statements, &loopIndex, error, scope);
}

bool BuildArrayMemberConstruction(ExprNode& array, std::vector<ExprNode>& statements,
                                  ErrorRecord& error, SymbolRecord* scope) {
    return ConstructEachElement(array, false, statements, nullptr, error, scope);
}

bool BuildArrayCopyConstruction(ExprNode& destination, SymbolRecord* scope, ExprNode& source,
                                std::vector<ExprNode>& statements, ErrorRecord* error) {
    ExprNode element, from;
    ExprNode loop = MakeElementLoop(destination, &source, element, &from);
    SymbolRecord* cls = GetClassOfType(element.type);
    bool built =
        cls ? CopyConstructPart(element, from, cls, PartKind::Member, loop.children, error, scope)
            : AppendAssignment(element, from, error, loop.children, scope);
    if (built) AppendLoopIfNeeded(loop, statements);
    return built;
}

bool BuildArrayAssignment(ExprNode& destination, ExprNode& source,
                          std::vector<ExprNode>& statements, SymbolRecord* scope) {
    ExprNode element, from;
    ExprNode loop = MakeElementLoop(destination, &source, element, &from);
    SymbolRecord* cls = GetClassOfType(element.type);
    bool built = cls ? AssignPart(element, from, cls, PartKind::Member, loop.children, scope)
                     : AppendAssignment(element, from, nullptr, loop.children, scope);
    if (built) AppendLoopIfNeeded(loop, statements);
    return built;
}

bool BuildArrayDestruction(ExprNode& array, SymbolRecord* scope, std::vector<ExprNode>& statements,
                           ErrorRecord& error) {
    ExprNode element;
    ExprNode loop = MakeElementLoop(array, nullptr, element, nullptr);
    if (!BuildDestructorCall(element, error, loop.children, scope, 1, 0)) return false;
    AppendLoopIfNeeded(loop, statements);
    return true;
}
