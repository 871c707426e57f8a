// Operators on class operands going to operator functions declared in source:
// members before non-members, the namespace of the operand's class before the
// global space, the implicit object's constness, prefix and postfix forms, and
// conversion functions in casts.
#include "core/operator_codes.h"
#include "expressions/overload_fixture.h"

namespace {

// "C::operator+(int)" for a member, "N::operator+(const N::D&, int)" for a
// non-member of a namespace, "::..." for one of the global space.
std::string Described(const SymbolRecord* f) {
    if (!f) return "(none)";
    std::string out = f->parent && f->parent->kind != SymGlobalSpace ? f->parent->name : "";
    out += "::operator";
    TypeDesc returned = f->type;
    returned.modifiers.erase(returned.modifiers.begin());
    out += f->name.rfind("`", 0) == 0 ? " " + expr::TypeText(returned) : f->name;
    out += "(";
    const std::vector<ParamDesc>* parameters = ParametersOf(const_cast<SymbolRecord&>(*f));
    for (size_t i = 0; parameters && i < parameters->size(); ++i)
        out += (i ? ", " : "") + expr::TypeText((*parameters)[i].type);
    out += ")";
    if (f->type.modifiers[0].argument.word & ConstMemberFunctionBit) out += " const";
    return out;
}

class OperatorCallTest : public OverloadTest {
protected:
    // Leading namespace definitions, then the declaration loop.
    ParseOutcome ParseUnit(const std::string& text) {
        FeedUnit(text);
        ErrorRecord e;
        ParseOutcome r;
        while ((r = ParseNamespaceDefinition(&GlobalSpace, e)) == 0) {
        }
        if (r < 0) return r;
        return ParseDeclarations(&GlobalSpace);
    }

    // The function the expression calls, or "error N".
    std::string Called(const std::string& text) {
        FeedUnit(text);
        result = ExprNode();
        ParseOutcome r = ParseExpression(&GlobalSpace, error, result, 1, 1, 0, consumed, 0, nullptr);
        if (r != 0) return "error " + std::to_string(error.code);
        if (result.valueClass != ValueCall || result.children.empty()) return "built-in";
        return Described(result.children[0].value.symbol);
    }
    ExprNode result;
};

const char* const Unit =
    "namespace N { struct D { int m; }; int operator+(const D&, int); }"
    "struct C {"
    "  int operator+(int); int operator-(C const &) const; int operator++(); int operator++(int);"
    "  int operator[](int); int operator*(); int operator!() const; int operator=(int);"
    "  int operator+=(double); operator int(); operator double() const;"
    "};"
    "int operator+(const C&, int); int operator*(int, C const &);"
    "int operator+(const N::D&, int); int operator-(const N::D&, int);"
    "struct P { int m; }; int operator+(P&, P&);"
    "C c; const C k; N::D nd; P p; int i;";

TEST_F(OperatorCallTest, OperatorsOnClassOperandsCallTheirFunctions) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    ASSERT_TRUE(Delivery.empty()) << Delivery[0].code << " at " << Delivery[0].columns[0];
    const struct {
        const char* expression;
        const char* called;
    } cases[] = {
        // the member of the left operand's class comes first
        {"c + 1", "C::operator+(int)"},
        {"c + c", "C::operator+(int)"},
        // a const object skips the non-const member for a non-member
        {"k + 1", "::operator+(C const &, int)"},
        {"c - c", "C::operator-(C const &) const"},
        {"k - c", "C::operator-(C const &) const"},
        // a class on the right only: no member lookup
        {"1 * c", "::operator*(int, C const &)"},
        // prefix and postfix forms
        {"++c", "C::operator++()"},
        {"c++", "C::operator++(int)"},
        {"*c", "C::operator*()"},
        {"!k", "C::operator!() const"},
        {"c[2]", "C::operator[](int)"},
        // assignment operators go to their members
        {"c = 1", "C::operator=(int)"},
        {"c += 1", "C::operator+=(double)"},
        // the namespace of the operand's class before the global space, and
        // outwards when it has no such operator
        {"nd + 1", "N::operator+(D const &, int)"},
        {"nd - 1", "::operator-(D const &, int)"},
        {"p + p", "::operator+(P &, P &)"},
        // conversion functions in casts
        {"(int)c", "C::operator int()"},
        {"static_cast<double>(k)", "C::operator double() const"},
    };
    for (const auto& c : cases) EXPECT_EQ(Called(c.expression), c.called) << c.expression;
}

TEST_F(OperatorCallTest, TheCallNodeHoldsFunctionObjectAndArguments) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    ASSERT_EQ(Called("c + 1"), "C::operator+(int)");
    ASSERT_EQ(result.children.size(), 3u);
    EXPECT_EQ(result.children[1].value.symbol->name, "c");  // the object
    EXPECT_EQ(result.count.word, 1u);
    EXPECT_EQ(expr::TypeText(result.type), "int");
    EXPECT_EQ(result.lvalue, 0);

    ASSERT_EQ(Called("1 * c"), "::operator*(int, C const &)");
    ASSERT_EQ(result.children.size(), 4u);
    EXPECT_EQ(result.children[1].kind, NodeEmpty);  // no object
    EXPECT_EQ(result.count.word, 2u);

    // the postfix form's distinguishing int is not an argument of the call
    ASSERT_EQ(Called("c++"), "C::operator++(int)");
    EXPECT_EQ(result.children.size(), 2u);
}

TEST_F(OperatorCallTest, OperandsWithoutAnOperatorFunctionGetTheBuiltInOperator) {
    ASSERT_EQ(ParseUnit(Unit), ParseEnd);
    // N::D has no "*": the built-in operator refuses a class operand
    EXPECT_EQ(Called("nd * 2").rfind("error ", 0), 0u);
    EXPECT_EQ(Called("i + 1"), "built-in");
}

}  // namespace

namespace {

TEST_F(OperatorCallTest, LookupRefusalsAreTellingResults) {
    ASSERT_EQ(ParseUnit("struct A { int m; }; int operator+(const A&, int);"
                        " int operator+(const A&, long);"
                        " struct B1 { int operator+(int); }; struct B2 { int operator+(int); };"
                        " struct M : B1, B2 {}; class Q { int operator+(int); };"
                        " A a; M m; Q q; char ch;"),
              ParseEnd);
    const struct {
        const char* left;
        const char* right;
        int32_t result;
    } cases[] = {
        {"a", "ch", OperatorFunctionAmbiguous},
        {"a", "1", OperatorFunctionChosen},
        {"m", "1", OperatorNameInTwoBases},
        {"q", "1", OperatorFunctionInaccessible},
        {"ch", "1", NoOperatorFunction},
    };
    for (const auto& c : cases) {
        ExprNode left = Argument(c.left), right = Argument(c.right);
        SymbolRecord* function = nullptr;
        EXPECT_EQ(FindOperatorFunction(OpAdd, nullptr, &left, &right, &function, &GlobalSpace),
                  c.result)
            << c.left << " + " << c.right;
        EXPECT_EQ(function != nullptr, c.result == OperatorFunctionChosen) << c.left;
    }
}

}  // namespace
