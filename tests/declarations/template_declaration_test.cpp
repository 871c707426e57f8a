// Template declarations: the records of class and function templates, their
// parameter lists and defaults, the saved declarations, and the refusals.
#include "unit_fixture.h"

#include "core/diagnostic_codes.h"

using namespace units;

namespace {

// Parses template declarations and checks the records they leave in the symbol tree and the
// diagnostics that reach Delivery. A template's parameters are the children of its record, and its
// declaration is kept as saved tokens, which the helpers below turn into strings for comparison.
// Most tests go through ParseUnit; a few feed the text and call ParseTemplateDeclaration directly
// to see its outcome and error record. The tree and Delivery are shared and keep growing, so tests
// that loop over unrelated texts reset both before each one.
class TemplateDeclarationTest : public UnitTest {
protected:
    static const SymbolRecord* Find(const char* name, const SymbolRecord& scope = GlobalSpace) {
        return FindChildByName(scope, name);
    }
    // Each parameter as "kind name" with its default tokens after "=".
    static std::vector<std::string> Parameters(const SymbolRecord& templ) {
        std::vector<std::string> out;
        for (const SymbolRecord& p : templ.children) {
            // A type parameter prints as "class" even where the text says "typename".
            std::string s = p.kind == SymTemplateTypeParam ? "class " + p.name
                                                           : TypeText(p.type) + " " + p.name;
            // The saved default includes the token that ended it, so strings here finish with ","
            // or ">", as in "int N = 4 >".
            if (!p.secondSavedTokens.empty()) s += " =";
            for (const Token& t : p.secondSavedTokens) s += " " + t.text;
            out.push_back(s);
        }
        return out;
    }
    // A type written out, with an unbound template parameter by its name.
    static std::string TypeText(const TypeDesc& type) {
        // An unbound template parameter is written by the name of the record its type refers to;
        // other types go through the ordinary printer.
        if (type.category != CategoryTemplateParameter) return Declaration(type, "");
        std::string s = type.base.record->name;
        // The modifier nearest the base type is stored last, so walking backwards prints "const
        // U&" as "U const &". A modifier not expected here shows as "?" and makes the comparison
        // fail visibly.
        for (auto m = type.modifiers.rbegin(); m != type.modifiers.rend(); ++m)
            s += m->kind == ModPointer ? " *" : m->kind == ModReference ? " &"
                 : m->kind == ModConst ? " const" : " ?";
        return s;
    }
    static std::string Saved(const SymbolRecord& templ) {
        // Tokens are joined by single spaces, so the spacing and line breaks of the source do not
        // matter.
        std::string s;
        for (const Token& t : templ.savedTokens) s += (s.empty() ? "" : " ") + t.text;
        return s;
    }
    // "line:column code" of each delivery.
    static std::vector<std::string> Codes() {
        std::vector<std::string> out;
        for (const Delivered& d : Delivery)
            out.push_back(std::to_string(d.lineNumbers[0]) + ":" + std::to_string(d.columns[0]) +
                          " " + std::to_string(d.code));
        return out;
    }
    static size_t TemplateRecords(const SymbolRecord& scope = GlobalSpace) {
        // Counts direct children only; templates inside a class need that class passed as the
        // scope.
        size_t n = 0;
        for (const SymbolRecord& r : scope.children)
            n += r.kind == SymClassTemplate || r.kind == SymFunctionTemplate;
        return n;
    }
};

TEST_F(TemplateDeclarationTest, ClassTemplateDeclaredThenDefined) {
    ASSERT_EQ(ParseUnit("template<class T, int N = 4> class A;"), ParseParsed);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    const SymbolRecord* a = Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, SymClassTemplate);
    // State 0 is a class template that is declared but not defined; the definition below raises it
    // to 1.
    EXPECT_EQ(a->state, 0u);
    EXPECT_EQ(a->definitionLine, 1);
    EXPECT_EQ(Parameters(*a), (std::vector<std::string>{"class T", "int N = 4 >"}));
    // -1 means that no function parameter supplies this template parameter, which is how it stays
    // for a class template.
    EXPECT_EQ(a->children.front().sectionWord.number, -1);
    EXPECT_EQ(Saved(*a), "class A ;");

