// Overload resolution: each candidate of a name is matched against the
// arguments on its own copy of them, scored by the fractions of its parameters
// matched exactly, up to qualification and by standard conversions, and the
// best score is chosen.
#include <cstring>

#include "core/compile_state.h"
#include "core/internal_names.h"
#include "core/name_lookup.h"
#include "core/templates.h"
#include "core/type_queries.h"
#include "parser/expressions/operand_conversion.h"
#include "parser/expressions/overload_resolution.h"

namespace {

// The "..." of a parameter list is an entry of its own, recognised by its reserved name, so it
// counts in the size of the list.
bool IsEllipsis(const ParamDesc& p) { return p.name == EllipsisParamName; }

// No modifier but a const or volatile entry.
bool IsPlainOrCvOnly(const TypeDesc& t) {
    for (const TypeModifier& m : t.modifiers)
        if (m.kind != ModConst && m.kind != ModVolatile) return false;
    return true;
}

// A default exists either as a compiled node or as saved tokens still to be compiled;
// MatchArguments compiles the tokens when a call first needs them.
bool HasDefault(const ParamDesc& p) {
    return p.defaultArgument.kind != NodeEmpty || !p.defaultTokens.empty();
}

// The promotion an argument passed through "..." undergoes.
void PromoteForEllipsis(ExprNode& argument, SymbolRecord* scope) {
    const TypeDesc& t = argument.type;
    TypeDesc target;
    if (IsArrayType(t)) {
        target = DecayedArrayType(t);
    } else if (GetBitFieldWidth(t) != 0) {
        // Tested before the fundamental kinds, so a bit field becomes int whatever its declared
        // kind.
        target = MakeFundamentalType(KindInt);
    } else if (t.category == CategoryFundamental && IsPlainOrCvOnly(t)) {
        switch (t.base.word) {
        case KindBool: case KindChar: case KindUnsignedChar: case KindShort:
        case KindUnsignedShort: target = MakeFundamentalType(KindInt); break;
        case KindFloat: target = MakeFundamentalType(KindDouble); break;
        // Kinds not listed, such as int or double, pass through "..." unconverted.
        default: return;
        }
    } else {
        return;
    }
    ConvertOperand(argument, target, nullptr, ConvertCStyle, scope);
}

// The comparison also fails for names shorter than the prefix, so no length check is needed.
bool IsTemplateInstance(const SymbolRecord& r) {
    return r.name.compare(0, TemplateInstancePrefixLength, TemplateInstancePrefix) == 0;
}

// A constructor whose first parameter refers to its own class, with no
// further parameter or a defaulted second one.
bool IsCopyConstructor(SymbolRecord& candidate, const std::vector<ParamDesc>& parameters) {
    SymbolRecord* parent = candidate.parent;
    if (!parent || parent->kind != SymClass) return false;
    if (!NamesMatchIgnoringTilde(candidate.name, parent->name)) return false;
    if (parameters.empty() || GetRecordBehindOneLevel(parameters[0].type) != parent) return false;
    return parameters.size() == 1 || HasDefault(parameters[1]);
}

// Each field is a count divided by the number of parameters, the implicit object included: one
// exact and one standard match out of two give 0.5, 0, 0.5. The three may add up to less than 1,
// because rank 3 matches are not counted.
struct Score {
    double identical = 0, qualification = 0, standard = 0;
    // the first argument taken by "..."; an ellipsis match ranks below any other
    uint32_t ellipsisArgument = NoEllipsisArgument;
};

// -1 a below b, 0 equal, 1 a above b.
int CompareScores(const Score& a, const Score& b) {
    // The later "..." starts taking arguments, the better, and NoEllipsisArgument is the largest
    // value. For a call (1, 2), f(int, ...) scores identical 1 with ellipsis index 1, yet loses
    // here to f(int, long), which scores only 0.5.
    if (a.ellipsisArgument != b.ellipsisArgument)
        return a.ellipsisArgument > b.ellipsisArgument ? 1 : -1;
    const double av[] = {a.identical, a.qualification, a.standard};
    const double bv[] = {b.identical, b.qualification, b.standard};
    // Strictly in order of importance: a lower field decides only when those before it are equal.
    // Exact comparison of doubles works because equal ratios, such as 1/2 and 2/4, divide to the
    // same value.
    for (int i = 0; i < 3; ++i)
        if (av[i] != bv[i]) return av[i] > bv[i] ? 1 : -1;
    return 0;
}

// Matches one candidate on `working`; false when it is not viable.
bool ScoreCandidate(SymbolRecord& candidate, int32_t objectState, std::vector<ExprNode>& working,
                    SymbolRecord* scope, Score& score) {
    std::vector<ParamDesc>* parameters = ParametersOf(candidate);
    if (!parameters) return false;
    // For a copy constructor converting constructors are switched off; otherwise an argument of
    // another type could be turned into the class first, merely to be copied.
    uint8_t noUser = IsCopyConstructor(candidate, *parameters) ? 1 : 0;
    uint32_t e = 0, s = 0, q = 0;
    if (!MatchArguments(*parameters, working, 0, noUser, e, s, q, scope, &score.ellipsisArgument))
        return false;
    uint32_t n = static_cast<uint32_t>(parameters->size());
    uint32_t qualifier = ThisAbsent;
    SymbolRecord probe;
    if (candidate.parent && candidate.parent->kind == SymClass) {
        // GetEnclosingClass reads the member function from a scope inside it.
        probe.parent = &candidate;
        GetEnclosingClass(&probe, &qualifier);
    }
    // The object counts as one more parameter. For g(int) and g(int) const called with an int on a
    // plain object, the first scores 2/2 identical and the second 1/2 identical and 1/2
    // qualification, so the plain one wins; on a const object only the const one is viable.
    if (qualifier == ThisConst) {
        ++n;
        if (objectState == ConstObject) ++e; else ++q;
        if (objectState == NoObject) return false;
    } else if (qualifier == ThisPlain) {
        if (objectState == ConstObject || objectState == NoObject) return false;
        ++n;
        ++e;
    }
    // No parameters and no object is a perfect match, and the division below would be 0/0.
    if (n == 0) {
        score.identical = 1;
        return true;
    }
    score.identical = double(e) / n;
    score.qualification = double(q) / n;
    score.standard = double(s) / n;
    return true;
}

bool Contains(const std::vector<SymbolRecord*>& records, SymbolRecord* r) {
    for (SymbolRecord* s : records)
        if (s == r) return true;
    return false;
}

std::vector<SymbolRecord*> CandidatesFrom(SymbolRecord& r, uint8_t byTemplateName) {
    return byTemplateName ? TemplateNamedRecordsFrom(r) : SameNamedRecordsFrom(r);
}

}  // namespace

