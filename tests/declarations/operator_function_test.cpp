// Operator-function names read after "operator", and the parameter and return
// type rules of operator and conversion function declarations with their codes.
#include <cstring>

#include "declaration_fixture.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/param_desc.h"
#include "host/number_value.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/operator_function_names.h"
#include "preprocessor/preprocessor_state.h"

namespace {

// Tests operator functions in three layers, each with its own fixture. The name reader turns the
// tokens after "operator" into one name token, such as "+", "new[]" or an encoded type for a
// conversion. The rule check takes that text with a function type and an owning class, and either
// accepts or fills the error record. The last fixture parses real declarations and catches
// refusals through the diagnostic callback. They share GlobalSpace and the global callbacks, so
// set-up, tear-down and some loops have to restore these.
class OperatorNameTest : public DeclarationTest {
protected:
    ParseOutcome Read(const std::string& text) {
        Feed(text);
        // Cleared so that a failed read cannot show the name of the row before. The error record
        // is not cleared here, yet rows that run out of input expect code 0 after refused ones, so
        // the tests count on Feed or the reader to do it.
        name = Token();
        return ReadOperatorFunctionName(consumed, error, &GlobalSpace, name);
    }
    // Builds the expected name with the type encoder, so the tests hold no literal copy of its
    // spelling.
    static std::string ConversionName(const TypeDesc& type, bool leadingConst) {
        std::string text;
        TypeToExternalName(text, type, leadingConst);
        return text;
    }
    Token name;
};

TEST_F(OperatorNameTest, EveryOperatorNameIsReadAsItsText) {
    const char* tokens[] = {"+",  "-",  "*",  "/",  "%",  "^",   "&",   "|",  "~",  "!",
                            "=",  "<",  ">",  "+=", "-=", "*=",  "/=",  "%=", "^=", "&=",
                            "|=", "<<", ">>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&",
                            "||", "++", "--", ",",  "->*", "->"};
    for (const char* t : tokens) {
        SCOPED_TRACE(t);
        // The blanks around the operator matter: they keep it apart from the x, which must be left
        // as the next token.
        ASSERT_EQ(Read(std::string("operator ") + t + " x"), ParseParsed) << error.code;
        EXPECT_EQ(name.text, t);
        EXPECT_EQ(name.column, 9);  // the token after "operator"
        EXPECT_EQ(NextText(), "x");
    }
}

TEST_F(OperatorNameTest, BracketsAllocationAndConversionNames) {
    // The reader takes one bracket pair and stops, so in "operator () (" the second parenthesis is
    // left for the parameter list. Blanks between the brackets do not reach the name: "delete [ ]"
    // becomes "delete[]".
    struct Case {
        const char* source;
        const char* name;
        const char* next;
    } cases[] = {
        {"operator () (", "()", "("},
        {"operator[] x", "[]", "x"},
        {"operator new x", "new", "x"},
        {"operator new[] (", "new[]", "("},
        {"operator delete (", "delete", "("},
        {"operator delete [ ] x", "delete[]", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(Read(c.source), ParseParsed) << error.code;
        EXPECT_EQ(name.text, c.name);
        EXPECT_EQ(NextText(), c.next);
    }
    SymbolRecord& cls = trees::AddClass(GlobalSpace, "C");
    // The class must exist as a symbol before "operator const C" is read, since C has to be
    // recognised as a type.
    TypeDesc constClass = MakeRecordType(&cls);
    constClass.modifiers.emplace_back(ModConst);
    TypeDesc constInt = MakeFundamentalType(KindInt);
    constInt.modifiers.emplace_back(ModConst);
    TypeDesc pointer = MakeFundamentalType(KindChar);
    pointer.modifiers.emplace_back(ModPointer);
    struct Conversion {
        const char* source;
        std::string name;
    } conversions[] = {
        {"operator int ( ) const", ConversionName(MakeFundamentalType(KindInt), false)},
        {"operator char * ( ) const", ConversionName(pointer, false)},
        {"operator const int ( ) const", ConversionName(constInt, false)},  // the const is left out
        {"operator const C ( ) const", ConversionName(constClass, true)},   // a class keeps it
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(c.source);
        ASSERT_EQ(Read(c.source), ParseParsed) << error.code;
        EXPECT_EQ(name.text, c.name);
        // A conversion is named by its encoded type behind a fixed prefix, which sets it apart
        // from plain operator text such as "+".
        EXPECT_EQ(name.text.compare(0, TypeStringPrefixLength, TypeStringPrefix), 0);
        // Just the type belongs to the name; the empty parameter list and the trailing const stay
        // unread.
        EXPECT_EQ(NextText(), "(");
    }
}

TEST_F(OperatorNameTest, WrongNamesAreRefusedWithTheirCodes) {
    // Outcome 1 means the text does not start with "operator", so another alternative may try it.
    // After that word a bad token gives ParseWrong, and running out of input gives ParseEnd
    // without a code. The first text is the token found and the second, where there is one, the
    // token expected: "operator new [ x" reports x in column 15 and "]".
    struct Case {
        const char* source;
        ParseOutcome outcome;
        uint32_t code;
        int32_t column;
        const char* first;
        const char* second;
    } cases[] = {
        {"x + y", 1, kUnexpectedToken, 0, "x", ""},
        {"operator new [ x", ParseWrong, kExpectedOtherToken, 15, "x", "]"},
        {"operator ( x", ParseWrong, kExpectedOtherToken, 11, "x", ")"},
        {"operator [ )", ParseWrong, kExpectedOtherToken, 11, ")", "]"},
        {"operator $", ParseWrong, kNotOverloadableOperator, 9, "$", ""},
        {"operator ;", ParseWrong, kNotOverloadableOperator, 9, ";", ""},
        {"operator", ParseEnd, 0, 0, "", ""},
        {"operator new [", ParseEnd, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Read(c.source), c.outcome);
        EXPECT_EQ(error.code, c.code);
        // Input that ends early sets no error, so there are no place and texts to compare.
        if (c.code == 0) continue;
        EXPECT_EQ(static_cast<int32_t>(error.column), c.column);
        EXPECT_EQ(error.firstText, c.first);
        EXPECT_EQ(error.secondText, c.second);
    }
    ASSERT_EQ(Read("x + y"), 1);
    EXPECT_EQ(NextText(), "x");  // given back
}

// Function types built by hand: "A" is a class, "." a "..." parameter.
class OperatorRuleTest : public ::testing::Test {
protected:
    // The types built below point at these two records, so both must exist before a type is made,
    // and a reset of the tables makes the pointers stale.
    void SetUp() override {
        ResetCoreTables();
        a = &trees::AddClass(GlobalSpace, "A");
        e = &trees::Add(GlobalSpace, SymEnum, "E");
    }
    void TearDown() override { ResetCoreTables(); }

    // Turns the spellings used in the rule table into types, for parameters and return types
    // alike. A spelling without a branch here ends up as int, so a new one needs its own branch
    // before a row can use it.
    TypeDesc Parameter(const std::string& spelling) const {
        if (spelling == "A") return MakeRecordType(a);
        if (spelling == "A&" || spelling == "const A&") {
            TypeDesc t = MakeRecordType(a);
            // Modifiers run from the outside in: the reference comes first and the const of the
            // class behind it.
            t.modifiers.emplace_back(ModReference);
            if (spelling[0] == 'c') t.modifiers.emplace_back(ModConst);
            return t;
        }
        if (spelling == "A*") {
            TypeDesc t = MakeRecordType(a);
            t.modifiers.emplace_back(ModPointer);
            return t;
        }
        if (spelling == "E") return MakeRecordType(e);
        if (spelling == "void*" || spelling == "int*") {
            TypeDesc t = MakeFundamentalType(spelling[0] == 'v' ? KindVoid : KindInt);
            t.modifiers.emplace_back(ModPointer);
            return t;
        }
        if (spelling == "unsigned") return MakeFundamentalType(KindUnsignedInt);
        if (spelling == "long") return MakeFundamentalType(KindLong);
        if (spelling == "void") return MakeFundamentalType(KindVoid);
        return MakeFundamentalType(KindInt);
    }
    // The function type "returns(parameters...)".
    TypeDesc Function(const std::string& returns, const std::vector<const char*>& parameters) const {
        TypeDesc t = Parameter(returns);
        TypeModifier function(ModFunction, CallCdecl);
        for (const char* p : parameters) {
            ParamDesc d;
            if (std::strcmp(p, "...") == 0) {
                // An ellipsis is an ordinary entry in the parameter list, marked by its special
                // name and left without a type of its own.
                d.name = EllipsisParamName;
            } else {
                d.type = Parameter(p);
            }
            function.parameters.push_back(d);
        }
        // The function modifier goes in front because it is the outermost part of the type; what
        // follows describes the return type. For "void*" the list reads function, then pointer.
        t.modifiers.insert(t.modifiers.begin(), function);
        return t;
    }

    SymbolRecord* a = nullptr;
    SymbolRecord* e = nullptr;
};

TEST_F(OperatorRuleTest, EachRuleGroupWithItsCodes) {
    // The number is the position of the offending parameter, counted from 1, and the second text
    // is the type wanted there. A return type refusal fills just the text, and other codes leave
    // the number 0 unless they concern one parameter, as with "~" on an int.
    struct Case {
        const char* name;
        bool member;
        const char* returns;
        std::vector<const char*> parameters;
        uint32_t code;        // 0: accepted
        uint32_t number;
        const char* second;
    };
    // For a member the object is the first operand, so it declares one parameter fewer: member "+"
    // takes none or one, a free "+" one or two. An ellipsis has its own code in most groups, but
    // as the first parameter of new or delete it counts as a wrong type, and after the size
    // parameter of new it is accepted. Rows that break two rules pin which one wins, such as a
    // free "->" with a class operand, refused for not being a member.
    const std::vector<Case> cases = {
        // one or two operands
        {"+", false, "A", {"A", "A"}, 0, 0, ""},
        {"+", false, "A", {"A", "int"}, 0, 0, ""},
        {"-", false, "A", {"int", "const A&"}, 0, 0, ""},
        {"*", false, "A", {"A"}, 0, 0, ""},
        {"+", false, "int", {"int", "int"}, kOperatorWithoutClassParameter, 0, ""},
        {"&", false, "int", {"E", "int"}, kOperatorWithoutClassParameter, 0, ""},  // enums do not count
        {"+", false, "int", {"A*", "int"}, kOperatorWithoutClassParameter, 0, ""},
        {"+", false, "A", {"A", "A", "A"}, kOperatorTooManyParameters, 0, ""},
        {"+", false, "A", {}, kOperatorTooFewParameters, 0, ""},
        {"+", false, "A", {"A", "..."}, kOperatorEllipsis, 0, ""},
        {"+", true, "A", {"A"}, 0, 0, ""},
        {"+", true, "A", {}, 0, 0, ""},
        {"-", true, "A", {"A", "A"}, kOperatorTooManyParameters, 0, ""},
        {"&", true, "A", {"..."}, kOperatorEllipsis, 0, ""},
        // increments
        {"++", false, "A", {"A", "int"}, 0, 0, ""},
        {"--", false, "A", {"A&"}, 0, 0, ""},
        {"++", false, "A", {"A", "long"}, kOperatorParameterType, 2, "signed int"},
        {"++", false, "A", {"int"}, kOperatorParameterNotClass, 1, ""},
        {"++", false, "A", {}, kOperatorTooFewParameters, 0, ""},
        {"++", false, "A", {"A", "int", "int"}, kOperatorTooManyParameters, 0, ""},
        {"--", false, "A", {"A", "..."}, kOperatorEllipsis, 0, ""},
        {"++", true, "A", {"int"}, 0, 0, ""},
        {"++", true, "A", {}, 0, 0, ""},
        {"--", true, "A", {"unsigned"}, kOperatorParameterType, 1, "signed int"},
        {"++", true, "A", {"int", "int"}, kOperatorTooManyParameters, 0, ""},
        {"++", true, "A", {"..."}, kOperatorEllipsis, 0, ""},
        // assignment-like
        {"=", false, "A", {"A", "A"}, kOperatorMustBeMember, 0, ""},
        {"+=", false, "A", {"A", "int"}, kOperatorMustBeMember, 0, ""},
        {"=", true, "A&", {"const A&"}, 0, 0, ""},
        {"[]", true, "int", {"int"}, 0, 0, ""},
        {"=", true, "A&", {"..."}, kOperatorEllipsis, 0, ""},
        {"[]", true, "int", {"int", "int"}, kOperatorTooManyParameters, 0, ""},
        {"<<=", true, "A&", {}, kOperatorTooFewParameters, 0, ""},
        // unary
        {"!", false, "int", {"A"}, 0, 0, ""},
        {"~", false, "int", {"int"}, kOperatorParameterNotClass, 1, ""},
        {"!", false, "int", {}, kOperatorTooFewParameters, 0, ""},
        {"!", false, "int", {"A", "A"}, kOperatorTooManyParameters, 0, ""},
        {"~", false, "int", {"..."}, kOperatorEllipsis, 0, ""},
        {"!", true, "int", {}, 0, 0, ""},
        {"!", true, "int", {"A"}, kOperatorTooManyParameters, 0, ""},
        // two operands
        {"==", false, "int", {"A", "int"}, 0, 0, ""},
        {"<<", false, "int", {"int", "A&"}, 0, 0, ""},
        {",", false, "int", {"int", "int"}, kOperatorWithoutClassParameter, 0, ""},
        {"/", false, "int", {"A"}, kOperatorTooFewParameters, 0, ""},
        {"||", false, "int", {"A", "A", "A"}, kOperatorTooManyParameters, 0, ""},
        {"%", false, "int", {"A", "..."}, kOperatorEllipsis, 0, ""},
        {"->*", true, "int", {"int"}, 0, 0, ""},
        {"<", true, "int", {}, kOperatorTooFewParameters, 0, ""},
        {">=", true, "int", {"A", "A"}, kOperatorTooManyParameters, 0, ""},
        {"&&", true, "int", {"..."}, kOperatorEllipsis, 0, ""},
        // call and member access
        {"()", true, "int", {"int", "int", "..."}, 0, 0, ""},
        {"()", false, "int", {"A"}, kOperatorMustBeMember, 0, ""},
        {"->", true, "A*", {}, 0, 0, ""},
        {"->", true, "int", {}, 0, 0, ""},  // any return type
        {"->", true, "A*", {"int"}, kOperatorTooManyParameters, 0, ""},
        {"->", false, "A*", {"A"}, kOperatorMustBeMember, 0, ""},
        // allocation and deallocation
        {"new", true, "void*", {"unsigned"}, kOperatorMustBeStatic, 0, ""},
        {"new", false, "void*", {"unsigned"}, 0, 0, ""},
        {"new[]", false, "void*", {"unsigned", "void*"}, 0, 0, ""},
        {"new", false, "void*", {"unsigned", "..."}, 0, 0, ""},  // further parameters are free
        {"new", false, "void*", {"int"}, kOperatorParameterType, 1, "unsigned int"},
        {"new", false, "void*", {"..."}, kOperatorParameterType, 1, "unsigned int"},
        {"new", false, "void*", {}, kOperatorTooFewParameters, 0, ""},
        {"new", false, "int*", {"unsigned"}, kOperatorReturnType, 0, "void *"},
        {"delete", true, "void", {"void*"}, kOperatorMustBeStatic, 0, ""},
        {"delete", false, "void", {"void*"}, 0, 0, ""},
        {"delete[]", false, "void", {"void*"}, 0, 0, ""},
        {"delete", false, "void", {"void*", "unsigned"}, kOperatorTooManyParameters, 0, ""},
        {"delete", false, "void", {}, kOperatorTooFewParameters, 0, ""},
        {"delete", false, "void", {"int*"}, kOperatorParameterType, 1, "void *"},
        {"delete", false, "void", {"..."}, kOperatorParameterType, 1, "void *"},
        {"delete", false, "int", {"void*"}, kOperatorReturnType, 0, "void"},
        // conversions
        {"`類型_H", true, "int", {}, 0, 0, ""},
        {"`類型_H", true, "int", {"int"}, kConversionWithParameters, 0, ""},
        {"`類型_H", false, "int", {}, kConversionNotMember, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.member ? " member" : " non-member") + " code " +
                     std::to_string(c.code));
        ErrorRecord error;
        TypeDesc type = Function(c.returns, c.parameters);
        // The last argument is the owning class; null marks a function outside any class and
        // selects the non-member rules.
        bool accepted = CheckOperatorFunctionDeclaration(type, error, c.name, c.member ? a : nullptr);
        EXPECT_EQ(accepted, c.code == 0);
        EXPECT_EQ(error.code, c.code);
        // An accepted declaration must leave the code at 0; the remaining fields are compared just
        // for refusals.
        if (c.code == 0) continue;
        EXPECT_EQ(error.firstText, c.name);
        EXPECT_EQ(error.secondText, c.second);
        EXPECT_EQ(error.number, c.number);
    }
}

TEST_F(OperatorRuleTest, ClassOrClassReferenceOperands) {
    EXPECT_TRUE(IsClassOrClassReference(Parameter("A")));
    EXPECT_TRUE(IsClassOrClassReference(Parameter("A&")));
    EXPECT_TRUE(IsClassOrClassReference(Parameter("const A&")));
    // A const class without a reference, a form that has no spelling in Parameter, so the modifier
    // is added by hand. It must still count as a class operand, whereas a pointer to the class
    // must not.
    TypeDesc constA = Parameter("A");
    constA.modifiers.emplace_back(ModConst);
    EXPECT_TRUE(IsClassOrClassReference(constA));
    EXPECT_FALSE(IsClassOrClassReference(Parameter("A*")));
    EXPECT_FALSE(IsClassOrClassReference(Parameter("E")));
    EXPECT_FALSE(IsClassOrClassReference(Parameter("int")));
}

// Declarations parsed from source reach the rules with their types and report
// a refusal at the name after "operator".
class OperatorDeclarationTest : public DeclarationTest {
protected:
    // The base fixture is set up first, and the callbacks and class A are added on top of it.
    // Without A the sources below could not name their operand type.
    void SetUp() override {
        DeclarationTest::SetUp();
        Reported.clear();
        DiagnosticCallback = Record;
        NumberValueCallback = HostNumberValue;
        trees::AddClass(GlobalSpace, "A");
    }
    void TearDown() override {
        // The callbacks are global and outlive the test, so they are taken out before the base
        // fixture cleans up; otherwise a later test could report into this one.
        DiagnosticCallback = nullptr;
        NumberValueCallback = nullptr;
        Preprocessor.fileNames.clear();
        DeclarationTest::TearDown();
    }
    // The callback is a plain function pointer without room for a fixture object, which is why
    // both this function and the list it fills are static. It keeps the code and the first column,
    // enough to tell which rule fired and where.
    static int32_t VOREL_CDECL Record(int32_t code, const char*, const char* const*,
                                      const int32_t*, const int32_t* columns) {
        Reported.push_back({code, columns[0]});
        return 0;
    }
    void ParseUnit(const std::string& text) {
        Feed(text);
        Preprocessor.fileNames = {"unit.cpp"};
        std::vector<ExprNode> statements;
        ParseOutcome r = ParseParsed;
        // Parses one declaration per round and leaves on any outcome other than ParseParsed, the
        // end of the input included. The bound of ten keeps a parser that stops advancing from
        // hanging the test, so a source here must not hold more declarations than that.
        for (int i = 0; i < 10 && r == ParseParsed; ++i)
            r = ParseDeclaration(&GlobalSpace, error, &statements, nullptr, nullptr, nullptr, 0);
    }
    struct Report {
        int32_t code;
        int32_t column;
    };
    static std::vector<Report> Reported;
};
std::vector<OperatorDeclarationTest::Report> OperatorDeclarationTest::Reported;

TEST_F(OperatorDeclarationTest, ParsedDeclarationsFollowTheRules) {
    ParseUnit("A operator+(A, A); A operator++(A, int); void* operator new(unsigned int);");
    EXPECT_TRUE(Reported.empty());
    std::vector<std::string> names;
    for (const SymbolRecord& r : GlobalSpace.children) names.push_back(r.name);
    // An operator function is stored under the text after "operator". The leading "A" is the class
    // added in the set-up, not something the source declared.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "+", "++", "new"}));

    // The column is that of the name, not of the declaration: in "int* operator new" the word
    // "new" starts at 14, and in "int operator+" the sign stands at 12, directly behind the
    // keyword.
    struct Case {
        const char* source;
        int32_t code;
        int32_t column;
    } cases[] = {
        {"int operator+(int, int);", kOperatorWithoutClassParameter, 12},
        {"A operator=(A, A);", kOperatorMustBeMember, 10},
        {"A operator++(A, long);", kOperatorParameterType, 10},
        {"int* operator new(unsigned int);", kOperatorReturnType, 14},
        {"int operator delete(void*);", kOperatorReturnType, 13},
        {"operator int();", kConversionNotMember, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The reset also removes class A, so it must be added again before the next source is
        // parsed. Reported is cleared as well, because each row expects exactly one report.
        ResetCoreTables();
        trees::AddClass(GlobalSpace, "A");
        Reported.clear();
        ParseUnit(c.source);
        ASSERT_EQ(Reported.size(), 1u);
        EXPECT_EQ(Reported[0].code, c.code);
        EXPECT_EQ(Reported[0].column, c.column);
    }
}

}  // namespace
