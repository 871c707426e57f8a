// Type and signature comparison, for overloads and redeclarations.
#include "declaration_fixture.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/parameter_lists.h"
#include "parser/declarations/type_comparison.h"

using namespace trees;

namespace {

// Checks the comparisons that tell redeclarations from overloads: one type against another, whole
// function signatures, and template parameter lists. Types come from text run through the parser's
// readers, or are assembled field by field where a template instance or parameter is needed
// without instantiating anything. CompareTypes gives a grade and not a yes or no, with 0 as the
// match, so a nonzero result must not be read as equal.
class TypeComparisonTest : public DeclarationTest {
protected:
    // The type of a type-id, read from text.
    TypeDesc TypeOf(const std::string& text, SymbolRecord* scope = &GlobalSpace) {
        Feed(text + " )");
        TypeDesc t;
        EXPECT_EQ(ReadTypeId(scope, error, t, consumed, 1, 1, nullptr), ParseParsed) << text;
        return t;
    }
};

TEST_F(TypeComparisonTest, CompareTypesGrades) {
    // The texts below name A, so it has to be declared before they are read.
    AddClass(GlobalSpace, "A");
    struct Case {
        const char* a;
        const char* b;
        // 0 is a match, 3 a difference just in leading qualifiers, 2 just in the outermost array
        // bound, and 1 the other mismatches here. So int[3] against int[4] gives 2, but int[2][3]
        // against int[2][4] gives 1, because there the element types differ.
        uint32_t result;
    } cases[] = {
        {"int", "int", 0},           {"const int", "int", 3},      {"int*", "const int*", 1},
        {"int[3]", "int[4]", 2},     {"int[]", "int[4]", 0},       {"int[2][3]", "int[2][4]", 1},
        {"int", "char", 1},          {"A", "A", 0},                {"A*", "A&", 1},
        {"int(*)(int)", "int(*)(int)", 0}, {"int(*)(int)", "int(*)(char)", 1},
        {"int A::*", "int A::*", 0}, {"void(_stdcall*)()", "void(*)()", 1},
        // An open bound matches from either side; two different leading
        // qualifiers differ only in qualification, from either side.
        {"int[4]", "int[]", 0},      {"const int", "volatile int", 3},
        {"volatile int", "const int", 3},
    };
    for (const Case& c : cases) {
        TypeDesc a = TypeOf(c.a), b = TypeOf(c.b);
        EXPECT_EQ(CompareTypes(a, b), c.result) << c.a << " / " << c.b;
    }
}

TEST_F(TypeComparisonTest, TemplateTypesCompareTemplateAndArguments) {
    SymbolRecord& ta = Add(GlobalSpace, SymClassTemplate, "A");
    SymbolRecord& tb = Add(GlobalSpace, SymClassTemplate, "B");
    // Describes an instance as template record plus arguments, with no class record made for it,
    // so the comparison has to look at both parts.
    auto instance = [](SymbolRecord& templ, uint32_t argumentKind) {
        TypeDesc t;
        t.category = CategoryTemplateInstance;
        t.base.record = &templ;
        ExprNode arg;
        arg.kind = NodeTypeArgument;
        arg.type = MakeFundamentalType(argumentKind);
        t.templateArgs.push_back(arg);
        return t;
    };
    EXPECT_EQ(CompareTypes(instance(ta, KindInt), instance(ta, KindInt)), 0u);
    EXPECT_EQ(CompareTypes(instance(ta, KindInt), instance(ta, KindChar)), 1u);
    EXPECT_EQ(CompareTypes(instance(ta, KindInt), instance(tb, KindInt)), 1u);
    // f(A<int>) and f(A<char>) are two overloads.
    TypeDesc f1 = FunctionType(), f2 = FunctionType();
    ParamDesc p;
    p.type = instance(ta, KindInt);
    // push_back copies p, so its type can be changed for f2 afterwards. FunctionType has to put
    // the function modifier first for modifiers[0] to take the parameters.
    f1.modifiers[0].parameters.push_back(p);
    p.type = instance(ta, KindChar);
    f2.modifiers[0].parameters.push_back(p);
    EXPECT_EQ(CompareFunctionSignatures(f1, f2), SignatureParametersDiffer);
    // Unbound parameters: T against U differ, T against T match.
    SymbolRecord& t = Add(ta, SymTemplateTypeParam, "T");
    SymbolRecord& u = Add(tb, SymTemplateTypeParam, "U");
    TypeDesc tt, tu;
    tt.category = tu.category = CategoryTemplateParameter;
    tt.base.record = &t;
    tu.base.record = &u;
    EXPECT_EQ(CompareTypes(tt, tt), 0u);
    // Both are the first parameter of their template, yet they differ: position alone does not
    // make two unbound parameters equal.
    EXPECT_EQ(CompareTypes(tt, tu), 1u);
    // A value argument compares by its value.
    TypeDesc v1 = instance(ta, KindInt), v2 = v1;
    // A fresh node drops the type argument first, so nothing of it remains beside the constant.
    v1.templateArgs[0] = ExprNode();
    v1.templateArgs[0].kind = NodeExpression;
    v1.templateArgs[0].valueClass = ValueConstant;
    v1.templateArgs[0].value.i32 = 3;
    v2.templateArgs[0] = v1.templateArgs[0];
    EXPECT_EQ(CompareTypes(v1, v2), 0u);
    v2.templateArgs[0].value.i32 = 4;
    EXPECT_EQ(CompareTypes(v1, v2), 1u);
}

TEST_F(TypeComparisonTest, SignaturesOfRedeclarationsAndOverloads) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    // Declarations read in class A, so that a trailing const is allowed.
    auto signature = [&](const std::string& text) {
        Feed(text + " ;");
        TypeDesc t;
        uint32_t flags = 0;
        // The specifiers fill t with the return type, and the declarator read next adds the
        // function part to the same t, going on where this read stopped.
        EXPECT_EQ(ReadDeclSpecifierSequence(&a, error, t, flags, consumed, 1, "A", 0), ParseParsed);
        Token name;
        SymbolRecord* qualifier = nullptr;
        uint32_t kind = 0;
        EXPECT_EQ(ReadCheckedDeclarator(&a, error, t, name, &qualifier, kind, 0, consumed, 1, 0,
                                        &a, 0),
                  ParseParsed)
            << text;
        return t;
    };
    struct Case {
        const char* other;
        // A parameter difference outranks one in the return type: char f(char) differs from the
        // base in both and is graded by its parameters. A trailing const counts as a parameter
        // difference, while const on a parameter itself and default values are ignored.
        uint32_t result;
    } cases[] = {
        {"int f(int)", SignaturesIdentical},
        {"int f(int) const", SignatureParametersDiffer},
        {"int _stdcall f(int)", SignatureConventionsDiffer},
        {"char f(int)", SignatureReturnTypesDiffer},
        {"int f(char)", SignatureParametersDiffer},
        {"char f(char)", SignatureParametersDiffer},
        {"int f(const int)", SignaturesIdentical},
        {"int f(int a = 3)", SignaturesIdentical},
        {"int* f(int)", SignatureReturnTypesDiffer},
    };
    TypeDesc base = signature("int f(int)");
    for (const Case& c : cases)
        EXPECT_EQ(CompareFunctionSignatures(base, signature(c.other)), c.result) << c.other;
    // An array parameter becomes a pointer, so the bound 3 plays no part.
    EXPECT_EQ(CompareFunctionSignatures(signature("void f(int[3])"), signature("void f(int*)")),
              SignaturesIdentical);
}