// The pointer leads into the record itself, not to a copy, so a default compiled during matching
// stays compiled for later calls.
std::vector<ParamDesc>* ParametersOf(SymbolRecord& function) {
    if (function.type.modifiers.empty() || function.type.modifiers[0].kind != ModFunction)
        return nullptr;
    return &function.type.modifiers[0].parameters;
}

// Walks the parameters with `a` as the next unused argument. On false, `arguments` may already be
// partly converted or extended, so a caller that tries several candidates must pass a fresh copy
// each time.
bool MatchArguments(std::vector<ParamDesc>& parameters, std::vector<ExprNode>& arguments,
                    uint32_t first, uint8_t noUserConversion, uint32_t& identical,
                    uint32_t& standard, uint32_t& qualification, SymbolRecord* scope,
                    uint32_t* ellipsisArgument) {
    identical = standard = qualification = 0;
    if (ellipsisArgument) *ellipsisArgument = NoEllipsisArgument;
    size_t a = first;
    for (ParamDesc& p : parameters) {
        if (IsEllipsis(p)) {
            // The ellipsis counts as identical even when no argument is left for it;
            // `ellipsisArgument` then stays NoEllipsisArgument.
            ++identical;
            if (ellipsisArgument && a < arguments.size())
                *ellipsisArgument = static_cast<uint32_t>(a - first);
            for (; a < arguments.size(); ++a) PromoteForEllipsis(arguments[a], scope);
            return true;
        }
        if (a >= arguments.size()) {
            if (!HasDefault(p)) return false;
            if (p.defaultArgument.kind == NodeEmpty && !CompileDefaultArgument(p)) return false;
            ++identical;
            arguments.push_back(p.defaultArgument);
            // Stepping past the appended default makes the next parameter need its own. With
            // f(int, int = 1, int = 2) and one argument, the list grows to 2 and then 3, and `a`
            // follows.
            a = arguments.size();
            continue;
        }
        switch (RankArgumentConversion(p.type, arguments[a], noUserConversion, scope, 0)) {
        case RankIdentical: ++identical; break;
        case RankStandard: ++standard; break;
        case RankQualification: ++qualification; break;
        case RankImpossible: return false;
        // Rank 3 keeps the candidate viable but adds to no count, which lowers its fractions.
        default: break;
        }
        ++a;
    }
    // Arguments left over without an ellipsis to take them make the candidate not viable.
    return a >= arguments.size();
}

