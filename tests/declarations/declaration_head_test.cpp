// Decl-specifier sequences, fundamental keyword runs and type names.
#include "declaration_fixture.h"
#include "parser/declarations/declaration_head.h"
#include "core/name_lookup.h"
#include "parser/declarations/type_names.h"

using namespace trees;

namespace {

// Keeps the type and flags of the last read as members, so a test can look further into a result
// after Read returns. Scope, class name and parameter flag are passed in because they decide which
// specifiers are allowed.
class SpecifierTest : public DeclarationTest {
protected:
    ParseOutcome Read(const std::string& text, SymbolRecord* scope, const char* className = nullptr,
                      uint8_t parameterFlag = 0) {
        Feed(text);
        return ReadDeclSpecifierSequence(scope, error, type, flags, consumed, 1, className,
                                         parameterFlag);
    }
    TypeDesc type;
    uint32_t flags = 0;
};

// A lone const or volatile implies int, so "const x" has a type and leaves x for the declarator. A
// string other than "C" after extern is not taken: extern stands alone, no type is found and "D"
// stays in the input.
TEST_F(SpecifierTest, SequencesGiveTheirTypeAndFlags) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    struct Case {
        const char* text;
        const char* printed;  // the type alone
        uint32_t flags;
        const char* next;     // the first token left
    } cases[] = {
        {"const int x", "int const", 0, "x"},
        {"int const x", "int const", 0, "x"},
        {"const x", "int const", 0, "x"},
        {"volatile x", "int", 0, "x"},  // the type string does not keep volatile
        {"static inline int f", "int", SpecStatic | SpecInline, "f"},
        {"extern \"C\" int f", "int", SpecCLinkage, "f"},
        {"extern \"D\" int x", nullptr, SpecExtern, "\"D\""},  // no type
        {"extern int x", "int", SpecExtern, "x"},
        {"unsigned x", "unsigned", 0, "x"},
        {"long unsigned x", "unsigned long", 0, "x"},
        {"short unsigned int x", "unsigned short", 0, "x"},
        {"signed char c", "char", 0, "c"},
        {"unsigned char c", "unsigned char", 0, "c"},
        {"A* next", "A", 0, "*"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Read(c.text, &GlobalSpace), ParseParsed) << c.text;
        // A null text marks a case that must end without a type, which shows as CategoryNone and
        // cannot be printed.
        if (c.printed) {
            EXPECT_EQ(Declaration(type, ""), c.printed) << c.text;
        } else {
            EXPECT_EQ(type.category, CategoryNone) << c.text;
        }
        EXPECT_EQ(flags, c.flags) << c.text;
        EXPECT_EQ(NextText(), c.next) << c.text;
    }
    // Read again because the printed type cannot show volatile; the modifier list and the implied
    // int are checked directly.
    ASSERT_EQ(Read("volatile x", &GlobalSpace), ParseParsed);
    ASSERT_EQ(type.modifiers.size(), 1u);
    EXPECT_EQ(type.modifiers[0].kind, ModVolatile);
    EXPECT_EQ(type.base.word, KindInt);
    // virtual needs a class scope: the same word at GlobalSpace is refused with 36 in the next
    // test.
    ASSERT_EQ(Read("virtual inline void f", &a, "A"), ParseParsed);
    EXPECT_EQ(flags, SpecVirtual | SpecInline);
}

