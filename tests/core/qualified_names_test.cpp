// Reading names from the token stream: identifiers, lookup diagnostics in the
// error record, given-back tokens, and "::"-qualified names.
#include <gtest/gtest.h>

#include "core/qualified_names.h"
#include "preprocessor/token_source.h"
#include "preprocessor/token_stream.h"
#include "symbol_tree_builders.h"

using namespace trees;

namespace {

// Runs the name readers over a replayed token list and checks three things: what they find, what
// they store on failure, and which token the stream delivers next. Feed starts a replay, Read or a
// direct call consumes from it, and NextText shows whether a token was used up or given back. One
// replay must end before another begins, which the replaying flag tracks for both Feed and
// TearDown. The consumed tokens add up over several reads until the next Feed clears them.
class QualifiedNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCoreTables(); }
    void TearDown() override {
        if (replaying) EndTokenReplay(saved);
        ResetCoreTables();
    }

    void Feed(std::initializer_list<const char*> texts) {
        if (replaying) EndTokenReplay(saved);
        // Kept in the fixture rather than in a local, so that the tokens last as long as the
        // replay.
        tokens = Tokens(texts);
        saved = BeginTokenReplay(tokens);
        replaying = true;
        consumed.clear();
    }
    // The text of the next token the stream delivers, or "<end>".
    std::string NextText() {
        // The token goes into a separate list, so looking at it does not disturb the counts in
        // consumed. It is still taken from the stream: a second call gives the token after it.
        std::vector<Token> scratch;
        Token* t = NextParserToken(scratch);
        return t ? t->text : "<end>";
    }
    ParseOutcome Read(SymbolRecord* scope, uint32_t mode) {
        // Cleared so that an earlier hit cannot pass for a new one. The enumerator entry is not
        // cleared here, which lets the failure test plant an old value and see it removed.
        result = nullptr;
        return ReadNameAndLookup(scope, mode, scope, error, nameToken, consumed, &result, &entry,
                                 &path, nullptr);
    }

    std::vector<Token> tokens;
    SavedTokenReplay saved;
    bool replaying = false;
    std::vector<Token> consumed;
    ErrorRecord error;
    Token nameToken;
    SymbolRecord* result = nullptr;
    const EnumeratorEntry* entry = nullptr;
    BasePath path;
};

// Reserved words are matched exactly and with case: "while" is refused, but "While" and "whilex"
// are identifiers. A lone "$" and non-ASCII names are accepted; a leading digit and the empty text
// are not.
TEST(IdentifierTest, IdentifiersAndReservedWords) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"x", true},  {"_x", true},     {"$x", true},     {"$", true},     {"名字", true},
        {"Z9", true}, {"9a", false},    {"while", false}, {"_asm", false}, {"typename", false},
        {"While", true}, {"whilex", true}, {"::", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsIdentifierNotKeyword(c.text), c.accepted) << c.text;
    size_t count = 0;
    // The table ends with an empty string, not with a null pointer, so the loop tests the first
    // character of each word.
    for (const char* const* w = ReservedWords; **w; ++w) {
        if (count) {
            // Strictly less also rules out duplicates.
            EXPECT_LT(std::string(w[-1]), std::string(*w));
        }
        ++count;
    }
    EXPECT_EQ(count, 63u);
}

TEST_F(QualifiedNamesTest, FoundNameFillsTheTokenAndStaysConsumed) {
    SymbolRecord& v = AddVariable(GlobalSpace, "value");
    SymbolRecord& colour = Add(GlobalSpace, SymEnum, "Colour");
    // The enumerator is listed in the scope around the enum. Looking up "green" therefore yields
    // the enum's record as the result, and the entry carries the value.
    GlobalSpace.enumerators.push_back({"green", 2, &colour});
    Feed({"value", "green", ";"});
    EXPECT_EQ(Read(&GlobalSpace, LookupUnqualified), ParseParsed);
    EXPECT_EQ(result, &v);
    EXPECT_EQ(nameToken.text, "value");
    EXPECT_EQ(Read(&GlobalSpace, LookupUnqualified), ParseParsed);
    EXPECT_EQ(result, &colour);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, 2);
    // Columns count from 0 with one blank between tokens: "value" takes 0 to 4, so "green" starts
    // at 6.
    EXPECT_EQ(nameToken.column, 6);
    EXPECT_EQ(consumed.size(), 2u);
    EXPECT_EQ(NextText(), ";");
}