// `first` must not exceed the number of arguments; those before it are neither matched nor
// changed.
int32_t ResolveOverload(SymbolRecord* candidate, int32_t objectState,
                        std::vector<ExprNode>& arguments, uint32_t first, SymbolRecord** chosen,
                        uint8_t allowExplicit, SymbolRecord* scope, uint8_t byTemplateName) {
    if (!candidate) return OverloadNoneViable;
    bool isNew = candidate->name == "new";
    bool triedDefaultNew = false;
    SymbolRecord* best = nullptr;
    bool bestIsInstance = false, ambiguous = false;
    Score bestScore;
    std::vector<ExprNode> bestArguments;
    // The candidates are collected in one walk of the child list each.
    std::vector<SymbolRecord*> candidates = CandidatesFrom(*candidate, byTemplateName);
    // Instances scored already: one made by deduction is scored at once and may
    // also be met again in the walk.
    std::vector<SymbolRecord*> scored;
    for (size_t i = 0; i < candidates.size(); ++i) {
        SymbolRecord* current = candidates[i];
        if (current->kind == SymFunctionTemplate) {
            // templates take part through the instances deduction makes
            std::vector<ExprNode> working(arguments.begin() + first, arguments.end());
            current = DeduceFunctionTemplateArguments(scope, current, working);
            if (!current) continue;
        }
        SymbolRecord& r = *current;
        // Scoring the same instance twice would tie it with itself and report a false ambiguity.
        if (r.kind == SymVariable && (!(r.flags & FlagExplicit) || allowExplicit) &&
            !(IsTemplateInstance(r) && Contains(scored, &r))) {
            if (IsTemplateInstance(r)) scored.push_back(&r);
            std::vector<ExprNode> working(arguments.begin() + first, arguments.end());
            Score score;
            if (ScoreCandidate(r, objectState, working, scope, score)) {
                bool instance = IsTemplateInstance(r);
                int order = best ? CompareScores(score, bestScore) : 1;
                if (order == 0) {
                    // On a tie an ordinary function replaces an instance, and two of the same sort
                    // are ambiguous. In the remaining case, an instance tying with an ordinary
                    // best, nothing changes.
                    if (bestIsInstance && !instance) order = 1;
                    else if (bestIsInstance == instance) ambiguous = true;
                }
                if (order > 0) {
                    best = &r;
                    bestScore = score;
                    bestIsInstance = instance;
                    bestArguments = std::move(working);
                    // A strictly better candidate settles earlier ties: identical scores of 0.5,
                    // 0.5 and 1 end with the third chosen.
                    ambiguous = false;
                }
            }
        }
        if (i + 1 == candidates.size() && !best && isNew && !triedDefaultNew &&
            CurrentCompile.DefaultNewFunction) {
            // The flag allows this second round only once, so the loop ends even if the default
            // "new" does not match either.
            triedDefaultNew = true;
            candidates = CandidatesFrom(*CurrentCompile.DefaultNewFunction, byTemplateName);
            // The loop's ++i wraps this to 0, so the replaced list is walked from its start.
            i = static_cast<size_t>(-1);
        }
    }
    if (!best) return OverloadNoneViable;
    if (ambiguous) return OverloadAmbiguous;
    if (chosen) *chosen = best;
    // Only a success reaches this point. The leading entries stay, such as the function and object
    // of a call node when `first` is 2, and the winner's converted arguments and defaults follow
    // them.
    arguments.resize(first);
    for (ExprNode& a : bestArguments) arguments.push_back(std::move(a));
    return OverloadChosen;
}
