// Declarators read after a decl-specifier sequence: the resulting types as C++,
// the chain rules, the final checks and what checked declarators declare.
#include "declaration_fixture.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/parameter_lists.h"

using namespace trees;

namespace {

// Runs declaration text through two readers in turn and keeps the outcome in members that the
// tests inspect. The specifier reader fills the type, then the checked declarator reader extends
// that same type and sets the name, qualifier and kind. Most tests are tables of texts fed through
// this helper, with a printed type, a modifier chain or an error code expected for each. The
// others call the chain validator, the unchecked declarator reader or the type-id reader directly,
// to look at one stage alone.
class DeclaratorTest : public DeclarationTest {
protected:
    // Reads "specifiers declarator" in `scope`; the outcome of the first reader that fails.
    ParseOutcome ReadDeclaration(const std::string& text, SymbolRecord* scope,
                                 SymbolRecord* classScope = nullptr, uint8_t voidFlag = 0) {
        Feed(text);
        uint32_t flags = 0;
        // Cleared because a table reads many texts through one fixture; a read that stops in the
        // specifiers would otherwise still show the kind of the row before.
        kind = 0;
        ParseOutcome r = ReadDeclSpecifierSequence(
            scope, error, type, flags, consumed, 1,
            classScope ? classScope->name.c_str() : nullptr, 0);
        if (r != ParseParsed) return r;
        // Taken between the two readers, so it counts the specifier tokens alone. A declarator
        // that gives its tokens back has to return the consumed list to exactly this length.
        specifierTokens = consumed.size();
        // The declarator reader gets the type as the specifiers left it. The class scope matters
        // here too: "int f() const;" parses when a class is passed and is refused with 67 at
        // global scope.
        return ReadCheckedDeclarator(scope, error, type, name, &qualifier, kind, voidFlag,
                                     consumed, classScope ? 1 : 0, 0, classScope, 0);
    }

    TypeDesc type;
    Token name;
    SymbolRecord* qualifier = nullptr;
    uint32_t kind = 0;
    size_t specifierTokens = 0;
};

TEST_F(DeclaratorTest, DeclarationsPrintAsTheyWereWritten) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    AddFunction(a, "g");
    struct Case {
        const char* text;
        const char* printed;
        uint32_t kind;
    } cases[] = {
        {"int (*(*f)(char))[3];", "int (* _cdecl (* f)(char))[3]", DeclaresVariable},
        {"int *a[3];", "int * a[3]", DeclaresVariable},
        {"int (*p)[3];", "int (* p)[3]", DeclaresVariable},
        {"int a[][3];", "int a[][3]", DeclaresVariable},
        {"const int *const *p[3];", "int const * const * p[3]", DeclaresVariable},
        {"int (_stdcall *fp)(int);", "int _stdcall (* fp)(int)", DeclaresVariable},
        {"int _stdcall f(int);", "int _stdcall f(int)", DeclaresFunction},
        {"char *_cdecl h(int, ...);", "char * _cdecl h(int,...)", DeclaresFunction},
        {"int A::* pm;", "int A::* pm", DeclaresVariable},
        {"void _stdcall (A::*pmf)(int) const;", "void _stdcall (A::* pmf)(int) const",
         DeclaresVariable},
        {"int *(&r)[2];", "int * (& r)[2]", DeclaresVariable},
        {"unsigned x : 3;", "unsigned x:3", DeclaresVariable},
        {"void A::g(int);", "void _cdecl g(int)", DeclaresFunction},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadDeclaration(c.text, &GlobalSpace), ParseParsed) << c.text << " " << error.code;
        // The printed text is normalized, not a copy of the input: a function without a written
        // convention shows _cdecl, "..." follows its comma without a space, and "A::g" prints as
        // plain "g" because the qualifier is not part of the name.
        EXPECT_EQ(Declaration(type, name.text), c.printed) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        // The terminating semicolon must still be unread, since the declarator reader stops in
        // front of it.
        EXPECT_EQ(NextText(), ";") << c.text;
    }
}