// Without a scope no lookup is made, so even an undeclared name succeeds with a null result. A
// null result alone is not a sign of failure.
TEST_F(QualifiedNamesTest, NullScopeReadsTheIdentifierOnly) {
    Feed({"undeclared", "+"});
    EXPECT_EQ(Read(nullptr, LookupUnqualified), ParseParsed);
    EXPECT_EQ(nameToken.text, "undeclared");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(NextText(), "+");
}

TEST_F(QualifiedNamesTest, FailuresStoreTheirCodeAtTheNameAndGiveTheTokenBack) {
    SymbolRecord& cls = AddClass(GlobalSpace, "C");
    SymbolRecord& b1 = AddClass(GlobalSpace, "B1");
    SymbolRecord& b2 = AddClass(GlobalSpace, "B2");
    AddVariable(b1, "both");
    AddVariable(b2, "both");
    // Two bases with a member of the same name make "both" ambiguous when seen from C.
    AddBase(cls, b1);
    AddBase(cls, b2);
    // The code depends on the mode as well as on the fault. A token that is no identifier gives 3
    // and an ambiguous name 168. A missing name gives 7 in the member modes and 148 for an
    // initialiser, both with the class as related symbol, but 11 without one in the other modes
    // listed.
    struct Case {
        const char* text;
        uint32_t mode;
        uint32_t code;
        SymbolRecord* related;
    } cases[] = {
        {"while", LookupUnqualified, 3, nullptr},
        {"42", LookupMembers, 3, nullptr},
        {"missing", LookupMembers, 7, &cls},
        {"missing", LookupInherited, 7, &cls},
        {"missing", LookupInitialiser, 148, &cls},
        {"missing", LookupUnqualified, 11, nullptr},
        {"missing", LookupTypeName, 11, nullptr},
        {"missing", LookupDirectBase, 11, nullptr},
        {"both", LookupInherited, 168, nullptr},
        {"both", LookupUnqualified, 168, nullptr},
    };
    for (const Case& c : cases) {
        // The leading parenthesis moves the tested token to column 2, so a position left at its
        // default would be noticed.
        Feed({"(", c.text, ")"});
        EXPECT_EQ(NextText(), "(");
        error = ErrorRecord();
        error.relatedSymbol = &GlobalSpace;  // must not survive
        EnumeratorEntry stale;
        // A non-null pointer from before the call must be cleared by the failing lookup.
        entry = &stale;
        EXPECT_EQ(Read(&cls, c.mode), 1) << c.text << " mode " << c.mode;
        EXPECT_EQ(error.code, c.code) << c.text << " mode " << c.mode;
        EXPECT_EQ(error.file, 1);
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, 2u);
        EXPECT_EQ(error.firstText, c.text);
        EXPECT_EQ(error.relatedSymbol, c.related) << c.text << " mode " << c.mode;
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(entry, nullptr);
        EXPECT_TRUE(consumed.empty());
        // The refused token comes again, so another parse can be tried from the same place.
        EXPECT_EQ(NextText(), c.text);
    }
}

TEST_F(QualifiedNamesTest, EndOfInputIsMinusThree) {
    Feed({});
    EXPECT_EQ(Read(&GlobalSpace, LookupUnqualified), ParseEnd);
}

TEST_F(QualifiedNamesTest, TemplateNamedWithoutArgumentsIsTheTemplate) {
    SymbolRecord& templ = Add(GlobalSpace, SymClassTemplate, "vec");
    // No "<" follows, so the name stands for the template itself and the next token is left alone.
    Feed({"vec", "x"});
    EXPECT_EQ(Read(&GlobalSpace, LookupTypeName), ParseParsed);
    EXPECT_EQ(result, &templ);
    EXPECT_EQ(NextText(), "x");
}

