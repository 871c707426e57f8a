#include "parser/declarations/initialiser_lists.h"

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/statement_records.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/primary_expressions.h"
#include "preprocessor/literals.h"
#include "preprocessor/token_stream.h"

namespace {

// What every level of one list shares.
struct ListContext {
    SymbolRecord* scope;
    ErrorRecord& error;
    std::vector<ExprNode>& entries;
    std::vector<Token>& consumed;
    uint8_t zeroFill;
};

// How reading one element ended.
enum ElementOutcome : int32_t {
    ElementRead = 0,
    ListClosed = 1,  // "}" met where the element should stand
};

// T without its first (array) modifier.
TypeDesc ElementType(const TypeDesc& arrayType) {
    TypeDesc t = arrayType;
    t.modifiers.erase(t.modifiers.begin());
    return t;
}

// *(A + i): element i of the array target A.
ExprNode ArrayElement(const ExprNode& target, const TypeDesc& elementType, int32_t index) {
    TypeDesc pointer = target.type;
    pointer.modifiers[0] = TypeModifier(ModPointer);
    ExprNode sum = MakeOperatorNode(OpAdd, pointer, false);
    sum.children.push_back(target);
    sum.children.push_back(MakeConstantNode(KindInt, static_cast<uint32_t>(index)));
    ExprNode element = MakeOperatorNode(OpMul, elementType, true);
    element.children.push_back(std::move(sum));
    return element;
}

// A.m: the data member m of the class target A.
ExprNode MemberElement(const ExprNode& target, SymbolRecord* member) {
    ExprNode element;
    element.kind = NodeExpression;
    element.valueClass = ValueMemberSelection;
    element.type = member->type;
    element.lvalue = 1;
    element.children.push_back(target);
    ExprNode name;
    name.kind = NodeExpression;
    name.valueClass = ValueNamed;
    name.value.symbol = member;
    name.type = member->type;
    element.children.push_back(std::move(name));
    return element;
}

// A StmtZeroFill entry clearing `bytes` bytes from bit `bit` of the area at `address`.
void AppendZeroFill(ListContext& c, ExprNode&& address, uint32_t bytes, uint32_t bit) {
    ExprNode fill;
    fill.kind = StmtZeroFill;
    fill.value.u32 = bytes;
    fill.count.word = bit;
    fill.children.push_back(std::move(address));
    c.entries.push_back(std::move(fill));
}

// &E, built by the operator semantics.
ExprNode AddressOf(const ExprNode& element, ListContext& c) {
    ExprNode address;
    ErrorRecord scratch;
    ApplyPrefixOperator(OpBitAnd, element, address, &scratch, c.scope);
    return address;
}

// (char*)&A + offset: the address of a member inside the target.
ExprNode MemberAddress(const ExprNode& target, int32_t offset, ListContext& c) {
    TypeDesc charPointer = MakeFundamentalType(KindChar);
    charPointer.modifiers.push_back(TypeModifier(ModPointer));
    ExprNode cast = MakeOperatorNode(OpCast, charPointer, false);
    cast.children.push_back(AddressOf(target, c));
    ExprNode sum = MakeOperatorNode(OpAdd, charPointer, false);
    sum.children.push_back(std::move(cast));
    sum.children.push_back(MakeConstantNode(KindInt, static_cast<uint32_t>(offset)));
    return sum;
}

bool IsElementListType(const TypeDesc& t) { return IsArrayType(t) || IsAggregateClass(t); }

ParseOutcome ErrorAt(ErrorRecord& error, uint32_t code, const Token& at) {
    SetErrorAtToken(error, code, at);
    return ParseWrong;
}

// A string literal filling the char array E: a StmtStringCopy entry.
int32_t ReadStringElement(ListContext& c, const ExprNode& element, const TypeDesc& type,
                          const Token& first) {
    ExprNode copy;
    copy.kind = StmtStringCopy;
    Token last;
    ParseOutcome r = ReadJoinedStringLiterals(first, copy.literalBytes, last, c.error, c.consumed);
    if (r < 0) return r;
    int32_t length = GetCharArrayLength(type);
    if (length >= 0 && static_cast<uint64_t>(length) < copy.literalBytes.size() + 1)
        return ErrorAt(c.error, kStringTooLong, last);
    copy.children.push_back(element);
    c.entries.push_back(std::move(copy));
    return ElementRead;
}

// An expression element: E "=" expression; a refused assignment to an
// aggregate reads the aggregate from the same list with elided braces.
int32_t ReadExpressionElement(ListContext& c, const ExprNode& element, const TypeDesc& type) {
    size_t mark = c.consumed.size();
    ExprNode value;
    ParseOutcome r = ParseAssignmentExpression(c.scope, c.error, value, c.consumed);
    if (r > 0) return ParseWrong;
    if (r < 0) return r;
    ExprNode assignment;
    ErrorRecord refused;
    if (ApplyOperator(&element, OpAssign, nullptr, &value, nullptr, assignment, &refused,
                      c.scope)) {
        assignment.kind = NodeExpression;
        c.entries.push_back(std::move(assignment));
        return ElementRead;
    }
    if (IsAggregateClass(type)) {
        GiveBackTokensSince(c.consumed, mark);
        int32_t nested = ReadInitializer(element, c.scope, c.error, c.entries, 0, c.consumed,
                                         c.zeroFill);
        return nested < 0 ? nested : ElementRead;
    }
    AssignErrorRecord(c.error, refused);
    SetErrorAtPosition(c.error, refused.code, CurrentTokenPosition);
    c.error.firstText = "=";
    return ParseWrong;
}

// One element of type `type` into E: a nested list, a string, elided braces
// or an expression. ListClosed when "}" stands where it should begin.
int32_t ReadElementValue(ListContext& c, const ExprNode& element, const TypeDesc& type) {
    Token* t = NextParserToken(c.consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctCloseBrace) return ListClosed;
    if (t->kind == PunctOpenBrace) {
        if (!IsElementListType(type)) return ErrorAt(c.error, kUnexpectedToken, *t);
        int32_t nested = ReadInitializer(element, c.scope, c.error, c.entries, 1, c.consumed,
                                         c.zeroFill);
        return nested < 0 ? nested : ElementRead;
    }
    if (t->kind == TokenStringLiteral && GetCharArrayLength(type) != -2) {
        Token first = *t;
        return ReadStringElement(c, element, type, first);
    }
    GiveBackTokensSince(c.consumed, c.consumed.size() - 1);
    if (IsArrayType(type)) {
        int32_t nested = ReadInitializer(element, c.scope, c.error, c.entries, 0, c.consumed,
                                         c.zeroFill);
        return nested < 0 ? nested : ElementRead;
    }
    return ReadExpressionElement(c, element, type);
}

// The separator after an element: "," is read, "}" given back for the next
// round to meet; anything else is error 5.
int32_t ReadSeparator(ListContext& c) {
    Token* t = NextParserToken(c.consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctComma) return ElementRead;
    if (t->kind == PunctCloseBrace) {
        GiveBackTokensSince(c.consumed, c.consumed.size() - 1);
        return ElementRead;
    }
    ErrorAt(c.error, kExpectedOtherToken, *t);
    c.error.secondText = "}";
    return ParseWrong;
}

// One element and, unless it is the last of an elided level (whose separator
// belongs to the enclosing list), its separator.
int32_t ReadElement(ListContext& c, const ExprNode& element, const TypeDesc& type,
                    bool separator) {
    int32_t r = ReadElementValue(c, element, type);
    if (r != ElementRead || !separator) return r;
    return ReadSeparator(c);
}

// The "}" closing a braced level after its last element.
int32_t ReadClosingBrace(ListContext& c) {
    Token* t = NextParserToken(c.consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctCloseBrace) return ElementRead;
    ErrorAt(c.error, kExpectedOtherToken, *t);
    c.error.secondText = "}";
    return ParseWrong;
}

// A "}" met early: an elided level leaves it to the enclosing list.
void LeaveClosingBrace(ListContext& c, uint8_t braced) {
    if (!braced) GiveBackTokensSince(c.consumed, c.consumed.size() - 1);
}

// array-list: element {"," element} ["}"]
int32_t ReadArrayList(ListContext& c, const ExprNode& target, uint8_t braced) {
    int32_t count = target.type.modifiers[0].argument.number;
    TypeDesc type = ElementType(target.type);
    for (int32_t i = 0; count < 0 || i < count; ++i) {
        ExprNode element = ArrayElement(target, type, i);
        bool last = count >= 0 && i + 1 == count;
        int32_t r = ReadElement(c, element, type, braced || !last);
        if (r < 0) return r;
        if (r == ListClosed) {
            if (c.zeroFill && count >= 0) {
                uint64_t bytes = static_cast<uint64_t>(count - i) * SizeOfType(type, false);
                AppendZeroFill(c, AddressOf(element, c), static_cast<uint32_t>(bytes), 0);
            }
            LeaveClosingBrace(c, braced);
            return count >= 0 ? count : i;
        }
    }
    if (braced) {
        int32_t r = ReadClosingBrace(c);
        if (r < 0) return r;
    }
    return count;
}

// The non-static data members of a class in declaration order.
std::vector<SymbolRecord*> DataMembers(SymbolRecord* cls) {
    std::vector<SymbolRecord*> members;
    for (SymbolRecord& child : cls->children)
        if (child.kind == SymVariable && !IsFunctionType(child.type) &&
            !(child.flags & FlagStatic))
            members.push_back(&child);
    return members;
}

// The bit a bit-field member starts at, 0 for other members.
uint32_t MemberStartBit(const SymbolRecord& member) {
    return GetBitFieldWidth(member.type) == 0 ? 0 : LowestSetBit(BitFieldMask(member));
}

// class-list: member-value {"," member-value} ["}"]
int32_t ReadClassList(ListContext& c, const ExprNode& target, uint8_t braced) {
    SymbolRecord* cls = GetClassOfType(target.type);
    std::vector<SymbolRecord*> members = cls ? DataMembers(cls) : std::vector<SymbolRecord*>();
    for (size_t i = 0; i < members.size(); ++i) {
        SymbolRecord* m = members[i];
        ExprNode element = MemberElement(target, m);
        int32_t r = ReadElement(c, element, m->type, braced || i + 1 < members.size());
        if (r < 0) return r;
        if (r == ListClosed) {
            if (c.zeroFill) {
                uint32_t size = SizeOfType(target.type, false);
                uint32_t offset = m->address > 0 ? static_cast<uint32_t>(m->address) : 0;
                AppendZeroFill(c, MemberAddress(target, offset, c), size - offset,
                               MemberStartBit(*m));
            }
            LeaveClosingBrace(c, braced);
            return 0;
        }
    }
    if (braced) {
        int32_t r = ReadClosingBrace(c);
        if (r < 0) return r;
    }
    return 0;
}

}  // namespace

ParseOutcome ReadJoinedStringLiterals(const Token& first, std::vector<uint8_t>& bytes,
                                      Token& last, ErrorRecord& error,
                                      std::vector<Token>& consumed) {
    last = first;
    for (;;) {
        std::vector<uint8_t> piece;
        if (!DecodeStringLiteral(piece, last.text, error)) {
            uint32_t code = error.code;
            SetErrorAtToken(error, code, last);
            return ParseWrong;
        }
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        if (t->kind != TokenStringLiteral) {
            GiveBackTokensSince(consumed, consumed.size() - 1);
            return ParseParsed;
        }
        last = *t;
    }
}

int32_t ReadInitializer(const ExprNode& target, SymbolRecord* scope, ErrorRecord& error,
                        std::vector<ExprNode>& entries, uint8_t braced,
                        std::vector<Token>& consumed, uint8_t zeroFill) {
    if (NestingGuard()) return ParseEnd;
    ListContext c{scope, error, entries, consumed, zeroFill};
    if (IsArrayType(target.type)) return ReadArrayList(c, target, braced);
    return ReadClassList(c, target, braced);
}