// The chain starts with what applies to the name first. "int *a[3]" is an array of pointers, so it
// gives array, pointer; "int (*f)(int)" is a pointer to a function, so it gives pointer, function.
// A const stands before the pointer it qualifies, as in "int *const p", which gives const,
// pointer.
TEST_F(DeclaratorTest, ModifierOrderReadsFromTheNameOutwards) {
    AddClass(GlobalSpace, "C");
    struct Case {
        const char* text;
        std::vector<uint32_t> kinds;
        // The array bound expected in the entry nearest the name; 0 means the row does not check
        // it.
        uint32_t firstArgument;
    } cases[] = {
        {"int *a[3];", {ModArray, ModPointer}, 3},
        {"int (*f)(int);", {ModPointer, ModFunction}, 0},
        {"int *const p;", {ModConst, ModPointer}, 0},
        {"const int *const *p[3];", {ModArray, ModPointer, ModConst, ModPointer, ModConst}, 3},
        {"const int x : 3;", {ModConst, ModBitField}, 0},
        {"int C::* pm;", {ModPointer, ModClassMember}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadDeclaration(c.text, &GlobalSpace), ParseParsed) << c.text;
        std::vector<uint32_t> kinds;
        for (const TypeModifier& m : type.modifiers) kinds.push_back(m.kind);
        EXPECT_EQ(kinds, c.kinds) << c.text;
        if (c.firstArgument) {
            EXPECT_EQ(type.modifiers[0].argument.word, c.firstArgument);
        }
    }
    // "const int x : 3" keeps the bit field last in the chain only behind the const swap.
    ASSERT_EQ(ReadDeclaration("int (_stdcall *fp)(int);", &GlobalSpace), ParseParsed);
    // Entry 0 is the pointer and entry 1 the function. The convention is written beside the star
    // but belongs to the function, so it has to be found on the second entry.
    EXPECT_EQ(type.modifiers[1].argument.word, CallStdcall);
}

TEST_F(DeclaratorTest, RefusedChainsAndFinalChecks) {
    SymbolRecord& n = Add(GlobalSpace, SymNamespace, "N");
    (void)n;
    SymbolRecord& abstract = AddClass(GlobalSpace, "Abs");
    abstract.flags |= FlagAbstract;
    AddVariable(GlobalSpace, "n");  // a variable is no constant bound
    // Several rows mark a limit by pairing with a legal neighbour: "void a[3]" is refused with 89
    // while "void* a[3]" parses, and "..." is refused with 201 under _stdcall but accepted under
    // _cdecl.
    struct Case {
        const char* text;
        ParseOutcome outcome;  // > 0: any positive count
        uint32_t code;
    } cases[] = {
        {"int& &r;", 1, 52},          {"int&* p;", 1, 50},         {"int f()[3];", 1, 58},
        {"int a[3]();", 1, 61},       {"int a[3][];", 1, 62},      {"int& a[3];", 1, 59},
        {"int f()();", 1, 57},        {"int & const r;", 1, 46}, {"int (&f)(int);", 1, 54},
        {"char c : 3;", ParseWrong, 63}, {"void& r;", ParseWrong, 64}, {"void a[3];", ParseWrong, 89},
        {"void* a[3];", ParseParsed, 0}, {"int _cdecl x;", ParseWrong, 2},
        {"void _stdcall f(int, ...);", ParseWrong, 201}, {"void _cdecl f(int, ...);", ParseParsed, 0},
        {"int f() const;", ParseWrong, 67}, {"void N::f();", 1, 10},
        {"Abs make();", ParseWrong, 207}, {"int (x;", 1, 5}, {"int a[n];", 1, 81},
    };
    for (const Case& c : cases) {
        ParseOutcome r = ReadDeclaration(c.text, &GlobalSpace);
        // A positive outcome is a count of tokens given back. The table only asks that it be
        // positive, so these rows do not depend on how far the reader got.
        if (c.outcome > 0) {
            EXPECT_GT(r, 0) << c.text;
        } else {
            EXPECT_EQ(r, c.outcome) << c.text;
        }
        if (c.code) {
            EXPECT_EQ(error.code, c.code) << c.text;
        }
        // Giving back must also undo the type. In "int& &r;" the first reference is legal by
        // itself, yet its entry may not stay behind. No row here has a const specifier, so the
        // chain must end up empty.
        if (r > 0) {
            EXPECT_EQ(consumed.size(), specifierTokens) << c.text;
            EXPECT_TRUE(type.modifiers.empty()) << c.text;
        }
    }
}