TEST_F(QualifiedNamesTest, QualifierReadsScopesAndLeavesTheFinalName) {
    SymbolRecord& a = Add(GlobalSpace, SymNamespace, "A");
    SymbolRecord& b = AddClass(a, "B");
    AddVariable(b, "c");
    SymbolRecord& alias = Add(GlobalSpace, SymTypedef, "Alias");
    // A typedef for a class can stand before "::"; the qualifier returned is the class, not the
    // typedef.
    alias.type = MakeRecordType(&b);
    SymbolRecord& e = Add(GlobalSpace, SymEnum, "E");
    // Even with its state set the enum does not qualify a name, so E stays in the stream.
    e.state = 1;
    Add(a, SymClass, "Later");  // declared only
    AddVariable(GlobalSpace, "x");
    SymbolRecord& user = AddFunction(GlobalSpace, "user");

    // Only a name followed by "::" that leads to a usable scope is consumed, together with its
    // "::". "A::B::c" uses four tokens and leaves "c". In "A::Later::c" the second step fails, so
    // the result is A, two tokens are used and "Later" comes next. With no usable scope at all the
    // result is null and nothing is consumed.
    struct Case {
        std::initializer_list<const char*> input;
        SymbolRecord* qualifier;
        const char* next;
        size_t consumed;
    } cases[] = {
        {{"::", "x", ";"}, &GlobalSpace, "x", 1},
        {{"A", "::", "B", "::", "c", ";"}, &b, "c", 4},
        {{"::", "A", "::", "B", "::", "c"}, &b, "c", 5},
        {{"Alias", "::", "c"}, &b, "c", 2},
        {{"E", "::", "c"}, nullptr, "E", 0},
        {{"A", "::", "Later", "::", "c"}, &a, "Later", 2},
        {{"A", "::", "B", "c"}, &a, "B", 2},
        {{"A", "::", "nothing", "::"}, &a, "nothing", 2},
        {{"x", "+"}, nullptr, "x", 0},
    };
    for (const Case& c : cases) {
        Feed(c.input);
        EXPECT_EQ(ParseQualifiedName(consumed, &user), c.qualifier) << *c.input.begin();
        EXPECT_EQ(consumed.size(), c.consumed) << *c.input.begin();
        EXPECT_EQ(NextText(), c.next) << *c.input.begin();
    }
}

TEST_F(QualifiedNamesTest, UnboundTemplateParameterQualifiesWhateverFollows) {
    SymbolRecord& templ = Add(GlobalSpace, SymClassTemplate, "Holder");
    SymbolRecord& t = Add(templ, SymTemplateTypeParam, "T");
    // The parameter T is found through this stack, which lists the children of the templates being
    // read.
    TemplateParameterStack.push_back(&templ.children);
    Feed({"T", "::", "inner", "::", "name"});
    // Nothing is known about the members of an unbound T, so "inner" is consumed without a lookup.
    // The result is T itself, not the last name read.
    EXPECT_EQ(ParseQualifiedName(consumed, &templ), &t);
    EXPECT_EQ(consumed.size(), 4u);
    EXPECT_EQ(NextText(), "name");
}

TEST_F(QualifiedNamesTest, BaseQualifiersCollectThePath) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    AddBase(b, a);
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b);
    SymbolRecord& method = AddFunction(d, "m");

    Feed({"B", "::", "A", "::", "f"});
    // The search starts at the class D that holds the method. The path lists the bases passed on
    // the way, here B, and leaves out the final one, which is the result.
    EXPECT_EQ(ParseQualifiedNameFrom(consumed, nullptr, &method, &path), &a);
    EXPECT_EQ(path, (BasePath{&b}));
    EXPECT_EQ(NextText(), "f");

    path.clear();
    Feed({"A", "::", "f"});  // A is not a direct base of D
    EXPECT_EQ(ParseQualifiedNameFrom(consumed, nullptr, &method, &path), nullptr);
    EXPECT_TRUE(consumed.empty());
    EXPECT_EQ(NextText(), "A");

    Feed({"B", "::", "f"});
    // An explicit starting class replaces the one taken from the current scope, which is the
    // global space here. A single step passes no other base, so the path stays empty.
    EXPECT_EQ(ParseQualifiedNameFrom(consumed, &d, &GlobalSpace, &path), &b);
    EXPECT_TRUE(path.empty());
    // A qualifier needs a name after its last "::"; at the end of input the result is null.
    Feed({"B", "::"});
    EXPECT_EQ(ParseQualifiedNameFrom(consumed, nullptr, &GlobalSpace, &path), nullptr);
}

}  // namespace
