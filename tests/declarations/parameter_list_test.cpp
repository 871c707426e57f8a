// Parameter lists with saved defaults, type-ids and exception specifications.
#include "declaration_fixture.h"
#include "parser/declarations/declaration_head.h"
#include "parser/declarations/declarators.h"
#include "parser/declarations/parameter_lists.h"

using namespace trees;

namespace {

// Feeds short texts to the readers of parameter lists, type-ids and exception specifications, then
// checks the outcome, the error record and the token left next in the stream. ReadList and
// ReadType replace the pending input and write into shared members, so a result must be checked
// before the next read. A trailing token such as ";" lets NextText show where reading stopped. A
// positive outcome means the tokens were given back, while ParseWrong means the construct was
// recognised and then refused. The last test sends very long texts to the specifier and declarator
// readers instead.
class ParameterListTest : public DeclarationTest {
protected:
    // Results land in `parameters` and `constFlag`. The default flag 1 lets "()" count as an empty
    // list; with 0 the same text is refused and given back.
    ParseOutcome ReadList(const std::string& text, uint8_t emptyListFlag = 1) {
        Feed(text);
        return ReadParameterList(&GlobalSpace, error, parameters, consumed, constFlag,
                                 emptyListFlag);
    }
    ParseOutcome ReadType(const std::string& text) {
        Feed(text);
        return ReadTypeId(&GlobalSpace, error, type, consumed, 1, 0, nullptr);
    }
    std::vector<ParamDesc> parameters;
    uint8_t constFlag = 0;
    TypeDesc type;
};

// A default ends at a "," or ")" outside its own brackets, and that ending token is not stored. So
// "g(1, 2)" is saved as six tokens, its inner comma included, and `b` still becomes the second
// parameter.
TEST_F(ParameterListTest, DefaultArgumentsAreSavedNotParsed) {
    ASSERT_EQ(ReadList("(int a = g(1, 2), int b = x[1], char* c = \"s\") ;"), ParseParsed);
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(Texts(parameters[0].defaultTokens),
              (std::vector<std::string>{"g", "(", "1", ",", "2", ")"}));
    EXPECT_EQ(Texts(parameters[1].defaultTokens), (std::vector<std::string>{"x", "[", "1", "]"}));
    EXPECT_EQ(Texts(parameters[2].defaultTokens), (std::vector<std::string>{"\"s\""}));
    for (uint32_t i = 0; i < 3; ++i) {
        // Positions count from 1, not 0.
        EXPECT_EQ(parameters[i].position, i + 1);
        EXPECT_EQ(parameters[i].defaultScope, &GlobalSpace);
        EXPECT_EQ(parameters[i].defaultArgument.kind, NodeEmpty);
    }
    EXPECT_EQ(parameters[1].name, "b");
    EXPECT_EQ(NextText(), ";");
}

// "(void)" must leave the vector as empty as "()" does, and an array parameter must come out as a
// pointer: "int a[10]" prints as "int *".
TEST_F(ParameterListTest, ListsAndTheirParameters) {
    struct Case {
        const char* text;
        const char* printed;  // the parameter types joined by ","
        uint8_t constFlag;
    } cases[] = {
        {"() ;", "", 0},
        {"(void) ;", "", 0},
        {"(int, int) ;", "int,int", 0},
        {"(int a[10]) ;", "int *", 0},
        {"(int, ...) ;", "int,...", 0},
        {"(register int a) ;", "int", 0},
        {"(int (*)(char)) ;", "int _cdecl (*)(char)", 0},
        {"() const ;", "", 1},
        {"(int) const ;", "int", 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadList(c.text), ParseParsed) << c.text << " " << error.code;
        std::string printed;
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (i) printed += ",";
            // The ellipsis takes an entry of its own in the vector and is recognised by its name,
            // so its type is not printed.
            printed += parameters[i].name == EllipsisParamName ? "..."
                                                               : Declaration(parameters[i].type, "");
        }
        EXPECT_EQ(printed, c.printed) << c.text;
        EXPECT_EQ(constFlag, c.constFlag) << c.text;
        EXPECT_EQ(NextText(), ";") << c.text;
    }
    ASSERT_EQ(ReadList("(int, ...) ;"), ParseParsed);
    EXPECT_EQ(parameters.back().name, ".");
    // With the empty-list flag 0, "()" is no parameter list.
    EXPECT_EQ(ReadList("() ;", 0), 1);
    // A refusal with a positive outcome puts back what was read, so "(" is next again.
    EXPECT_TRUE(consumed.empty());
    EXPECT_EQ(NextText(), "(");
}