// Chains are built by hand, nearest the name first, so the table is checked without any parsing.
TEST_F(DeclaratorTest, ChainTableNamesTheQualifiers) {
    std::vector<TypeModifier> chain = {TypeModifier(ModVolatile), TypeModifier(ModConst)};
    EXPECT_FALSE(ValidateModifierChain(chain, error));
    EXPECT_EQ(error.code, 35u);
    EXPECT_EQ(error.firstText, "const");
    // The second text names the entry nearer the name, here the volatile at index 0.
    EXPECT_EQ(error.secondText, "volatile");
    chain = {TypeModifier(ModConst), TypeModifier(ModFunction)};
    EXPECT_FALSE(ValidateModifierChain(chain, error));
    EXPECT_EQ(error.code, 48u);
    EXPECT_EQ(error.firstText, "const");
    // [pointer, member, reference]: the reference meets the pointer rules.
    TypeModifier member(ModClassMember);
    chain = {TypeModifier(ModPointer), member, TypeModifier(ModReference)};
    EXPECT_FALSE(ValidateModifierChain(chain, error));
    // The same code as for "int&* p;", so the member entry in between does not hide the clash of
    // pointer and reference.
    EXPECT_EQ(error.code, 50u);
    // A reference to an array of three pointers is legal because the reference comes first. With
    // the array first, as in "int& a[3];", the chain is refused with 59.
    chain = {TypeModifier(ModReference), TypeModifier(ModArray, 3), TypeModifier(ModPointer)};
    EXPECT_TRUE(ValidateModifierChain(chain, error));
}

TEST_F(DeclaratorTest, ConstructorsDestructorsAndMemberNames) {
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    AddBase(a, b);
    // Each text is read as a member of A. "A(A);" is refused because passing the argument by value
    // would itself need the copy constructor, while "A(const A&);" is fine. "A* next;" shows that
    // a leading class name does not by itself make a constructor.
    struct Case {
        const char* text;
        ParseOutcome outcome;
        uint32_t code;  // or the kind when parsed
    } cases[] = {
        {"A(int);", ParseParsed, DeclaresConstructor},
        {"~A();", ParseParsed, DeclaresDestructor},
        {"_stdcall ~A();", ParseParsed, DeclaresDestructor},
        {"A(const A&);", ParseParsed, DeclaresConstructor},
        {"int f() const;", ParseParsed, DeclaresFunction},
        {"int A;", ParseWrong, 41},
        {"~B();", ParseWrong, 42},
        {"A(A);", ParseWrong, 137},
        {"A(A, int);", ParseParsed, DeclaresConstructor},  // not a copy: a second parameter
        {"~A(int);", ParseWrong, 138},
        {"A() const;", ParseWrong, 66},
        {"int A();", ParseWrong, 29},
        {"int B;", ParseWrong, 45},
        {"A* next;", ParseParsed, DeclaresVariable},
    };
    for (const Case& c : cases) {
        ParseOutcome r = ReadDeclaration(c.text, &a, &a);
        EXPECT_EQ(r, c.outcome) << c.text;
        if (r == ParseParsed) {
            EXPECT_EQ(kind, c.code) << c.text;
        } else {
            EXPECT_EQ(error.code, c.code) << c.text;
        }
    }
    ASSERT_EQ(ReadDeclaration("_stdcall ~A();", &a, &a), ParseParsed);
    EXPECT_EQ(type.category, CategoryFundamental);
    EXPECT_EQ(type.base.word, KindVoid);
    // The written _stdcall does not survive on a destructor: its function entry carries _cdecl,
    // and the type is void although none was written.
    EXPECT_EQ(type.modifiers[0].argument.word, CallCdecl);
    ASSERT_EQ(ReadDeclaration("int f() const;", &a, &a), ParseParsed);
    // The const of a member function is a bit combined with the convention in the function entry,
    // not a separate const entry in the chain.
    EXPECT_EQ(type.modifiers[0].argument.word, CallCdecl | ConstMemberFunctionBit);
}

