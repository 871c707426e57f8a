// Expressions parsed from source text in a scope of int, char, unsigned and
// double variables, with the results printed as compact trees.
#pragma once
#include <string>

#include "declarations/declaration_fixture.h"
#include "expressions/expression_builders.h"
#include "host/number_value.h"
#include "core/compile_state.h"
#include "core/operator_codes.h"
#include "parser/expressions/expression_parser.h"

// Constants print their value, names their name ("this" for this); a cast
// "(T)x", a unary operator "(op x)", a binary "(x op y)", "?:" "(x ? y : z)".
inline std::string Tree(const ExprNode& n) {
    switch (n.valueClass) {
    case ValueConstant: return expr::ValueText(n);
    case ValueNamed: return n.value.symbol ? n.value.symbol->name : "this";
    case ValueStringLiteral: return "\"" + std::string(n.literalBytes.begin(), n.literalBytes.end()) + "\"";
    case ValueOperator: break;
    default: return "<class " + std::to_string(n.valueClass) + ">";
    }
    uint32_t code = n.value.u32;
    const std::vector<ExprNode>& c = n.children;
    if (code == OpCast && c.size() == 1) return "(" + expr::TypeText(n.type) + ")" + Tree(c[0]);
    if (code == OpConditional && c.size() == 3)
        return "(" + Tree(c[0]) + " ? " + Tree(c[1]) + " : " + Tree(c[2]) + ")";
    if (c.size() == 1) return std::string("(") + OperatorText(code) + " " + Tree(c[0]) + ")";
    if (c.size() == 2)
        return "(" + Tree(c[0]) + " " + OperatorText(code) + " " + Tree(c[1]) + ")";
    return std::string("<op ") + OperatorText(code) + ">";
}

class ExpressionTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        NumberValueCallback = HostNumberValue;
        for (const char* name : {"a", "b", "c", "d", "e"}) AddVariable(name, KindInt);
        AddVariable("ch", KindChar);
        AddVariable("u", KindUnsignedInt);
        AddVariable("dd", KindDouble);
    }
    void TearDown() override {
        NumberValueCallback = nullptr;
        DeclarationTest::TearDown();
    }

    SymbolRecord& AddVariable(const char* name, uint32_t kind) {
        SymbolRecord& v = trees::Add(GlobalSpace, SymVariable, name);
        v.type = MakeFundamentalType(kind);
        return v;
    }

    // Parses `text` as one expression in `scope` and returns the outcome.
    ParseOutcome Parse(const std::string& text, SymbolRecord* scope = &GlobalSpace,
                       uint8_t allowComma = 1, uint8_t allowGreater = 1) {
        Feed(text);
        result = ExprNode();
        return ParseExpression(scope, error, result, allowComma, allowGreater, 0, consumed, 0,
                               nullptr);
    }

    ExprNode result;
};