TEST_F(ParameterListTest, RefusedListsWithTheirCodes) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    // The rows with "A::x" need a class that really has this member; otherwise the qualified name
    // could not be resolved.
    AddVariable(a, "x");
    struct Case {
        const char* text;
        ParseOutcome outcome;  // > 0: any positive count
        uint32_t code;
        // Position, from 1, of the parameter that lacks a default; 0 leaves error.number
        // unchecked. In the first row `b` has a default and `c`, the third, has none, which gives
        // 3.
        uint32_t number;
    } cases[] = {
        {"(int a, int b = 2, int c) ;", ParseWrong, 154, 3},
        {"(int a, int a) ;", ParseWrong, 249, 0},
        {"(int a, int b, int c, int b) ;", ParseWrong, 249, 0},
        {"(void, int) ;", ParseWrong, 65, 0},
        {"(int, void) ;", ParseWrong, 65, 0},
        {"(void x) ;", 1, 65, 0},
        {"(int g(int)) ;", 1, 73, 0},
        {"(..., int) ;", ParseWrong, 72, 0},
        {"(static int a) ;", 1, 74, 0},
        // 75 is stored first; the unnamed retry then refuses the member type (76).
        {"(int A::x) ;", ParseWrong, 76, 0},
        {"(A::x) ;", 1, 28, 0},  // no type is found before the qualifier is
        {"(int a ; ", ParseWrong, 5, 0},
        {"(int a = ]) ;", 1, 5, 0},
        {"x", 1, 1, 0},
    };
    for (const Case& c : cases) {
        ParseOutcome r = ReadList(c.text);
        if (c.outcome > 0) {
            EXPECT_GT(r, 0) << c.text;
            EXPECT_TRUE(consumed.empty()) << c.text;
        } else {
            EXPECT_EQ(r, c.outcome) << c.text;
        }
        EXPECT_EQ(error.code, c.code) << c.text;
        if (c.number) {
            EXPECT_EQ(error.number, c.number) << c.text;
        }
    }
    // A recognised list is skipped to its ")" before -2.
    ASSERT_EQ(ReadList("(int a, int a) ;"), ParseWrong);
    EXPECT_EQ(NextText(), ";");
    // The fault is met at the first ";", where the skip stops as well. Reading ";" and then "int"
    // proves that nothing beyond the fault was swallowed.
    ASSERT_EQ(ReadList("(int a ; int b;"), ParseWrong);
    EXPECT_EQ(NextText(), ";");
    EXPECT_EQ(NextText(), "int");
    // A fault found at the list's own ")" leaves the skip stopping there, so
    // what follows the list is not swallowed.
    for (const char* text : {"(int a = 1, int b) { x; } y", "(void, int) { x; } y"}) {
        ASSERT_EQ(ReadList(text), ParseWrong) << text;
        EXPECT_EQ(NextText(), "{") << text;
    }
    // The outcome agrees with the four tokens "(", "static", "int" and "a" read before the
    // refusal.
    EXPECT_EQ(ReadList("(static int a) ;"), 4);
    EXPECT_EQ(error.secondText, "static");
}