// 34 is a repeated word, 35 a pair that excludes each other, 36 to 38 a specifier in a scope that
// does not take it, and 39 a type word that does not go with a modifier. The first text is the
// word at which reading stopped, the second the earlier word it clashes with: "const volatile"
// gives volatile, then const.
TEST_F(SpecifierTest, RefusedCombinationsWithTheirCodes) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& n = Add(GlobalSpace, SymNamespace, "N");
    SymbolRecord& f = AddFunction(GlobalSpace, "f");
    struct Case {
        const char* text;
        SymbolRecord* scope;
        uint32_t code;
        const char* first;
        const char* second;
        uint8_t parameterFlag;
    } cases[] = {
        {"const volatile int x", &GlobalSpace, 35, "volatile", "const", 0},
        {"static extern int x", &GlobalSpace, 35, "extern", "static", 0},
        {"static static int x", &GlobalSpace, 34, "static", "", 0},
        {"inline inline int f", &GlobalSpace, 34, "inline", "", 0},
        {"virtual void f", &GlobalSpace, 36, "virtual", "", 0},
        {"mutable int m", &n, 36, "mutable", "", 0},
        {"auto int x", &GlobalSpace, 37, "auto", "", 0},
        {"register int x", &a, 37, "register", "", 0},
        {"extern int x", &a, 38, "extern", "", 0},
        {"extern \"C\" int f", &n, 262, "\"C\"", "", 0},
        {"long double d", &f, 39, "double", "long", 0},
        {"long char c", &f, 39, "char", "long", 0},
        {"unsigned float x", &f, 39, "float", "unsigned", 0},
        {"long long x", &f, 34, "long", "", 0},
        {"signed unsigned x", &f, 35, "unsigned", "signed", 0},
        {"short long x", &f, 35, "long", "short", 0},
    };
    for (const Case& c : cases) {
        // Lexed separately to know how the text begins. Many cases fail at their second word, yet
        // the stream must stand at the first one again.
        std::string firstToken = Texts(LexText(c.text))[0];
        ParseOutcome r = Read(c.text, c.scope, nullptr, c.parameterFlag);
        EXPECT_GT(r, 0) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.firstText, c.first) << c.text;
        EXPECT_EQ(error.secondText, c.second) << c.text;
        EXPECT_TRUE(consumed.empty()) << c.text;
        EXPECT_EQ(NextText(), firstToken) << c.text;
    }
    // auto and register stand in functions, blocks and parameters.
    EXPECT_EQ(Read("register int x", &f), ParseParsed);
    // At GlobalSpace auto was refused with 37 in the table above; the parameter flag alone makes
    // it acceptable here.
    EXPECT_EQ(Read("auto int x", &GlobalSpace, nullptr, 1), ParseParsed);
    EXPECT_EQ(flags, SpecAuto);
}

TEST_F(SpecifierTest, WithoutATypeInFunctionsAndConstructors) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& f = AddFunction(GlobalSpace, "f");
    // x has to exist as a variable, so that "x = 1;" is turned down because x names no type, not
    // because it is unknown.
    AddVariable(f, "x");
    // "x = 1;" in a function body is no declaration; "static x;" ends without a type.
    EXPECT_GT(Read("x = 1;", &f), 0);
    EXPECT_TRUE(consumed.empty());
    // A storage word without a type is still a successful read. The caller sees CategoryNone and
    // finds x as the declarator's first token.
    EXPECT_EQ(Read("static x;", &f), ParseParsed);
    EXPECT_EQ(type.category, CategoryNone);
    EXPECT_EQ(NextText(), "x");
    // In class A, "A(int);" leaves the constructor's name for the declarator.
    EXPECT_EQ(Read("A(int);", &a, "A"), ParseParsed);
    EXPECT_EQ(type.category, CategoryNone);
    EXPECT_EQ(type.base.word, 0u);
    EXPECT_EQ(NextText(), "A");
    // A stale base in the caller's type does not survive.
    type = MakeFundamentalType(KindDouble);
    Feed("static f;");
    // type was set to double just before, so the checks below fail if the reader leaves any of it
    // in place when it finds no type.
    ASSERT_EQ(ReadDeclSpecifierSequence(&GlobalSpace, error, type, flags, consumed, 1, nullptr, 0),
              ParseParsed);
    EXPECT_EQ(type.category, CategoryNone);
    EXPECT_EQ(type.base.word, 0u);
}

// "unsigned" at the end of the input is ParseEnd, since another type word could still follow. A
// first token that is no type word is refused, and "unsigned long int" takes three tokens for the
// same kind as "unsigned long".
TEST_F(SpecifierTest, FundamentalRunsAndTheirEnds) {
    uint32_t kind = 0;
    Feed("unsigned");
    EXPECT_EQ(ReadFundamentalTypeSpecifiers(error, &kind, consumed), ParseEnd);
    Feed("x");
    EXPECT_EQ(ReadFundamentalTypeSpecifiers(error, &kind, consumed), 1);
    EXPECT_EQ(error.code, 1u);
    EXPECT_EQ(NextText(), "x");
    Feed("unsigned long int y");
    EXPECT_EQ(ReadFundamentalTypeSpecifiers(error, &kind, consumed), ParseParsed);
    EXPECT_EQ(kind, KindUnsignedLong);
    EXPECT_EQ(consumed.size(), 3u);
}