TEST_F(TypeComparisonTest, TemplateParameterLists) {
    // Each pair is a parameter's kind and its fundamental type; the second is read for value
    // parameters, so type parameters pass 0.
    auto templ = [](const char* name, std::initializer_list<std::pair<uint32_t, uint32_t>> params) {
        SymbolRecord& t = Add(GlobalSpace, SymClassTemplate, name);
        int i = 0;
        for (auto p : params) {
            // Numbering restarts at P0 in each template, so parameter names cannot cause a
            // difference below.
            SymbolRecord& r = Add(t, p.first, std::string("P") + std::to_string(i++));
            if (p.first == SymTemplateValueParam) r.type = MakeFundamentalType(p.second);
        }
        return &t;
    };
    SymbolRecord* tn = templ("X", {{SymTemplateTypeParam, 0}, {SymTemplateValueParam, KindInt}});
    SymbolRecord* um = templ("Y", {{SymTemplateTypeParam, 0}, {SymTemplateValueParam, KindInt}});
    SymbolRecord* tc = templ("Z", {{SymTemplateTypeParam, 0}, {SymTemplateValueParam, KindChar}});
    SymbolRecord* t1 = templ("V", {{SymTemplateTypeParam, 0}});
    SymbolRecord* n1 = templ("W", {{SymTemplateValueParam, KindInt}});
    EXPECT_TRUE(SameTemplateParameterLists(*tn, *um));
    EXPECT_FALSE(SameTemplateParameterLists(*tn, *tc));
    EXPECT_FALSE(SameTemplateParameterLists(*t1, *n1));
    // A shared first parameter is not enough: the lists must also have the same length.
    EXPECT_FALSE(SameTemplateParameterLists(*t1, *tn));
}

}  // namespace
