// Operand conversion: decides whether a conversion is allowed under a mode and
// rewrites the node into a converted constant, a cast node, a conversion-function
// call or a conversion temporary.
#include "parser/expressions/operand_conversion.h"

#include "core/class_relations.h"
#include "core/conversion_checks.h"
#include "core/operator_codes.h"
#include "core/type_queries.h"
#include "parser/declarations/declaration_services.h"
#include "parser/expressions/constant_folding.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_application.h"
#include "parser/statements/statement_services.h"

namespace {

// Accepted means the conversion is allowed but the node is still to be built by FinishConversion.
// Finished means the rule has already replaced the node, so ConvertOperand must not wrap it again.
enum Verdict { Refused, Accepted, Finished };

bool IsVoidOrFloating(uint32_t kind) {
    return kind == KindVoid || kind == KindFloat || kind == KindDouble;
}

bool IsIntegralKind(uint32_t kind) {
    // The range test relies on the kinds from KindChar to KindUnsignedLong being numbered without
    // a non-integral kind between them.
    return kind == KindBool || (kind >= KindChar && kind <= KindUnsignedLong);
}

bool LastEntryIsConst(const TypeDesc& t) {
    // Entry 0 is the outermost modifier and the last one sits next to the base type, so for a
    // pointer to a const class this finds the const of the class, not of the pointer.
    return !t.modifiers.empty() && t.modifiers.back().kind == ModConst;
}

bool IsBitField(const TypeDesc& t) { return GetBitFieldWidth(t) != 0; }

// A source's const pointee needs a const pointee in the target.
bool KeepsPointeeConst(const TypeDesc& source, const TypeDesc& target) {
    // A qualifier value of 1 is the const case. A source whose pointee is not const passes
    // whatever the target says.
    return GetPointeeCvQualifier(source) != 1 || GetPointeeCvQualifier(target) == 1;
}

TypeDesc WithoutFirstModifier(const TypeDesc& t) {
    TypeDesc out = t;
    if (!out.modifiers.empty()) out.modifiers.erase(out.modifiers.begin());
    return out;
}

// A plain arithmetic value converted to its own type by a conversion that
// accepts every arithmetic source: nothing to do, and no copy of the operand.
bool IsUnchangedArithmetic(const ExprNode& node, const TypeDesc& target, uint32_t mode) {
    // The named casts other than static are left out on purpose: they must still reach their own
    // rules, which refuse a plain int to int conversion.
    bool acceptsArithmetic = mode == ConvertImplicit || mode == ConvertCStyle ||
                             mode == ConvertStatic || mode == ConvertImplicitNoConst;
    const TypeDesc& t = node.type;
    return acceptsArithmetic && t.category == CategoryFundamental && t.modifiers.empty() &&
           t.base.word != KindVoid && CompareTypes(t, target) == 0;
}

// The cast node over the operand (its address for a reference target), with a
// chain of base-class steps when a path is given.
bool BuildCastNode(ExprNode& node, const TypeDesc& target, const BasePath* path, uint32_t mode,
                   SymbolRecord* scope) {
    bool reference = IsReferenceType(target);
    ExprNode inner;
    if (reference) {
        // A reference target is built as address, cast, dereference: the cast works on a pointer
        // to the operand and WrapInDereference turns the result back into an object. Failing to
        // take the address is the one way this function fails, and the node has not been moved
        // from by then.
        if (!ApplyPrefixOperator(OpBitAnd, node, inner, nullptr, scope)) return false;
    } else {
        inner = std::move(node);  // replaced by the cast below
    }
    uint32_t code = CastCodeOfMode(mode);
    if (path) {
        // Decided once, before the loop: for a reference target the operand is already an address,
        // so its steps are pointer casts too.
        bool pointer = ClassifyPointerType(inner.type) != NotAPointer;
        // The path is walked from back to front and each step wraps the one before. A path holding
        // A, B over operand x gives target(A(B(x))).
        for (auto it = path->rbegin(); it != path->rend(); ++it) {
            TypeDesc stepType = MakeRecordType(*it);
            if (pointer) stepType.modifiers.emplace_back(ModPointer);
            ExprNode step = MakeOperatorNode(code, stepType, true);
            step.count.word = mode == ConvertToBaseAlongPath ? 1 : 0;  // one step of the mark
            step.children.push_back(std::move(inner));
            inner = std::move(step);
        }
    }
    ExprNode cast = MakeOperatorNode(code, target, GetClassOfType(target) != nullptr);
    cast.count.word = mode == ConvertToBaseAlongPath ? 1 : 0;
    cast.children.push_back(std::move(inner));
    if (reference) WrapInDereference(cast);
    node = std::move(cast);
    return true;
}

// The accepted conversion's node: unchanged, a converted constant or a cast node.
bool FinishConversion(ExprNode& node, const TypeDesc& target, const BasePath* path,
                      uint32_t mode, SymbolRecord* scope) {
    // Equal types need no node at all, so a permitted conversion to the same type leaves the
    // operand as it is.
    if (CompareTypes(node.type, target) == 0) return true;
    uint32_t targetKind = GetBasicTypeCode(target);
    bool arithmeticTarget = (targetKind != NoBasicType && targetKind != KindVoid) ||
                            IsBitField(target) || GetEnumOfType(target);
    // A constant is folded into the target type instead of being wrapped, so it stays usable as a
    // constant. Pointer targets are not arithmetic, so a constant 0 converted to a pointer still
    // gets a cast node.
    if (node.valueClass == ValueConstant && arithmeticTarget) {
        FoldConstantConversion(node, target);
        return true;
    }
    return BuildCastNode(node, target, path, mode, scope);
}

// Works out the target class d and source class s for the pointer and reference forms. Any other
// target leaves both null and is refused below.
Verdict DynamicCast(const ExprNode& node, const TypeDesc& target) {
    SymbolRecord* d = nullptr;
    SymbolRecord* s = nullptr;
    bool constSource = false;
    if (ClassifyPointerType(target) != NotAPointer) {
        d = StripToPointee(target);
        s = StripToPointee(node.type);
        constSource = LastEntryIsConst(node.type);
    } else if (IsReferenceType(target)) {
        if (!node.lvalue) return Refused;
        d = GetRecordBehindOneLevel(target);
        s = GetClassOfType(node.type);
        constSource = GetObjectCvQualifier(node.type) == 1;
    }
    if (!d || !s || s->slotCount == 0) return Refused;
    // The source has to be a base of the target, which is the downward direction. NotABase alone
    // is refused here; an ambiguous relation passes.
    if (BaseRelationOf(s, d) == NotABase) return Refused;
    return constSource && !LastEntryIsConst(target) ? Refused : Accepted;
}

Verdict ConstCast(const ExprNode& node, const TypeDesc& target) {
    if (ClassifyPointerType(target) != NotAPointer)
        return ClassifyPointerType(node.type) != NotAPointer &&
                       CheckQualificationConversion(node.type, target) != 0
                   ? Accepted
                   : Refused;
    if (IsReferenceType(target))
        return node.lvalue && CompareTypesAfterFirstModifier(target, node.type) != 0 ? Accepted
                                                                                     : Refused;
    // Targets that are neither pointers nor references end here, so a const cast to a plain value
    // type is refused.
    return Refused;
}

Verdict ReinterpretCast(const ExprNode& node, const TypeDesc& target) {
    uint32_t sourceKind = GetBasicTypeCode(node.type);
    bool sourcePointer = ClassifyPointerType(node.type) != NotAPointer;
    if (IsReferenceType(target)) {
        // The reference form goes through the operand's address, which a bit-field does not have.
        if (!node.lvalue || IsBitField(node.type)) return Refused;
        bool constSource = !node.type.modifiers.empty() && node.type.modifiers[0].kind == ModConst;
        // Entry 0 of the target is the reference itself, so its const is looked for at entry 1,
        // while the source's own const is at entry 0.
        if (constSource && (target.modifiers.size() < 2 || target.modifiers[1].kind != ModConst))
            return Refused;
        return Accepted;
    }
    if (ClassifyPointerType(target) != NotAPointer) {
        if (sourcePointer) return Accepted;
        if (IsVoidOrFloating(sourceKind)) return Refused;
        return IsIntegralKind(sourceKind) || IsBitField(node.type) ? Accepted : Refused;
    }
    uint32_t targetKind = GetBasicTypeCode(target);
    // Towards an integral or bit-field target the source must be a pointer; an int to long
    // conversion is refused in this mode.
    return sourcePointer && (IsIntegralKind(targetKind) || IsBitField(target)) ? Accepted : Refused;
}

// The rules shared by the implicit, C-style and static conversions.
struct StandardConversion {
    const TypeDesc& target;
    // The caller's base path, or null. When it is null, ConvertClassObject has the search fill
    // localPath instead.
    BasePath* givenPath;
    uint32_t mode;        // 0, 1 or 2 after mapping modes 6 and 8
    bool accessChecks;    // off in mode 6
    bool constTests;      // off in mode 8
    bool toBaseAlongPath; // mode 6: no abstract-class test
    SymbolRecord* scope;
    BasePath localPath;
    // Points at givenPath or at localPath inside this same object, so the object must stay alive
    // and in place until FinishConversion has read the path.
    const BasePath* usedPath = nullptr;
};

// Tries the same class or a base class first, by value or behind one level, and turns to a
// conversion function if the target is no class or not a base of the source.
Verdict ConvertClassObject(ExprNode& node, StandardConversion& c, SymbolRecord* s) {
    const TypeDesc& target = c.target;
    SymbolRecord* d = GetClassOfType(target);
    bool indirect = false;
    if (!d) {
        d = GetRecordBehindOneLevel(target);
        indirect = d != nullptr;
    }
    if (d && !indirect && (d->flags & FlagAbstract) && !c.toBaseAlongPath) return Refused;
    if (d) {
        // Starting from UniqueBase lets a conversion to the same class skip the path search and
        // the access check.
        uint32_t relation = UniqueBase;
        if (d != s)
            relation = FindBaseClassPath(d, s, c.givenPath, c.givenPath ? nullptr : &c.localPath,
                                         nullptr, nullptr);
        // An ambiguous base refuses at once; the class's conversion functions are not tried as a
        // way out.
        if (relation == AmbiguousBase) return Refused;
        if (relation == UniqueBase) {
            const BasePath* path = c.givenPath ? c.givenPath : &c.localPath;
            if (c.accessChecks && d != s && !CheckAccessFromContext(d, s, *path, c.scope))
                return Refused;
            if (indirect) {
                if (!node.lvalue) return Refused;
                // The C-style mode may drop const here. Implicit and static conversions may not,
                // unless the const tests are switched off.
                if (c.constTests && c.mode != ConvertCStyle && GetObjectCvQualifier(node.type) == 1 &&
                    GetObjectCvQualifier(target) != 1)
                    return Refused;
            }
            // For the same class the path stays null, so BuildCastNode adds no base steps.
            if (d != s) c.usedPath = path;
            return Accepted;
        }
    }
    // A conversion function of the class.
    ExprNode object = node;
    SymbolRecord* function = nullptr;
    // The implicit mode searches under OpCast and the C-style and static modes under OpStaticCast,
    // so the code tells FindOperatorFunction which kind of conversion is wanted.
    uint32_t code = c.mode == ConvertImplicit ? OpCast : OpStaticCast;
    int32_t found = FindOperatorFunction(code, &target, nullptr, &object, &function, c.scope);
    // Without a conversion function, a C-style cast of an lvalue to a reference is still accepted
    // and becomes a plain cast through the address.
    if (found == NoOperatorFunction)
        return c.mode == ConvertCStyle && node.lvalue && IsReferenceType(target) ? Accepted : Refused;
    if (found != OperatorFunctionChosen || !function) return Refused;
    ExprNode call;
    call.kind = NodeExpression;
    call.valueClass = ValueCall;
    call.type = target;
    if (IsReferenceType(target)) {
        // The call's type is the referred type, with the reference expressed by the lvalue mark
        // alone.
        call.type = WithoutFirstModifier(target);
        call.lvalue = 1;
    } else {
        call.lvalue = GetClassOfType(target) ? 1 : 0;
    }
    call.children.push_back(MakeFunctionNode(function));
    call.children.push_back(std::move(object));
    // Counts arguments beyond the function and the object, hence 0. It is set before
    // BuildDestructorCall receives the child list, so a destructor entry does not enter the count.
    call.count.word = 0;
    // A returned class object is a temporary that is destroyed after use.
    if (GetClassOfType(call.type) && !IsReferenceType(target)) {
        ExprNode returned = MakePlaceholder(PlaceholderObject, call.type, true);
        ErrorRecord scratch;
        if (!BuildDestructorCall(returned, scratch, call.children, c.scope, 1, 0)) return Refused;
    }
    BindVirtualCallStatically(call);
    node = std::move(call);
    return Finished;
}

// Handles non-class sources, since StandardRules sends class objects to ConvertClassObject first.
// An lvalue is bound directly where its type permits; otherwise a converted temporary is built for
// a const reference.
Verdict ConvertToReference(ExprNode& node, StandardConversion& c) {
    TypeDesc referred = WithoutFirstModifier(c.target);
    bool constReference = GetObjectCvQualifier(referred) == 1;
    if (node.lvalue) {
        if (IsBitField(node.type)) return Refused;
        if (c.mode == ConvertCStyle) return Accepted;
        if (c.constTests && GetObjectCvQualifier(node.type) == 1 && !constReference) return Refused;
        // A result of 1 means the lvalue cannot be bound directly, so it drops through to the
        // temporary. An int lvalue for a const double reference takes that way.
        if (CompareTypes(referred, node.type) != 1) return Accepted;
    }
    // Only a const reference binds to a temporary.
    if (!constReference) return Refused;
    if (GetClassOfType(referred)) return Refused;
    ExprNode value = node;
    // The value is first converted implicitly to the referred type, on a copy, so a refusal here
    // or in the constructor call leaves the operand alone.
    if (!ConvertOperand(value, referred, nullptr, ConvertImplicit, c.scope)) return Refused;
    ExprNode temporary;
    temporary.kind = NodeExpression;
    temporary.valueClass = ValueTemporary;
    temporary.lvalue = 1;
    temporary.type = referred;
    ExprNode object = MakePlaceholder(PlaceholderObject, referred, true);
    if (!BuildConstructorCall(object, value, nullptr, temporary.children, c.scope, 1)) return Refused;
    // Unlike a call node, a temporary counts all its children.
    temporary.count.word = static_cast<uint32_t>(temporary.children.size());
    node = std::move(temporary);
    return Finished;
}

Verdict ConvertToPointer(const ExprNode& node, StandardConversion& c, uint32_t targetClass) {
    const TypeDesc& target = c.target;
    uint32_t sourceKind = GetBasicTypeCode(node.type);
    if (IsVoidOrFloating(sourceKind)) return Refused;
    // The C-style mode accepts what is left after void and floating sources. Mode 6 has been
    // mapped to it, so the checks below run for implicit and static conversions.
    if (c.mode == ConvertCStyle) return Accepted;
    if (IsIntZeroConstant(node)) return Accepted;
    uint32_t sourceClass = ClassifyPointerType(node.type);
    if (sourceClass == NotAPointer && !IsArrayType(node.type)) return Refused;
    if (targetClass == PointerToVoid) {
        // A pointer to member does not convert to a void pointer, nor back from one in the static
        // branch below.
        if (sourceClass == PointerToMember) return Refused;
        return !c.constTests || KeepsPointeeConst(node.type, target) ? Accepted : Refused;
    }
    if (c.mode == ConvertStatic && sourceClass == PointerToVoid) {
        if (targetClass == PointerToMember) return Refused;
        return !c.constTests || KeepsPointeeConst(node.type, target) ? Accepted : Refused;
    }
    // 0 means the types differ in more than qualifiers, and 2 means const would be lost. With the
    // const tests off, 2 is accepted like the other non-zero results.
    uint32_t q = CheckQualificationConversion(node.type, target);
    if (c.constTests && q == 2) return Refused;
    if (q != 0) return Accepted;
    SymbolRecord* d = StripToPointee(target);
    SymbolRecord* s = StripToPointee(node.type);
    if (!d || !s) return Refused;
    // First the upward direction: the target class is looked for among the bases of the source
    // class.
    uint32_t relation = FindBasePath(d, s, c.localPath);
    if (relation == AmbiguousBase) return Refused;
    if (relation == UniqueBase) {
        // This does not ask accessChecks, because the mode that switches it off has already
        // returned as C-style.
        if (!CheckAccessFromContext(d, s, c.localPath, c.scope)) return Refused;
        c.usedPath = &c.localPath;
    } else {
        // Not an upward conversion, so it can be a downward one, which the static mode alone may
        // do and which needs a unique base. No path is recorded, so the result is a single cast
        // node.
        if (c.mode == ConvertImplicit) return Refused;
        if (BaseRelationOf(s, d) != UniqueBase) return Refused;
    }
    if (c.constTests && LastEntryIsConst(node.type) && !LastEntryIsConst(target)) return Refused;
    return Accepted;
}

Verdict ConvertToOther(const ExprNode& node, const StandardConversion& c) {
    const TypeDesc& target = c.target;
    SymbolRecord* targetEnum = GetEnumOfType(target);
    // An implicit conversion into an enumeration needs the same enumeration as source; an int is
    // refused here but passes in the static and C-style modes.
    if (c.mode == ConvertImplicit && targetEnum && GetEnumOfType(node.type) != targetEnum)
        return Refused;
    uint32_t sourceKind = GetBasicTypeCode(node.type);
    if (sourceKind == KindVoid) return Refused;
    if (sourceKind != NoBasicType || IsBitField(node.type) || GetEnumOfType(node.type))
        return Accepted;
    uint32_t targetKind = GetBasicTypeCode(target);
    // Sources without an arithmetic, bit-field or enumeration type, such as pointers, arrive here.
    // They convert to bool in all three modes, to other non-floating targets just in the C-style
    // mode.
    if (targetKind == KindFloat || targetKind == KindDouble) return Refused;
    return c.mode == ConvertCStyle || targetKind == KindBool ? Accepted : Refused;
}

// The order matters. A void target accepts anything, class objects included, and class sources
// come before the reference test because ConvertClassObject treats references itself.
Verdict StandardRules(ExprNode& node, StandardConversion& c) {
    if (GetBasicTypeCode(c.target) == KindVoid) return Accepted;
    if (SymbolRecord* s = GetClassOfType(node.type)) return ConvertClassObject(node, c, s);
    if (IsReferenceType(c.target)) return ConvertToReference(node, c);
    // A non-class value is not turned into a class object here; constructors are not considered.
    if (GetClassOfType(c.target)) return Refused;
    // Relies on NotAPointer being zero, so any pointer class enters the branch.
    if (uint32_t k = ClassifyPointerType(c.target)) return ConvertToPointer(node, c, k);
    return ConvertToOther(node, c);
}

}  // namespace