TEST_F(SpecifierTest, TypeNames) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& pi = Add(GlobalSpace, SymTypedef, "PI");
    pi.type = MakeFundamentalType(KindInt);
    // PI is a pointer to int, so reading it must give both the base type and the modifier.
    pi.type.modifiers.emplace_back(ModPointer);
    SymbolRecord& colour = Add(GlobalSpace, SymEnum, "Colour");
    // The enumerator goes into the scope's own list, which makes "red" a name that is found but
    // names no type.
    GlobalSpace.enumerators.push_back({"red", 0, &colour});
    AddVariable(GlobalSpace, "v");
    Add(GlobalSpace, SymNamespace, "N");
    Add(GlobalSpace, SymClassTemplate, "vector");
    TypeDesc t;
    struct Case {
        const char* text;
        ParseOutcome outcome;  // > 0: any positive count
        // Holds the expected category for ParseParsed and the expected error code for the other
        // outcomes.
        uint32_t category;     // or the code
    } cases[] = {
        {"unsigned long x", ParseParsed, CategoryFundamental},
        {"A x", ParseParsed, CategoryRecord},
        {"PI x", ParseParsed, CategoryFundamental},
        {"Colour x", ParseParsed, CategoryRecord},
        {"red x", 1, 1},
        {"v x", 1, 1},
        {"N x", 1, 1},
        {"vector x", 1, 6},
        {"typename vector x", ParseWrong, 6},
        {"typename v x", ParseWrong, 1},
        {"missing x", 1, 1},  // ties keep the first alternative's error
        {"struct S x", ParseParsed, CategoryRecord},  // declares S
    };
    for (const Case& c : cases) {
        Feed(c.text);
        ParseOutcome r = ReadTypeName(&GlobalSpace, error, t, consumed, nullptr);
        if (c.outcome > 0) {
            EXPECT_GT(r, 0) << c.text;
            EXPECT_EQ(error.code, c.category) << c.text;
            EXPECT_TRUE(consumed.empty()) << c.text;
        } else {
            // After typename a name that is no type gives ParseWrong instead of a refusal with
            // tokens given back: "vector x" and "typename vector x" both carry code 6 but differ
            // in the outcome. For ParseWrong the remaining input is not checked.
            ASSERT_EQ(r, c.outcome) << c.text;
            if (r == ParseParsed) {
                EXPECT_EQ(t.category, c.category) << c.text;
            } else {
                EXPECT_EQ(error.code, c.category) << c.text;
            }
        }
    }
    // The typedef is replaced by the type it stands for: the table saw CategoryFundamental for PI,
    // and here its one pointer modifier has come along.
    Feed("PI x");
    ASSERT_EQ(ReadTypeName(&GlobalSpace, error, t, consumed, nullptr), ParseParsed);
    EXPECT_EQ(t.modifiers.size(), 1u);
    // Inside class A, "A(" is a constructor, not a type.
    Feed("A(int)");
    EXPECT_GT(ReadTypeName(&a, error, t, consumed, "A"), 0);
    EXPECT_EQ(error.code, 1u);
    Feed("A* p");
    // With the same class name passed in, A is a type again because "*" and not "(" follows it.
    EXPECT_EQ(ReadTypeName(&a, error, t, consumed, "A"), ParseParsed);
    EXPECT_EQ(t.base.record, &a);
}

TEST_F(SpecifierTest, TemplateParametersAndDependentNames) {
    SymbolRecord& templ = Add(GlobalSpace, SymClassTemplate, "Box");
    SymbolRecord& param = Add(templ, SymTemplateTypeParam, "T");
    // Puts the template's parameters in reach of the type reader, as they are while a template is
    // being read.
    TemplateParameterStack.push_back(&templ.children);
    // Starts from a different type, so that leftovers in category or record would show in the
    // checks.
    TypeDesc t = MakeFundamentalType(KindDouble);
    Feed("T x");
    ASSERT_EQ(ReadTypeName(&templ, error, t, consumed, nullptr), ParseParsed);
    EXPECT_EQ(t.category, CategoryTemplateParameter);
    EXPECT_EQ(t.base.record, &param);
    Feed("T::value_type x");
    ASSERT_EQ(ReadTypeName(&templ, error, t, consumed, nullptr), ParseParsed);
    // While T is unbound, nothing can be looked up in it. The member type is therefore kept as
    // dependent with no record, with or without typename in front.
    EXPECT_EQ(t.category, CategoryDependentMember);
    EXPECT_EQ(t.base.record, nullptr);
    Feed("typename T::value_type x");
    ASSERT_EQ(ReadTypeName(&templ, error, t, consumed, nullptr), ParseParsed);
    EXPECT_EQ(t.category, CategoryDependentMember);
    // Bound by an instantiation, the parameter stands for its type.
    param.type = MakeFundamentalType(KindInt);
    Feed("T x");
    ASSERT_EQ(ReadTypeName(&templ, error, t, consumed, nullptr), ParseParsed);
    EXPECT_EQ(t.category, CategoryFundamental);
    EXPECT_EQ(t.base.word, KindInt);
}

}  // namespace