    // The definition fills the existing record instead of adding one, which is why `a` can still
    // be used. It brings its own parameter names and saved tokens, while the default 4 survives
    // from the first declaration and now belongs to `M`.
    ASSERT_EQ(ParseUnit("template<class U, int M>\nclass A { U x[M]; };"), ParseParsed);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    EXPECT_EQ(Find("A"), a);
    EXPECT_EQ(TemplateRecords(), 1u);
    EXPECT_EQ(a->state, 1u);
    EXPECT_EQ(a->definitionLine, 2);
    EXPECT_EQ(Parameters(*a), (std::vector<std::string>{"class U", "int M = 4 >"}));
    EXPECT_NE(Find("M", *a), nullptr);
    EXPECT_EQ(Find("N", *a), nullptr);
    EXPECT_EQ(Saved(*a), "class A { U x [ M ] ; } ;");

    // A later declaration changes nothing; defaults of a definition are not kept.
    ASSERT_EQ(ParseUnit("template<class V, int K> class A;"), ParseParsed);
    EXPECT_EQ(Saved(*a), "class A { U x [ M ] ; } ;");
    EXPECT_EQ(Parameters(*a), (std::vector<std::string>{"class U", "int M = 4 >"}));
}

// Only a "," or ">" outside the default's own brackets ends it. The ">" closing "A<1>", the one
// inside "(1 > 2)" and the commas within "f(a[1], 2)" must all stay part of their defaults.
TEST_F(TemplateDeclarationTest, DefaultsKeepTheirOwnBrackets) {
    ASSERT_EQ(ParseUnit("template<class T = A<1>, int N = (1 > 2), int* P = f(a[1], 2)> struct B;"),
              ParseParsed);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    const SymbolRecord* b = Find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Parameters(*b), (std::vector<std::string>{"class T = A < 1 > ,",
                                                        "int N = ( 1 > 2 ) ,",
                                                        "int * P = f ( a [ 1 ] , 2 ) >"}));
}

TEST_F(TemplateDeclarationTest, ValueParameterTypes) {
    ASSERT_EQ(ParseUnit("template<double D> class C;\n"
                        "template<class T, T* p, const int c, typename U> class D;"),
              ParseParsed);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    ASSERT_NE(Find("C"), nullptr);
    EXPECT_EQ(Parameters(*Find("C")), (std::vector<std::string>{"double D"}));
    ASSERT_NE(Find("D"), nullptr);
    // `p` uses `T` from the same list, so a parameter has to be known as soon as it has been read.
    EXPECT_EQ(Parameters(*Find("D")),
              (std::vector<std::string>{"class T", "T * p", "int const c", "class U"}));
}

