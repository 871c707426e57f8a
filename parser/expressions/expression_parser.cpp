/*
 * Parses expressions by precedence climbing: ParseExpression reads a first operand, then applies
 * the operators after it until one binds too weakly, calling itself for each further operand with
 * that operator's precedence as the minimum. Every call has its own ExpressionParse, whose code,
 * precedence, castTarget, qualifier and op are filled by ReadOperatorToken and must be read before
 * the next operator is. Outcomes steer the control flow: zero means parsed, a negative value is
 * passed straight up, and a positive one counts the tokens an attempt got through. On a positive
 * failure the tokens go back to the stream, and where two readings compete, the error of the one
 * that got further is kept.
 */
#include "parser/expressions/expression_parser.h"

#include "core/class_relations.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/operator_codes.h"
#include "core/qualified_names.h"
#include "core/symbol_record.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/parameter_lists.h"
#include "parser/expressions/expression_constructs.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_application.h"
#include "parser/expressions/operator_reader.h"
#include "parser/expressions/primary_expressions.h"
#include "preprocessor/token_stream.h"

namespace {

// The state of one ParseExpression call.
struct ExpressionParse {
    SymbolRecord* scope;
    ErrorRecord& error;
    std::vector<Token>& consumed;
    // With 0, a comma ends the expression and is given back, so an argument list can read it as
    // its separator.
    uint8_t allowComma;
    // With 0, a ">" ends the expression and is left to the caller instead of being read as a
    // comparison.
    uint8_t allowGreater;
    // The code of the operator whose operand this is, or 0. ParseQualifiedOperand depends on it:
    // X::m means something different after "." and after "&".
    uint32_t context;
    SymbolRecord* qualifyingClass;  // whose bases may qualify a name here (null: the scope's class)
    size_t entry;           // consumed-token count on entry
    ExprNode current;
    ExprNode right;
    ExprNode third;
    // Kept apart from `error` so that the message of an attempt reaches the caller only when it is
    // copied over by AssignErrorRecord.
    ErrorRecord local;      // operands and alternatives are parsed into it
    uint32_t code = 0;
    int32_t precedence = 0;
    // The type read by ReadOperatorToken for a cast or a leading type-id; Apply and
    // ParseTemporaryConstruction take it from here.
    TypeDesc castTarget;
    SymbolRecord* qualifier = nullptr;
    Token op;               // the operator token last read