TEST_F(ParameterListTest, TypeIds) {
    // "int C::*" is a pointer to member and needs `C` to be a known class.
    AddClass(GlobalSpace, "C");
    struct Case {
        const char* text;
        ParseOutcome outcome;
        uint32_t code;  // or 0 when read
    } cases[] = {
        {"const int* )", ParseParsed, 0}, {"void* )", ParseParsed, 0},
        {"void(*)(int) )", ParseParsed, 0}, {"int C::* )", ParseParsed, 0},
        {"static int )", 2, 79},          {"int(int) )", 4, 92},
        {"void& )", ParseWrong, 64},  // the declarator refuses it first
        {"const void )", ParseWrong, 70},
        {"x )", 1, 1},
    };
    for (const Case& c : cases) {
        ParseOutcome r = ReadType(c.text);
        EXPECT_EQ(r, c.outcome) << c.text;
        if (c.code) {
            EXPECT_EQ(error.code, c.code) << c.text;
        }
    }
    // Read once more because the loop has since overwritten `error`. Here the specifier is named
    // in firstText, whereas the parameter list reader names it in secondText.
    ASSERT_EQ(ReadType("static int )"), 2);
    EXPECT_EQ(error.firstText, "static");
    ASSERT_EQ(ReadType("void(*)(int) )"), ParseParsed);
    EXPECT_EQ(Declaration(type, ""), "void _cdecl (*)(int)");
}

// The reader has no output for the types it reads, so the checks rest on the outcome and the next
// token.
TEST_F(ParameterListTest, ExceptionSpecificationsAreReadAndDropped) {
    Feed("() ;");
    EXPECT_EQ(ReadExceptionSpecification(&GlobalSpace, error, consumed), ParseParsed);
    EXPECT_EQ(NextText(), ";");
    Feed("(int, char*) ;");
    EXPECT_EQ(ReadExceptionSpecification(&GlobalSpace, error, consumed), ParseParsed);
    EXPECT_EQ(NextText(), ";");
    Feed("int ;");
    EXPECT_EQ(ReadExceptionSpecification(&GlobalSpace, error, consumed), 1);
    EXPECT_EQ(error.code, 83u);
    Feed("(int ;");
    EXPECT_GT(ReadExceptionSpecification(&GlobalSpace, error, consumed), 0);
    EXPECT_EQ(error.code, 5u);
    // The list had been entered, yet the missing ")" still gives everything back, including "(".
    EXPECT_EQ(NextText(), "(");
}

// Deeply nested parameter lists and declarators end with 268 (the depth
// guard), never by running out of stack; the class-name case recurses through
// the constructor test of the specifier reader alone.
TEST_F(ParameterListTest, DeepNestingEndsAtTheDepthGuard) {
    AddClass(GlobalSpace, "A");
    struct Case {
        const char* head;
        const char* repeated;
    } cases[] = {{"A", "(A"}, {"int f", "(int"}, {"int ", "("}};
    for (const Case& c : cases) {
        std::string text = c.head;
        for (int i = 0; i < 60000; ++i) text += c.repeated;
        text += ";";
        Feed(text);
        ResetDiagnostics();
        char base = 0;
        // The guard measures from the address of a local in this frame, so it has to be set before
        // the readers are called from here.
        NestingGuardBase = reinterpret_cast<uintptr_t>(&base);
        uint32_t flags = 0;
        ParseOutcome r = ReadDeclSpecifierSequence(&GlobalSpace, error, type, flags, consumed, 1,
                                                   nullptr, 0);
        // The two "int" rows get past the specifiers and nest in the declarator. The "A" row has
        // already ended in the specifier reader, and its outcome goes straight to the checks.
        if (r == ParseParsed) {
            Token name;
            SymbolRecord* qualifier = nullptr;
            uint32_t kind = 0;
            r = ReadCheckedDeclarator(&GlobalSpace, error, type, name, &qualifier, kind, 0,
                                      consumed, 0, 0, nullptr, 0);
        }
        // The address means nothing once `base` goes out of scope, so it must not stay behind for
        // later reads.
        NestingGuardBase = 0;
        EXPECT_EQ(r, ParseEnd) << c.head;
        EXPECT_EQ(DiagnosticReports.ReportingStopped, 1) << c.head;
        // ReportingStopped is shared state and would otherwise still be set for the next row.
        ResetDiagnostics();
    }
}

}  // namespace