TEST_F(TemplateDeclarationTest, FunctionTemplatesMarkTheirDeducibleParameters) {
    struct Case {
        const char* text;
        // 1 when every template parameter can be deduced from the function's parameters, otherwise
        // 0.
        uint32_t deducible;
        // Index, from 0, of the function parameter that a template parameter is deduced from, or
        // -1 for none. In `g` the int is 0, `u` is 1 and `t` is 2, so T gets 2 and U gets 1. In
        // `h` nothing mentions U, so it gets -1 and the whole template counts as not deducible.
        std::vector<int32_t> markers;       // of each parameter (type parameters)
        std::vector<std::string> types;     // the function parameter type each took
        const char* saved;
    } cases[] = {
        {"template<class T> T max(T a, T b) { return a > b ? a : b; }", 1, {0}, {"T"},
         "T max ( T a , T b ) { return a > b ? a : b ; }"},
        {"template<class T> T make();", 0, {-1}, {""}, "T make ( ) ;"},
        {"template<class T, class U> void g(int, const U& u, T* t);", 1, {2, 1},
         {"T *", "U const &"}, "void g ( int , const U & u , T * t ) ;"},
        {"template<class T, class U> void h(T t);", 0, {0, -1}, {"T", ""},
         "void h ( T t ) ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this the records of the previous row would remain, and the count of one below
        // would fail.
        ResetAsTheDriverDoes();
        Delivery.clear();
        ASSERT_EQ(ParseUnit(c.text), ParseParsed);
        EXPECT_EQ(Codes(), std::vector<std::string>{});
        ASSERT_EQ(TemplateRecords(), 1u);
        const SymbolRecord& f = GlobalSpace.children.back();
        EXPECT_EQ(f.kind, SymFunctionTemplate);
        EXPECT_EQ(f.state, 1u);
        EXPECT_EQ(f.sectionWord.word, c.deducible);
        EXPECT_EQ(Saved(f), c.saved);
        std::vector<int32_t> markers;
        std::vector<std::string> types;
        for (const SymbolRecord& p : f.children) {
            markers.push_back(p.sectionWord.number);
            // A parameter with no marker has no type recorded and is listed as an empty string.
            types.push_back(p.type.category == CategoryNone ? "" : TypeText(p.type));
        }
        EXPECT_EQ(markers, c.markers);
        EXPECT_EQ(types, c.types);
    }
}

TEST_F(TemplateDeclarationTest, AFunctionTemplateEndsAtItsOwnSemicolon) {
    ASSERT_EQ(ParseUnit("template<int N> void f(); int x;\n"
                        "template<class T> void f(T); template<class T> void f(T*) {}"),
              ParseParsed);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    const SymbolRecord* f = Find("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->sectionWord.word, 0u);  // a value parameter is never deduced
    // Find gives the first of the records named `f`, the one with the value parameter.
    EXPECT_EQ(Saved(*f), "void f ( ) ;");
    ASSERT_NE(Find("x"), nullptr);
    EXPECT_EQ(Find("x")->kind, SymVariable);
    // Unlike class templates, function templates of the same name are not merged.
    EXPECT_EQ(TemplateRecords(), 3u);  // one name, three records
}

TEST_F(TemplateDeclarationTest, MemberTemplatesBelongToTheirClass) {
    ASSERT_EQ(ParseUnit("struct S { template<class T> void put(T v); template<class U> struct In; };"),
              ParseParsed);
    EXPECT_EQ(Codes(), std::vector<std::string>{});
    const SymbolRecord* s = Find("S");
    ASSERT_NE(s, nullptr);
    // Both templates are children of `S`, so the count is taken there and not in the global scope.
    EXPECT_EQ(TemplateRecords(*s), 2u);
    ASSERT_NE(Find("put", *s), nullptr);
    EXPECT_EQ(Find("put", *s)->kind, SymFunctionTemplate);
    EXPECT_EQ(Find("put", *s)->parent, s);
    ASSERT_NE(Find("In", *s), nullptr);
    EXPECT_EQ(Find("In", *s)->kind, SymClassTemplate);
}

// In the first row "class U" has no default after "T = int", and the fault is placed at the ">" in
// column 31, counted from 0. Some rows expect two deliveries, in order: after "class A {} x;" the
// `x` is refused as the end of the template and then again as a statement of its own, both at
// column 29.
TEST_F(TemplateDeclarationTest, RefusalsReachTheHostWithCodeAndPlace) {
    struct Case {
        const char* text;
        std::vector<std::string> codes;
    } cases[] = {
        {"template<class T = int, class U> class B;", {"1:31 154"}},
        {"template<class T, int T> class C;", {"1:22 249"}},
        {"template<class 1> class C;", {"1:15 3"}},
        {"template<class T; > class C;", {"1:16 5"}},
        {"struct S {}; template<S s> class C;", {"1:24 220"}},
        {"template<int f()> class C;", {"1:13 73"}},
        {"template<class T> int v;", {"1:22 226"}},
        {"struct S { template<class T> ~S(); };", {"1:30 225"}},
        {"int A; template<class T> class A;", {"1:31 4"}},
        {"int f; template<class T> void f(T);", {"1:30 4"}},
        {"struct C { void g(int); }; template<class T> void C::g(T);", {"1:53 7"}},
                // The refused definition is skipped up to its "}"; its ";" is refused after it.
        {"template<class T> class A {}; template<class T> class A {};", {"1:54 4", "1:58 1"}},
        {"template<class T> class A; template<int N> class A;", {"1:49 4"}},
        {"struct A { template<class T> class A; };", {"1:35 41"}},
        {"template<class T> class A {} x;", {"1:29 5", "1:29 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ResetAsTheDriverDoes();
        Delivery.clear();
        ParseUnit(c.text);
        EXPECT_EQ(Codes(), c.codes);
    }
}

// The texts fail at different stages: inside the parameter list, at a declaration that is neither
// class nor function, and at a missing default before a function. One delivery and no template
// record must result from each.
TEST_F(TemplateDeclarationTest, ARefusedDeclarationLeavesNoRecord) {
    for (const char* text : {"template<class T, class T> class C;", "template<class T> int v;",
                             "template<class T = int, class U> void f();"}) {
        SCOPED_TRACE(text);
        ResetAsTheDriverDoes();
        Delivery.clear();
        ParseUnit(text);
        EXPECT_EQ(Delivery.size(), 1u);
        EXPECT_EQ(TemplateRecords(), 0u);
    }
}

// The texts stop at successive points of a declaration. Even "class A { int x; }" is incomplete,
// since a class template still needs its ";", so no record may be left for it either.
TEST_F(TemplateDeclarationTest, InputEndingInsideADeclarationEndsCleanly) {
    for (const char* text :
         {"template", "template<", "template<class", "template<class T", "template<class T =",
          "template<class T = A<1", "template<int N", "template<class T>", "template<class T> class",
          "template<class T> class A", "template<class T> class A : B", "template<class T> class A {",
          "template<class T> class A { int x; }", "template<class T> void", "template<class T> void f(",
          "template<class T> void f()", "template<class T> void f() { {"}) {
        SCOPED_TRACE(text);
        ResetAsTheDriverDoes();
        Delivery.clear();
        FeedUnit(text);
        ErrorRecord e;
        // Zero or below means the tokens were not given back as some other statement.
        EXPECT_LE(ParseTemplateDeclaration(&GlobalSpace, e), 0);
        EXPECT_EQ(TemplateRecords(), 0u);
    }
}

// `A` and `B` have defaults and `N` does not, so the number is 3, the position of `N` counted from
// 1.
TEST_F(TemplateDeclarationTest, AMissingDefaultCountsTheParametersSoFar) {
    FeedUnit("template<class A = int, class B = int, int N> class C;");
    ErrorRecord e;
    // The fault has already been delivered here, so the caller gets a success and does not report
    // it again; the details remain in `e`.
    EXPECT_EQ(ParseTemplateDeclaration(&GlobalSpace, e), ParseParsed);  // reported and skipped
    ASSERT_EQ(Delivery.size(), 1u);
    EXPECT_EQ(Delivery[0].code, static_cast<int32_t>(kMissingDefaultArgument));
    EXPECT_EQ(e.number, 3u);
    EXPECT_EQ(TemplateRecords(), 0u);
}

// The outcome tells how far reading went: 1 when the first token is not "template", 2 when "<" is
// missing after it. In both cases the tokens go back, "template" included, so another reader can
// start from the same place.
TEST_F(TemplateDeclarationTest, OtherStatementsAreGivenBack) {
    FeedUnit("int x ;");
    ErrorRecord e;
    EXPECT_EQ(ParseTemplateDeclaration(&GlobalSpace, e), 1);
    EXPECT_EQ(e.code, kUnexpectedToken);
    EXPECT_EQ(NextText(), "int");
    FeedUnit("template int x ;");
    EXPECT_EQ(ParseTemplateDeclaration(&GlobalSpace, e), 2);
    EXPECT_EQ(e.code, kExpectedOtherToken);
    EXPECT_EQ(e.secondText, "<");
    EXPECT_EQ(NextText(), "template");
}

}  // namespace