uint32_t CastCodeOfMode(uint32_t mode) {
    switch (mode) {
    case ConvertStatic: return OpStaticCast;
    case ConvertDynamic: return OpDynamicCast;
    case ConvertConst: return OpConstCast;
    case ConvertReinterpret: return OpReinterpretCast;
    // Implicit, C-style, retyping and base-path conversions share the plain cast code.
    default: return OpCast;
    }
}

TypeDesc DecayedArrayType(const TypeDesc& t) {
    TypeDesc out = t;
    // Only the outermost array level decays: an array of arrays becomes a pointer to the inner
    // array. The argument is cleared because a pointer entry has no use for the array's.
    if (!out.modifiers.empty() && out.modifiers[0].kind == ModArray) {
        out.modifiers[0].kind = ModPointer;
        out.modifiers[0].argument.word = 0;
    }
    return out;
}

bool ConvertOperand(ExprNode& node, const TypeDesc& target, BasePath* path, uint32_t mode,
                    SymbolRecord* scope) {
    // Retyping consults no rules. The array decay below depends on this: its recursive call stops
    // at this line.
    if (mode == ConvertRetype) return BuildCastNode(node, target, path, mode, scope);
    if (IsUnchangedArithmetic(node, target, mode)) return true;
    // A refusal leaves the node untouched. Only the decay of a function or an
    // array and the conversions to a reference can change the operand before
    // they refuse, so only they work on a copy; every other conversion
    // rewrites the node once it is accepted, which keeps a chain of
    // conversions (a == b == c ...) linear.
    bool onCopy = IsFunctionType(node.type) || IsArrayType(node.type) || IsReferenceType(target);
    ExprNode copy;
    if (onCopy) copy = node;
    ExprNode& work = onCopy ? copy : node;
    if (IsFunctionType(work.type)) {
        ExprNode address;
        if (!ApplyPrefixOperator(OpBitAnd, work, address, nullptr, scope)) return false;
        // A function operand is replaced by its address before the rules run, so they see a
        // pointer.
        work = std::move(address);
    }
    if (IsArrayType(work.type) && !IsReferenceType(target) &&
        !ConvertOperand(work, DecayedArrayType(work.type), nullptr, ConvertRetype, scope))
        return false;

    Verdict verdict;
    const BasePath* usedPath = nullptr;
    // The flags are taken from the original mode, before c.mode is mapped to one of the three
    // standard modes below.
    StandardConversion c{target, path, mode, mode != ConvertToBaseAlongPath,
                         mode != ConvertImplicitNoConst, mode == ConvertToBaseAlongPath, scope, {}};
    switch (mode) {
    case ConvertDynamic: verdict = DynamicCast(work, target); break;
    case ConvertConst: verdict = ConstCast(work, target); break;
    case ConvertReinterpret: verdict = ReinterpretCast(work, target); break;
    default:
        // Only c.mode is mapped. FinishConversion still gets the original mode, which
        // BuildCastNode needs to mark the steps of a base-path conversion.
        if (mode == ConvertToBaseAlongPath) c.mode = ConvertCStyle;
        if (mode == ConvertImplicitNoConst) c.mode = ConvertImplicit;
        verdict = StandardRules(work, c);
        usedPath = c.usedPath;
        break;
    }
    if (verdict == Refused) return false;
    // Finished skips this call, since the rule has already stored its call or temporary in the
    // node.
    if (verdict == Accepted && !FinishConversion(work, target, usedPath, mode, scope)) return false;
    if (onCopy) node = std::move(copy);
    return true;
}
