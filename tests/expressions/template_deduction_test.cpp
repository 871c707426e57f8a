// Calls of function templates: arguments deduced from the call's argument
// types, speculative instances, and the choice between templates and
// ordinary functions.
#include <gtest/gtest.h>

#include "core/templates.h"
#include "overload_fixture.h"

namespace {

class TemplateDeductionTest : public OverloadTest {
protected:
    // template<class T> <declaration>, its one function parameter's type built
    // from `modifiers` (outermost first) around T.
    SymbolRecord& FunctionTemplate(const char* name, std::vector<uint32_t> modifiers,
                                   const std::string& declaration) {
        // T is the only child, and its type field holds the pattern that deduction matches. That
        // is separate from `declaration`, the text an instance is parsed from, so the table of
        // cases below has to keep the two in step: {ModPointer} goes with "T * x".
        SymbolRecord& t = AppendChildRecord(GlobalSpace, SymFunctionTemplate, name);
        EnterChildName(GlobalSpace, t);
        t.state = 1;
        t.sectionWord.word = 1;
        SymbolRecord& p = AppendChildRecord(t, SymTemplateTypeParam, "T");
        p.sectionWord.number = 0;
        p.type.category = CategoryTemplateParameter;
        // The type refers back to the record that holds it, which is how the pattern says T
        // itself. The address is taken only after the record has its place in the tree.
        p.type.base.record = &p;
        for (uint32_t m : modifiers) p.type.modifiers.emplace_back(m);
        RebuildChildNameMap(t, false);
        t.savedTokens = LexText(declaration);
        return t;
    }
    // The function a call of `name` with the arguments resolves to, or null.
    SymbolRecord* Resolve(const char* name, const std::vector<std::string>& texts) {
        std::vector<ExprNode> arguments = Arguments(texts);
        SymbolRecord* chosen = nullptr;
        int32_t r = ResolveOverload(FindChildByName(GlobalSpace, name), NoObject, arguments, 0,
                                    &chosen, 1, &GlobalSpace, 0);
        // Any non-zero result becomes null, so a test that needs the reason looks at the
        // template's recordList instead.
        return r == 0 ? chosen : nullptr;
    }
};

TEST_F(TemplateDeductionTest, DeducedArgumentsFollowTheParameterPattern) {
    struct Case {
        std::vector<uint32_t> pattern;
        const char* parameter;  // the saved declaration's parameter, as the pattern
        const char* argument;
        const char* instance;
    } cases[] = {
        {{}, "T x", "1", "f<int>"},
        {{}, "T x", "ci", "f<int>"},  // a by-value parameter drops the top-level const
        {{ModReference}, "T & x", "ci", "f<int const>"},
        {{ModPointer}, "T * x", "p", "f<int>"},
        {{}, "T x", "1.5", "f<double>"},
    };
    for (const Case& c : cases) {
        // Every case declares ci, p and a template f again, so the earlier ones have to go first;
        // otherwise the lookup of f could find the previous case's template with its instances.
        ResetGlobalSpace();
        ASSERT_EQ(ParseUnit("extern const int ci ; int * p ;"), ParseEnd);
        SymbolRecord& f = FunctionTemplate("f", c.pattern, std::string("void f ( ") + c.parameter + " ) ;");
        // For p the pattern's pointer is matched against the argument's, which leaves T as int;
        // for ci the reference pattern keeps the const, so T becomes int const.
        SymbolRecord* chosen = Resolve("f", {c.argument});
        ASSERT_NE(chosen, nullptr) << c.argument;
        EXPECT_EQ(PrintedName(*chosen), c.instance) << c.argument;
        // A usable instance has this kind; one whose declaration failed to parse has
        // SymFailedInstance, as the test of h shows.
        EXPECT_EQ(chosen->kind, SymVariable) << c.argument;
        ASSERT_EQ(f.recordList.size(), 1u);
        EXPECT_EQ(Resolve("f", {c.argument}), chosen) << "reused: " << c.argument;
        EXPECT_EQ(f.recordList.size(), 1u);
    }
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(TemplateDeductionTest, OrdinaryFunctionWinsATieWithAnInstance) {
    ASSERT_EQ(ParseUnit("int g ( int x ) ;"), ParseEnd);
    SymbolRecord* ordinary = FindChildByName(GlobalSpace, "g");
    FunctionTemplate("g", {}, "int g ( T x ) ;");
    // Both the ordinary g and g<int> take the int exactly, so the ordinary one is preferred. For
    // 'a' it would need a conversion from char to int while g<char> is exact, so there the
    // instance wins.
    EXPECT_EQ(Resolve("g", {"1"}), ordinary);
    SymbolRecord* instance = Resolve("g", {"'a'"});
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(PrintedName(*instance), "g<char>");
    EXPECT_EQ(Resolve("g", {"1"}), ordinary);  // the instance made for int still loses
    EXPECT_TRUE(Delivery.empty());
}

TEST_F(TemplateDeductionTest, UndeducibleAndFailingTemplatesAreNoCandidates) {
    // T can be deduced as int from the first argument, so an instance is tried; it then fails
    // because `undeclared` names no type.
    SymbolRecord& h = FunctionTemplate("h", {}, "void h ( T x , undeclared y ) ;");
    EXPECT_EQ(Resolve("h", {"1", "2"}), nullptr);
    ASSERT_EQ(h.recordList.size(), 1u);
    SymbolRecord* failed = h.recordList[0];
    EXPECT_EQ(failed->kind, SymFailedInstance);
    EXPECT_FALSE(failed->children.empty());  // kept: the failed parse may refer to them
    // The failed record stays in the list, and a second call with the same arguments adds no
    // further one.
    EXPECT_EQ(Resolve("h", {"1", "2"}), nullptr);
    EXPECT_EQ(h.recordList.size(), 1u);
    EXPECT_EQ(h.recordList[0], failed);

    SymbolRecord& k = FunctionTemplate("k", {}, "void k ( T x ) ;");
    EXPECT_EQ(Resolve("k", {}), nullptr);  // too few arguments to deduce from
    k.sectionWord.word = 0;                 // not deducible
    EXPECT_EQ(Resolve("k", {"1"}), nullptr);
    EXPECT_TRUE(k.recordList.empty());
    EXPECT_TRUE(Delivery.empty());
    EXPECT_TRUE(DiagnosticReports.SpeculationErrorStack.empty());
}

TEST_F(TemplateDeductionTest, TemplateIdPatternFindsTheInstanceAmongTheBases) {
    // template<class U> class Vec; Vec<double>; class D : Vec<double>; class E : D
    SymbolRecord& vec = AppendChildRecord(GlobalSpace, SymClassTemplate, "Vec");
    EnterChildName(GlobalSpace, vec);
    vec.state = 1;
    AppendChildRecord(vec, SymTemplateTypeParam, "U");
    RebuildChildNameMap(vec, false);
    vec.savedTokens = LexText("class Vec { U u ; }");
    ExprNode doubleArgument;
    doubleArgument.kind = NodeTypeArgument;
    doubleArgument.type = MakeFundamentalType(KindDouble);
    std::vector<ExprNode> vecArguments{doubleArgument};
    SymbolRecord* vecDouble = InstantiateTemplate(&vec, error, vecArguments, &GlobalSpace);
    ASSERT_NE(vecDouble, nullptr);
    // GlobalSpace only marks the first pass here: D gets Vec<double> as its base, then E gets D,
    // and the loop leaves `derived` at E.
    SymbolRecord* derived = &GlobalSpace;
    for (const char* name : {"D", "E"}) {
        SymbolRecord& c = AppendChildRecord(GlobalSpace, SymClass, name);
        EnterChildName(GlobalSpace, c);
        BaseEntry base;
        base.baseClass = derived == &GlobalSpace ? vecDouble : derived;
        c.bases.push_back(base);
        derived = &c;
    }
    EXPECT_EQ(GetTemplateOfInstance(vecDouble), &vec);
    EXPECT_EQ(GetTemplateOfInstance(derived), nullptr);
    // E is no instance itself, so the search has to go up through D to reach Vec<double>.
    EXPECT_EQ(FindBaseInstanceOfTemplate(derived, &vec), vecDouble);

    // template<class T> void f(Vec<T>), called with an E: T is double.
    SymbolRecord& f = FunctionTemplate("f", {}, "void f ( T x ) ;");
    // The helper appended T first, so front() is its record. The plain pattern T is replaced by
    // Vec<T>: a template instance type whose single argument refers back to this same record.
    SymbolRecord& t = f.children.front();
    t.type = TypeDesc();
    t.type.category = CategoryTemplateInstance;
    t.type.base.record = &vec;
    ExprNode pattern;
    pattern.kind = NodeTypeArgument;
    pattern.type.category = CategoryTemplateParameter;
    pattern.type.base.record = &t;
    t.type.templateArgs.push_back(pattern);
    std::vector<ExprNode> call(1);
    call[0].kind = NodeExpression;
    // The argument is of class E, not a Vec. Its indirect base Vec<double> is what fits the
    // pattern, and there double stands against T, which gives f<double>.
    call[0].type = MakeRecordType(derived);
    SymbolRecord* instance = DeduceFunctionTemplateArguments(&GlobalSpace, &f, call);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(PrintedName(*instance), "f<double>");
    EXPECT_TRUE(DiagnosticReports.SpeculationErrorStack.empty());
}

}  // namespace