TEST_F(DeclaratorTest, QualifiedNamesAndNamespaceRules) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& undefined = Add(GlobalSpace, SymClass, "U");
    SymbolRecord& abstract = AddClass(GlobalSpace, "Abs");
    abstract.flags |= FlagAbstract;
    // No class scope is passed, so the constructor is recognized through the "A::" in the text,
    // and the qualifier reports that class.
    ASSERT_EQ(ReadDeclaration("A::A(int);", &GlobalSpace, nullptr), ParseParsed);
    EXPECT_EQ(kind, DeclaresConstructor);
    EXPECT_EQ(qualifier, &a);
    ASSERT_EQ(ReadDeclaration("int A::f();", &GlobalSpace), ParseParsed);
    EXPECT_EQ(kind, DeclaresFunction);
    EXPECT_EQ(qualifier, &a);
    EXPECT_EQ(type.modifiers.size(), 1u);  // the class-member entry is taken off
    struct Case {
        const char* text;
        uint32_t code;
    } cases[] = {{"~A();", 43}, {"void v;", 65}, {"Abs x;", 71}, {"U u;", 165}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadDeclaration(c.text, &GlobalSpace), ParseWrong) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
    }
    // Reads the error left by the last row of the loop, so "U u;" has to stay last in the table.
    EXPECT_EQ(error.secondText, "U");
    (void)undefined;
    // The same text was refused with 65 in the loop; the void flag of 1 is the only difference and
    // lets it through.
    EXPECT_EQ(ReadDeclaration("void v;", &GlobalSpace, nullptr, 1), ParseParsed);
}

TEST_F(DeclaratorTest, NonMatchingInputIsGivenBackWithItsCount) {
    Feed("= 3;");
    uint8_t operatorName = 0;
    // No specifiers are read in this test, so the base type is supplied by hand and the consumed
    // list holds only what the declarator reader adds.
    TypeDesc t = MakeFundamentalType(KindInt);
    Token n;
    ParseOutcome r = ReadDeclarator(1, 1, &GlobalSpace, error, t, &n, consumed, 1, operatorName,
                                    nullptr, nullptr, 0);
    EXPECT_GT(r, 0);
    EXPECT_EQ(error.code, 3u);
    EXPECT_TRUE(consumed.empty());
    EXPECT_EQ(NextText(), "=");
    // "* * =": the prefix tokens are given back and their entries removed.
    Feed("* * = 3;");
    r = ReadDeclarator(1, 1, &GlobalSpace, error, t, &n, consumed, 1, operatorName, nullptr,
                       nullptr, 0);
    EXPECT_EQ(r, 3);  // two given back plus the name reader's one
    // The same type object serves all three reads, so entries left by the two stars would carry
    // over into the next one.
    EXPECT_TRUE(t.modifiers.empty());
    EXPECT_EQ(NextText(), "*");
    Feed("x");
    // The name is the last token, and running out of input after it is reported as an end, not as
    // a parsed declarator.
    EXPECT_EQ(ReadDeclarator(1, 1, &GlobalSpace, error, t, &n, consumed, 1, operatorName, nullptr,
                             nullptr, 0),
              ParseEnd);
}

TEST_F(DeclaratorTest, FirstBoundOfANewExpression) {
    // "new int[]": the open bound becomes an array entry.
    Feed("int[] ;");
    TypeDesc t;
    ExprNode bound;
    // Passing a node for the bound selects the reading used by new-expressions, where the first
    // bound may be left open.
    ASSERT_EQ(ReadTypeId(&GlobalSpace, error, t, consumed, 1, 1, &bound), ParseParsed);
    ASSERT_EQ(t.modifiers.size(), 1u);
    EXPECT_EQ(t.modifiers[0].argument.number, UnknownArrayBound);
    // Without the node the same text is an ordinary array type-id.
    Feed("int[4] ;");
    ASSERT_EQ(ReadTypeId(&GlobalSpace, error, t, consumed, 1, 1, nullptr), ParseParsed);
    // The type object is reused, so finding 4 in the first entry also shows that the open bound
    // from the earlier read is gone.
    EXPECT_EQ(t.modifiers[0].argument.number, 4);
}

}  // namespace