    // Gives back everything since entry; the alternative's count plus their number.
    ParseOutcome Fail(ParseOutcome count) { return count + GiveBackTokensSince(consumed, entry); }
    // Diagnostic `code` at the operator token, then the failure path.
    ParseOutcome FailAtOperator(uint32_t diagnostic) {
        SetErrorAtToken(error, diagnostic, op);
        return Fail(0);
    }
    // A failed ApplyOperator: its code placed at the operator token.
    ParseOutcome FailApplication() {
        error.file = op.file;
        error.line = static_cast<uint32_t>(op.line);
        error.column = static_cast<uint32_t>(op.column);
        error.firstText = op.text;
        return Fail(0);
    }
    // The outcome of an operand parsed into `local`: negative returned, positive failed.
    ParseOutcome OperandFailed(ParseOutcome r) {
        AssignErrorRecord(error, local);
        return r < 0 ? r : Fail(r);
    }
    // Reads a token of `kind` or stores diagnostic 5 at what stands there; 0 when it was there.
    ParseOutcome Expect(TokenKind kind) {
        Token* t = NextParserToken(consumed);
        if (!t) return ParseEnd;
        if (t->kind == kind) return ParseParsed;
        SetErrorAtToken(error, kExpectedOtherToken, *t);
        error.secondText = TokenKindText(kind);
        return Fail(0);
    }
    // Applies `code`, taking the operands over; the result becomes the current operand.
    bool Apply(ExprNode* left, ExprNode* operand, ExprNode* last) {
        return ApplyOperatorTaking(left, code, &castTarget, operand, last, current, &error, scope);
    }
};

// These codes are shared by unary and binary (or postfix) operators, so the operand minimum is
// fixed here instead of taken from the reader. At 15 the operand takes in operators above 15 and
// stops before any of 15 or lower.
uint32_t PrefixOperandPrecedence(uint32_t code, int32_t readerPrecedence) {
    switch (code) {
    case OpBitAnd: case OpAdd: case OpSub: case OpMul: case OpIncrement: case OpDecrement:
        return 15;
    default:
        return static_cast<uint32_t>(readerPrecedence);
    }
}

bool IsPrefixOperator(uint32_t code) {
    switch (code) {
    case OpBitAnd: case OpAdd: case OpSub: case OpMul: case OpNot: case OpBitNot: case OpCast:
    case OpIncrement: case OpDecrement:
        return true;
    default:
        return false;
    }
}

ParseOutcome ParseParenthesised(ExpressionParse& p) {
    ParseOutcome r = ParseParsed;
    // If the lookahead has already parsed what follows this "(", its node and outcome are reused
    // and the tokens are not parsed again. Otherwise comma and ">" are both allowed, whatever the
    // enclosing expression permits, because the ")" marks the end.
    if (!TakeParenthesisedProbe(true, p.op, p.scope, p.context, p.current, p.consumed, r))
        r = ParseExpression(p.scope, p.error, p.current, 1, 1, 0, p.consumed, p.context, nullptr);
    if (r < 0) return r;
    if (r > 0) return p.Fail(r);
    return p.Expect(PunctCloseParen);
}

// The target type and the "(" have been consumed by the time this runs, so only the operand and
// its ")" are left to read.
ParseOutcome ParseNamedCast(ExpressionParse& p) {
    ParseOutcome r =
        ParseExpression(p.scope, p.error, p.right, 1, 1, 0, p.consumed, p.code, nullptr);
    if (r < 0) return r;
    if (r > 0) return p.Fail(r);
    r = p.Expect(PunctCloseParen);
    if (r != ParseParsed) return r;
    return p.Apply(nullptr, &p.right, nullptr) ? ParseParsed : p.FailApplication();
}

ParseOutcome ParsePrefixOperator(ExpressionParse& p) {
    int32_t operandPrecedence = static_cast<int32_t>(PrefixOperandPrecedence(p.code, p.precedence));
    ParseOutcome r = ParseExpression(p.scope, p.error, p.right, p.allowComma, p.allowGreater,
                                     operandPrecedence, p.consumed, p.code, nullptr);
    if (r < 0) return r;
    if (r > 0) return p.Fail(r);
    return p.Apply(nullptr, &p.right, nullptr) ? ParseParsed : p.FailApplication();
}

// The diagnostic of a type sizeof cannot measure, or 0.
uint32_t CheckMeasurable(const TypeDesc& type, std::string& className) {
    if (IsFunctionType(type)) return kSizeofFunction;
    SymbolRecord* cls = nullptr;
    if (IsClassObjectType(type, &cls)) {
        className = cls ? cls->name : std::string();
        return kUndefinedClass;
    }
    // Only plain void is refused: void* has a modifier and passes.
    if (type.category == CategoryFundamental && type.base.word == KindVoid && type.modifiers.empty())
        return kSizeofVoid;
    if (GetBitFieldWidth(type) != 0) return kSizeofBitField;
    return 0;
}

// After "(" a type-id is tried first; if that fails, the tokens go back to just after "sizeof" and
// an ordinary operand is read, which covers sizeof (x) as well as sizeof x.
ParseOutcome ParseSizeof(ExpressionParse& p) {
    TypeDesc measured;
    bool haveType = false;
    ParseOutcome typeCount = 0;  // T + 1 of a failed type-id after "("
    size_t mark = p.consumed.size();
    Token* t = NextParserToken(p.consumed);
    if (!t) return ParseEnd;
    if (t->kind == PunctOpenParen && p.scope) {
        // Diagnostics raised while trying the type-id are held back. They are delivered if the
        // attempt succeeds or stops, and dropped if it merely fails, since the expression reading
        // may still succeed.
        DiagnosticHold hold;
        ParseOutcome r = ReadTypeId(p.scope, p.local, measured, p.consumed, 0, 0, nullptr);
        hold.Release();
        if (r <= 0 && DeliverHeldDiagnostics(hold.held)) return ParseStop;
        if (r < 0) {
            AssignErrorRecord(p.error, p.local);
            return r;
        }
        if (r == 0) {
            ParseOutcome closed = p.Expect(PunctCloseParen);
            if (closed != ParseParsed) return closed;
            haveType = true;
        } else {
            // The extra one is for the "(" read before the type-id, so that both attempts are
            // counted from the same token.
            typeCount = r + 1;
        }
    }
    if (!haveType) {
        GiveBackTokensSince(p.consumed, mark);
        ErrorRecord typeError = p.local;
        ParseOutcome r = ParseExpression(p.scope, p.error, p.right, p.allowComma, p.allowGreater,
                                         15, p.consumed, OpSizeof, nullptr);
        if (r < 0) return r;
        if (r > 0) {
            // The attempt that got further explains the failure. If the type-id failed with 3,
            // typeCount is 4; an expression that failed with 2 then yields to the type's error and
            // to 4. On a tie the expression's error stays.
            if (r < typeCount) {
                AssignErrorRecord(p.error, typeError);
                r = typeCount;
            }
            return p.Fail(r);
        }
        // Only the operand's type is used; the operand itself is dropped and never becomes part of
        // the result.
        measured = p.right.type;
    }
    std::string className;
    uint32_t refused = CheckMeasurable(measured, className);
    if (refused) {
        SetErrorAtToken(p.error, refused, p.op);
        p.error.secondText = className;
        return p.Fail(0);
    }
    p.current = MakeConstantNode(KindUnsignedInt, SizeOfType(measured, true));
    return ParseParsed;
}

// Whether the class enclosing the scope may name the member of `member`'s
// class through `path` as its own (its class, or a direct base along it).
bool NamedFromOwnClass(SymbolRecord* scope, SymbolRecord* member, const BasePath& path) {
    SymbolRecord* enclosing = GetEnclosingClass(scope, nullptr);
    // Outside any class there is no implicit object, so a qualified member cannot be the scope's
    // own.
    if (!enclosing) return false;
    if (enclosing == member->parent) return true;
    // the path runs from the qualifier, which may be an indirect base
    return FindBaseClassPath(member->parent, enclosing, &path, nullptr, nullptr, nullptr) !=
               NotABase ||
           BaseRelationOf(member->parent, enclosing) != NotABase;
}

// Resolves X::name to an enumerator constant, a plain entity, a member expression without an
// object, or a member of the implicit this. Which one depends on the kind of symbol found, on the
// enclosing class and on the context operator.
ParseOutcome ParseQualifiedOperand(ExpressionParse& p) {
    uint32_t code = p.code;
    BasePath qualifierPath;
    SymbolRecord* qualifier = code == OpQualifiedName
                                  ? ParseQualifiedName(p.consumed, p.scope)
                                  : ParseQualifiedNameFrom(p.consumed, p.qualifyingClass,
                                                           p.scope, &qualifierPath);
    // When no further qualifier follows, the one already read with the operator token applies.
    if (!qualifier) qualifier = p.qualifier;

    Token name;
    SymbolRecord* found = nullptr;
    const EnumeratorEntry* enumerator = nullptr;
    BasePath path;
    ParseOutcome r = ReadNameAndLookup(qualifier, LookupInherited, p.scope, p.error, name,
                                       p.consumed, &found, &enumerator, &path, nullptr);
    if (r < 0) return r;
    if (r > 0) {
        // No ordinary name stands here, so an operator function name is tried. If that fails too,
        // the error of the attempt that got further is reported.
        Token operatorName;
        ParseOutcome o = ReadOperatorFunctionName(p.consumed, p.local, p.scope, operatorName);
        if (o < 0) {
            AssignErrorRecord(p.error, p.local);
            return o;
        }
        if (o > 0) {
            if (o > r) {
                AssignErrorRecord(p.error, p.local);
                r = o;
            }
            return p.Fail(r);
        }
        // From here on the operator's name takes the place of the identifier, so diagnostics and
        // the node's position refer to it.
        name = operatorName;
        uint8_t ambiguous = 0;
        found = LookupName(name.text.c_str(), qualifier, LookupInherited, &enumerator, &path,
                           &ambiguous);
        if (ambiguous) {
            SetErrorAtToken(p.error, kAmbiguousInBases, name);
            return p.Fail(0);
        }
        if (!found) {
            SetErrorAtToken(p.error, kOperatorNotAMember, name);
            p.error.relatedSymbol = qualifier;
            return p.Fail(0);
        }
    }
    if (enumerator) {
        p.current = MakeConstantNode(KindInt, static_cast<uint32_t>(enumerator->value));
        // The constant is built as an int and then given its enumeration's type, so that
        // conversions and overloads see the enum.
        p.current.type = MakeRecordType(enumerator->owningEnum);
        return ParseParsed;
    }
    // A using-declaration is replaced by its target first, because the tests below look at the
    // kind, parent and flags of the real symbol.
    if (found->kind == SymUsingDeclaration && UsingTarget(*found))
        found = UsingTarget(*found);
    if (found->kind != SymVariable && found->kind != SymFunctionTemplate) {
        SetErrorAtToken(p.error, kNotADataOrFunctionMember, name);
        p.error.secondText = qualifier->name;
        p.error.relatedSymbol = found;
        return p.Fail(0);
    }
    SymbolRecord* parent = found->parent;
    bool member = parent && parent->kind == SymClass;
    // The object's class matters only after "."; elsewhere there is no object for the qualifier to
    // agree with.
    SymbolRecord* object = p.context == OpDot ? p.qualifyingClass : nullptr;
    if (member && object && qualifier != object && qualifier->kind == SymClass &&
        BaseRelationOf(qualifier, object) == NotABase) {
        // obj.X::m names a class that is neither the object's class nor a base
        SetErrorAtToken(p.error, kSelectionOfNonMember, name);
        return p.Fail(0);
    }
    if (member && NamesMatchIgnoringTilde(found->name, parent->name)) {
        SetErrorAtToken(p.error, kExplicitConstructorCall, name);
        return p.Fail(0);
    }
    bool callable = IsCallableSymbol(*found);
    // Access is checked here for data members only: for a callable symbol the lookup has found a
    // name, and no overload has been chosen yet.
    if (member && !callable) {
        // The check gets its own copy because `path` is still needed unchanged for the member
        // expressions below.
        BasePath accessPath = path;
        if (!CheckMemberAccess(qualifier, found, accessPath, p.scope)) {
            SetErrorAtToken(p.error, kInaccessibleMember, name);
            p.error.secondText = found->name;
            return p.Fail(0);
        }
    }

    if (!member || (found->flags & FlagStatic)) {
        // after "." a static member too is a member expression of its class
        p.current = member && p.context == OpDot ? MakeMemberEntity(found) : MakeNamedEntity(found);
    } else if (!NamedFromOwnClass(p.scope, found, path) || p.context == OpDot) {
        // named after "." (obj.Base::m) or from outside: a member expression
        if (callable) {
            p.current = ExprNode();
            p.current.kind = NodeExpression;
            p.current.valueClass = ValueMemberSelection;
            p.current.type = MakeMemberEntity(found).type;
            // The first child is an empty place for the object, which is not known here; the
            // function is the second child.
            p.current.children.push_back(ExprNode());
            // a member expression: the path from the qualifier, then the
            // class the function was named through
            ExprNode function = MakeMemberEntity(found);
            function.type.modifiers[0].memberPath = path;
            function.type.modifiers[0].memberPath.push_back(qualifier);
            function.lvalue = 0;
            p.current.children.push_back(std::move(function));
        } else {
            p.current = MakeMemberEntity(found);
            // named through a base of the object (obj.Base::m): the path from
            // that base, which picks the sub-object when the member's class is
            // a base of the object more than once
            if (p.context == OpDot && qualifier != parent && !p.current.type.modifiers.empty()) {
                // Same layout as for functions above: first the path, then the qualifier as the
                // last entry.
                p.current.type.modifiers[0].memberPath = path;
                p.current.type.modifiers[0].memberPath.push_back(qualifier);
            }
        }
    } else if (!callable && p.context == OpBitAnd) {
        // In &X::m the data member stays a member entity even inside its own class; turning it
        // into this->m would give an ordinary address instead of a pointer to member.
        p.current = MakeMemberEntity(found);
    } else {
        if (!BuildImplicitThisMember(found, p.scope, path, p.error, p.current)) {
            // BuildImplicitThisMember leaves a code in the error; it is stored again with the
            // position of the name.
            uint32_t failed = p.error.code;
            SetErrorAtToken(p.error, failed, name);
            return p.Fail(0);
        }
        // Inside a member function, Base::f() must call Base's own version and not be dispatched
        // to an override.
        CallNamedMemberDirectly(p.current);
    }
    // Set after the branches because each of them builds a new node.
    p.current.file = static_cast<uint32_t>(name.file);
    p.current.line = static_cast<uint32_t>(name.line);
    p.current.column = static_cast<uint32_t>(name.column);
    // Wrapping comes last, when the node's type and position are final.
    WrapIfReference(p.current);
    return ParseParsed;
}

// The operand that a prefix code read first starts.
ParseOutcome DispatchPrefix(ExpressionParse& p) {
    switch (p.code) {
    case OpParen: return ParseParenthesised(p);
    case OpNew: {
        ParseOutcome r = ParseNewExpression(p.scope, p.error, p.current, p.op, p.consumed);
        return r > 0 ? p.Fail(r) : r;
    }
    case OpDelete: {
        ParseOutcome r = ParseDeleteExpression(p.scope, p.error, p.current, p.op, p.consumed);
        return r > 0 ? p.Fail(r) : r;
    }
    case OpSizeof: return ParseSizeof(p);
    // A type-id at the start of an operand must be followed by "(", as in T(1, 2); the type itself
    // is already in castTarget.
    case OpTypeId: {
        Token* t = NextParserToken(p.consumed);
        if (!t) return ParseEnd;
        if (t->kind != PunctOpenParen) {
            SetErrorAtToken(p.error, kUnexpectedToken, *t);
            return p.Fail(0);
        }
        // Copied because `t` may not stay valid once the arguments are read and `consumed` grows.
        Token open = *t;
        ParseOutcome r = ParseTemporaryConstruction(p.scope, p.error, p.castTarget, p.current,
                                                    open, p.consumed);
        return r > 0 ? p.Fail(r) : r;
    }
    case OpQualifiedName:
    case OpBaseQualifiedName: return ParseQualifiedOperand(p);
    case OpStaticCast:
    case OpConstCast:
    case OpReinterpretCast: return ParseNamedCast(p);
    default:
        // Tested after the constructs with a reader of their own. A code that fits neither, such
        // as a division sign at the start, needs a left operand.
        if (IsPrefixOperator(p.code)) return ParsePrefixOperator(p);
        return p.FailAtOperator(kMissingLeftOperand);
    }
}

// The first operand: a prefix construct or a primary expression.
ParseOutcome ParseFirstOperand(ExpressionParse& p) {
    // A positive result means that no operator starts here, so a primary expression is tried; its
    // count is kept for comparison with that attempt.
    ParseOutcome r = ReadOperatorToken(p.scope, p.error, p.code, p.precedence, p.castTarget,
                                       p.qualifier, p.op, p.qualifyingClass, p.consumed, p.context);
    if (r < 0) return r;
    if (r == 0) {
        return DispatchPrefix(p);
    }
    ParseOutcome primary = ReadPrimaryExpression(p.local, p.scope, p.current, p.consumed);
    if (primary < 0) {
        AssignErrorRecord(p.error, p.local);
        return primary;
    }
    if (primary > 0) {
        // On a tie the primary expression's error wins. With 1 from the operator reader and 3 from
        // the primary, the primary's error is reported with 3.
        if (primary >= r) {
            AssignErrorRecord(p.error, p.local);
            r = primary;
        }
        return p.Fail(r);
    }
    return ParseParsed;
}

// Reads the right (and, for "?", the third) operand and applies the operator.
ParseOutcome ParseBinaryOperator(ExpressionParse& p) {
    // The middle operand of "?" and a subscript end at their own ":" or "]", so comma and ">" are
    // allowed inside and any precedence is accepted.
    bool bracketed = p.code == OpConditional || p.code == OpSubscript;
    uint8_t allowComma = bracketed ? 1 : p.allowComma;
    uint8_t allowGreater = bracketed ? 1 : p.allowGreater;
    int32_t operandMinimum = bracketed ? 0 : p.precedence;
    ParseOutcome r = ParseExpression(p.scope, p.local, p.right, allowComma, allowGreater,
                                     operandMinimum, p.consumed, p.code, nullptr);
    if (r != ParseParsed) return p.OperandFailed(r);
    if (p.code == OpConditional) {
        r = p.Expect(PunctColon);
        if (r != ParseParsed) return r;
        // The third operand has no closing token, so the caller's limits on comma and ">" apply
        // again. A minimum of 2 also lets operators of precedence 2 continue inside it.
        r = ParseExpression(p.scope, p.local, p.third, p.allowComma, p.allowGreater, 2,
                            p.consumed, OpConditional, nullptr);
        if (r != ParseParsed) return p.OperandFailed(r);
    } else if (p.code == OpSubscript) {
        r = p.Expect(PunctCloseBracket);
        if (r != ParseParsed) return r;
    }
    // Apply writes its result into `current`, so the left operand has to be moved out first.
    ExprNode left = std::move(p.current);
    return p.Apply(&left, &p.right, &p.third) ? ParseParsed : p.FailApplication();
}

// Applies operators after the operand until one ends the expression.
ParseOutcome ParseOperators(ExpressionParse& p, int32_t minPrecedence) {
    for (;;) {
        size_t mark = p.consumed.size();
        // Finding no operator is the normal end of an expression, so that message goes to a
        // scratch record and `error` stays untouched.
        ErrorRecord scratch;
        int32_t precedence = p.precedence;
        ParseOutcome r = ReadOperatorToken(p.scope, scratch, p.code, precedence, p.castTarget,
                                           p.qualifier, p.op, nullptr, p.consumed, 0);
        if (r == ParseEnd) {
            // the input ran out while looking: what was looked at is not the expression's
            GiveBackTokensSince(p.consumed, mark);
            return ParseParsed;
        }
        if (r < 0) {
            AssignErrorRecord(p.error, scratch);
            return r;
        }
        // after "(" the lookahead's expression is left for the call's first argument
        if (r > 0 || p.code == OpQualifiedName || p.code == OpBaseQualifiedName) return ParseParsed;
        // A type-id cannot continue an operand, so it goes back to the stream for whoever called.
        if (p.code == OpTypeId) {
            GiveBackTokensSince(p.consumed, mark);
            return ParseParsed;
        }
        if (p.code == OpCast) return p.FailAtOperator(kOperandBeforeCast);
        // These range tests rely on the order of the operator codes: a code inserted between the
        // end points would be refused here too.
        if ((p.code >= OpNew && p.code <= OpBitNot) ||
            (p.code >= OpStaticCast && p.code <= OpReinterpretCast))
            return p.FailAtOperator(kUnexpectedLeftOperand);
        p.precedence = precedence;
        // Equal precedence ends the operand, which groups to the left: in a - b - c the call
        // reading b stops at the second "-", and the outer loop applies a - b first. At 2 and 3 an
        // equal operator is taken by the inner call instead, which groups to the right.
        bool ends = precedence < minPrecedence ||
                    (precedence == minPrecedence && minPrecedence != 2 && minPrecedence != 3) ||
                    (p.code == OpComma && !p.allowComma) ||
                    (p.code == OpGreater && !p.allowGreater);
        ParseOutcome unused;
        if (ends) {
            // Reading "(" may have left a lookahead result behind. It is taken and discarded here,
            // because the "(" itself is given back.
            if (p.code == OpParen)
                TakeParenthesisedProbe(false, p.op, p.scope, 0, p.right, p.consumed, unused);
            GiveBackTokensSince(p.consumed, mark);
            return ParseParsed;
        }

        Token op = p.op;
        if (p.code == OpParen) {
            r = ParseCallAfterOperand(p.scope, p.error, p.current, op, p.consumed);
            // Removes the lookahead result if the call's first argument did not use it, so that it
            // does not outlive this "(".
            TakeParenthesisedProbe(false, op, p.scope, 0, p.right, p.consumed, unused);
        } else if (p.code == OpDot || p.code == OpArrow) {
            r = ParseMemberSelection(p.scope, p.error, p.current, p.code, op, p.consumed);
        } else if (p.code == OpIncrement || p.code == OpDecrement) {
            // Prefix and postfix forms share one code; a non-null left operand is what sets the
            // postfix form apart.
            ExprNode left = std::move(p.current);
            if (!p.Apply(&left, &p.right, &p.third)) return p.FailApplication();
            continue;
        } else {
            r = ParseBinaryOperator(p);
            if (r != ParseParsed) return r;
            continue;
        }
        // The callee's count is extended by the tokens read since entry, so an enclosing attempt
        // can compare the whole distance.
        if (r > 0) return p.Fail(r);
        if (r < 0) return r;
    }
}

}  // namespace

// `result` is written only on success; on any other outcome the caller's node is left as it was.
ParseOutcome ParseExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                             uint8_t allowComma, uint8_t allowGreater, int32_t minPrecedence,
                             std::vector<Token>& consumed, uint32_t contextOperator,
                             SymbolRecord* qualifyingClass) {
    if (NestingGuard()) return ParseEnd;
    ProbeMemory memory;
    // The initialisers follow the declaration order of ExpressionParse, so adding or moving a
    // field there means changing this list as well. consumed.size() is the entry mark to which
    // Fail returns.
    ExpressionParse p{scope, error, consumed, allowComma, allowGreater, contextOperator,
                      qualifyingClass, consumed.size(), {}, {}, {}, {}, 0, 0, {}, nullptr, {}};
    p.current.kind = p.right.kind = p.third.kind = NodeExpression;

    ParseOutcome r = ParseFirstOperand(p);
    if (r != ParseParsed) return r;
    r = ParseOperators(p, minPrecedence);
    if (r != ParseParsed) return r;
    result = std::move(p.current);
    return ParseParsed;
}
