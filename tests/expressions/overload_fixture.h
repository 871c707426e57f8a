// Units of declarations parsed from source, then overload sets of one name
// resolved against arguments parsed as expressions in the global space.
#pragma once
#include <string>
#include <vector>

#include "declarations/class_fixture.h"
#include "expressions/expression_builders.h"
#include "parser/expressions/expression_parser.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/overload_resolution.h"

class OverloadTest : public ClassParserTest {
protected:
    void SetUp() override {
        ClassParserTest::SetUp();
        NumberValueCallback = HostNumberValue;
    }
    void TearDown() override {
        NumberValueCallback = nullptr;
        ClassParserTest::TearDown();
    }

    // One argument expression parsed in the global space.
    ExprNode Argument(const std::string& text) {
        FeedUnit(text);
        ExprNode n;
        ErrorRecord e;
        std::vector<Token> c;
        EXPECT_EQ(ParseExpression(&GlobalSpace, e, n, 0, 1, 0, c, 0, nullptr), 0) << text;
        return n;
    }

    std::vector<ExprNode> Arguments(const std::vector<std::string>& texts) {
        std::vector<ExprNode> out;
        for (const std::string& t : texts) out.push_back(Argument(t));
        return out;
    }

    // The place of the chosen function among the records named `name` in
    // `scope` (0 the first declared), or the resolution's negative result.
    int Choose(const char* name, std::vector<ExprNode>& arguments, int32_t object = NoObject,
               SymbolRecord* scope = &GlobalSpace) {
        SymbolRecord* first = FindChildByName(*scope, name);
        if (!first) return -10;
        SymbolRecord* chosen = nullptr;
        int32_t r = ResolveOverload(first, object, arguments, 0, &chosen, 1, &GlobalSpace, 0);
        if (r != 0) return r;
        std::vector<SymbolRecord*> set = SameNamedRecordsFrom(*first);
        for (size_t i = 0; i < set.size(); ++i)
            if (set[i] == chosen) return static_cast<int>(i);
        return -11;
    }

    int Choose(const char* name, const std::vector<std::string>& texts,
               int32_t object = NoObject, SymbolRecord* scope = &GlobalSpace) {
        std::vector<ExprNode> arguments = Arguments(texts);
        return Choose(name, arguments, object, scope);
    }
};
