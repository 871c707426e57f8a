// Name lookup in its modes: nested scopes, bases, ambiguity, using-directives,
// using-declarations, template parameters and the template-name rules.
#include <gtest/gtest.h>

#include "core/internal_names.h"
#include "core/name_lookup.h"
#include "symbol_tree_builders.h"

using namespace trees;

namespace {

// Builds small symbol trees by hand and checks what LookupName finds in them for a given name,
// scope and mode. A test adds records below GlobalSpace, calls Find, then compares the returned
// record and the fixture's path, ambiguous and enumerator, which describe the latest call. Some
// tests also call the helpers for base classes, using-directives, template names and the template
// parameter stack directly. GlobalSpace and that stack are shared global state, so ResetCoreTables
// runs on both sides of a test.
class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCoreTables(); }
    void TearDown() override { ResetCoreTables(); }

    // Clears the path and spoils the flag before the call, so what a test reads afterwards comes
    // from this lookup. The enumerator pointer is not reset, so read it only after a lookup that
    // should end at an enumerator.
    SymbolRecord* Find(const char* name, SymbolRecord& scope, uint32_t mode) {
        path.clear();
        // 0xCC is neither 0 nor 1, so both kinds of check fail if a lookup returns without writing
        // the flag.
        ambiguous = 0xCC;
        return LookupName(name, &scope, mode, &enumerator, &path, &ambiguous);
    }

    // Classes passed on the way to the declaring class. The start class and the declaring class
    // are left out, and the class nearest the declaration comes first.
    BasePath path;
    uint8_t ambiguous = 0;
    // For an enumerator the lookup returns the record of its enum, and this entry carries the
    // value.
    const EnumeratorEntry* enumerator = nullptr;
};

TEST_F(LookupTest, UnqualifiedNameWalksBlocksParametersClassBasesThenNamespace) {
    SymbolRecord& ns = Add(GlobalSpace, SymNamespace, "N");
    SymbolRecord& fromNamespace = AddVariable(ns, "n");
    SymbolRecord& base = AddClass(ns, "B");
    SymbolRecord& inherited = AddVariable(base, "b");
    SymbolRecord& cls = AddClass(ns, "C");
    AddBase(cls, base);
    SymbolRecord& member = AddVariable(cls, "m");
    SymbolRecord& fn = AddFunction(cls, "f");
    SymbolRecord& parameter = AddVariable(fn, "p");
    SymbolRecord& outer = AddBlock(fn);
    SymbolRecord& outerLocal = AddVariable(outer, "o");
    SymbolRecord& inner = AddBlock(outer);
    SymbolRecord& innerLocal = AddVariable(inner, "i");
    // A name declared at two levels: the innermost wins.
    AddVariable(ns, "m");
    // Hides the parameter p from the inner block but not from the outer one, which the lookup
    // after the loop relies on.
    SymbolRecord& shadow = AddVariable(inner, "p");

    struct Case {
        const char* name;
        SymbolRecord* expected;
        size_t pathLength;
    } cases[] = {
        {"i", &innerLocal, 0}, {"o", &outerLocal, 0}, {"p", &shadow, 0},
        {"m", &member, 0},     {"b", &inherited, 0},  {"n", &fromNamespace, 0},
        {"C", &cls, 0},        {"nowhere", nullptr, 0},
    };
    // Lookups start in the innermost block. For "b" the walk leaves the blocks and f, finds
    // nothing in C itself and takes the member of base B; "m" stops at C before N is reached.
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.name, inner, LookupUnqualified), c.expected) << c.name;
        // Holds for "nowhere" too: a missing name gives null with flag 0, while null with flag 1
        // means ambiguity.
        EXPECT_EQ(ambiguous, 0) << c.name;
    }
    EXPECT_EQ(Find("p", outer, LookupUnqualified), &parameter);
    // Names are compared byte for byte.
    EXPECT_EQ(Find("M", inner, LookupUnqualified), nullptr);
}

TEST_F(LookupTest, NestedClassSeesEnclosingEnumeratorsButNotItsMembers) {
    SymbolRecord& outer = AddClass(GlobalSpace, "Outer");
    AddVariable(outer, "data");
    SymbolRecord& colour = Add(outer, SymEnum, "Colour");
    // The enumerator sits in the list of the class around the enum, and its third field leads back
    // to the enum record that a lookup returns.
    outer.enumerators.push_back({"red", 7, &colour});
    SymbolRecord& nested = AddClass(outer, "Inner");
    SymbolRecord& fn = AddFunction(nested, "g");
    SymbolRecord& body = AddBlock(fn);
    AddVariable(GlobalSpace, "data");  // a global of the same name is found instead

    // The walk goes from the body through g, Inner and Outer to the global space. Outer::data is
    // passed over without ending the search.
    SymbolRecord* data = Find("data", body, LookupUnqualified);
    ASSERT_NE(data, nullptr);
    // Both variables are called "data", so the parent tells which one was found.
    EXPECT_EQ(data->parent, &GlobalSpace);
    EXPECT_EQ(Find("red", body, LookupUnqualified), &colour);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_EQ(enumerator->value, 7);
}

TEST_F(LookupTest, LocalClassDoesNotSeeTheEnclosingFunctionsLocals) {
    SymbolRecord& fn = AddFunction(GlobalSpace, "outerFunction");
    SymbolRecord& body = AddBlock(fn);
    AddVariable(body, "local");
    SymbolRecord& localClass = AddClass(body, "L");
    SymbolRecord& method = AddFunction(localClass, "m");
    SymbolRecord& methodBody = AddBlock(method);
    SymbolRecord& global = AddVariable(GlobalSpace, "g");
    // This second g lies nearer than the global one, so the lookup below shows that the enclosing
    // block is skipped and the walk goes on past it.
    AddVariable(body, "g");

    EXPECT_EQ(Find("local", methodBody, LookupUnqualified), nullptr);
    EXPECT_EQ(Find("g", methodBody, LookupUnqualified), &global);
    // The class's own name is a local too; as a type name it is found outwards.
    EXPECT_EQ(Find("L", methodBody, LookupUnqualified), nullptr);
    // Same name and same start as the line above; only the mode differs, and type-name mode does
    // look into the enclosing block.
    EXPECT_EQ(Find("L", methodBody, LookupTypeName), &localClass);
}

TEST_F(LookupTest, LocalClassOfATemplateInstanceSeesTheBoundParameters) {
    SymbolRecord& instance = AddFunction(GlobalSpace, "f<7>");
    // The bound parameter is a child of the function instance itself, not of its body block, next
    // to where ordinary parameters are kept.
    SymbolRecord& bound = Add(instance, SymTemplateValueParam, "I");
    SymbolRecord& body = AddBlock(instance);
    AddVariable(body, "local");
    SymbolRecord& localClass = AddClass(body, "S");
    SymbolRecord& methodBody = AddBlock(AddFunction(localClass, "g"));

    // The walk out of the local class skips the locals of the body, yet still stops at the
    // instance for its template parameters.
    EXPECT_EQ(Find("I", methodBody, LookupUnqualified), &bound);
    EXPECT_EQ(Find("local", methodBody, LookupUnqualified), nullptr);
}

TEST_F(LookupTest, MemberLookupThroughBasesFillsThePath) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& x = AddVariable(a, "x");
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    AddBase(b, a);
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b);
    SymbolRecord& e = AddClass(GlobalSpace, "E");
    AddBase(e, d);

    // A is a direct base of B, so no class lies between them and the path stays empty.
    EXPECT_EQ(Find("x", b, LookupInherited), &x);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(Find("x", e, LookupInherited), &x);
    // From E the search runs E, D, B, A. Without both ends that leaves D and B, stored from the
    // declaring side: B, then D.
    EXPECT_EQ(path, (BasePath{&b, &d}));
    EXPECT_EQ(ambiguous, 0);
    // Mode 0 looks at the record's own members only.
    EXPECT_EQ(Find("x", e, LookupMembers), nullptr);
}

TEST_F(LookupTest, TwoBasesWithTheNameAreAmbiguousUnlessSharedVirtually) {
    SymbolRecord& b1 = AddClass(GlobalSpace, "B1");
    AddVariable(b1, "x");
    SymbolRecord& b2 = AddClass(GlobalSpace, "B2");
    AddVariable(b2, "x");
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b1);
    AddBase(d, b2);
    // Two different records named x lie at equal depth, so neither is returned and the flag tells
    // this apart from a missing name.
    EXPECT_EQ(Find("x", d, LookupInherited), nullptr);
    EXPECT_EQ(ambiguous, 1);
    // A function inside D reaches the same two bases by the outward walk, and the ambiguity must
    // come through that route as well.
    SymbolRecord& fn = AddFunction(d, "f");
    EXPECT_EQ(Find("x", fn, LookupUnqualified), nullptr);
    EXPECT_EQ(ambiguous, 1);

    // Diamond: V reached through L and R.
    SymbolRecord& v = AddClass(GlobalSpace, "V");
    SymbolRecord& vx = AddVariable(v, "vx");
    SymbolRecord& l = AddClass(GlobalSpace, "L");
    SymbolRecord& r = AddClass(GlobalSpace, "R");
    SymbolRecord& virtualDiamond = AddClass(GlobalSpace, "VD");
    // The last argument makes V a virtual base. Both edges into V need it, since that is what
    // makes L and R share one V.
    AddBase(l, v, AccessPublic, true);
    AddBase(r, v, AccessPublic, true);
    AddBase(virtualDiamond, l);
    AddBase(virtualDiamond, r);
    EXPECT_EQ(Find("vx", virtualDiamond, LookupInherited), &vx);
    EXPECT_EQ(ambiguous, 0);
    EXPECT_EQ(path, (BasePath{&l}));  // the earlier path stays on a tie

    // These start at values that the checks below reject, so the call itself has to fill in the
    // virtual base and the step count.
    SymbolRecord* virtualBase = nullptr;
    uint32_t steps = 0;
    uint8_t flag = 0;
    EXPECT_EQ(FindInBaseClasses("vx", &virtualDiamond, nullptr, &flag, &virtualBase, &steps, nullptr),
              &vx);
    EXPECT_EQ(virtualBase, &v);
    EXPECT_EQ(steps, 1u);

    SymbolRecord& l2 = AddClass(GlobalSpace, "L2");
    SymbolRecord& r2 = AddClass(GlobalSpace, "R2");
    SymbolRecord& plainDiamond = AddClass(GlobalSpace, "PD");
    // V is now an ordinary base of both classes, so PD holds two V parts. The record vx is the
    // same on both sides, yet naming it is still ambiguous.
    AddBase(l2, v);
    AddBase(r2, v);
    AddBase(plainDiamond, l2);
    AddBase(plainDiamond, r2);
    EXPECT_EQ(Find("vx", plainDiamond, LookupInherited), nullptr);
    EXPECT_EQ(ambiguous, 1);
}

TEST_F(LookupTest, StackedVirtualDiamondsAnswerAtEveryDepth) {
    // Each level doubles the paths to the bottom; every one of them passes
    // through the shared virtual bases.
    constexpr int depth = 40;
    // With 40 levels there are 2^40, about 1.1 million million, paths to the bottom. A search that
    // walked them one by one would not finish in useful time, so shared bases must not be searched
    // afresh for each path.
    SymbolRecord& bottom = AddClass(GlobalSpace, "L0");
    SymbolRecord& x = AddVariable(bottom, "x");
    SymbolRecord& en = Add(bottom, SymEnum, "E");
    bottom.enumerators.push_back({"e0", 7, &en});
    std::vector<DiamondLevel> levels = StackVirtualDiamonds(GlobalSpace, bottom, depth);
    AddVariable(*levels[1].x, "z");  // declared in both sides of the lowest diamond
    AddVariable(*levels[1].y, "z");
    // Index 0 is the bottom and index depth the top, so the deepest start class is taken from the
    // last level.
    SymbolRecord& top = *levels[depth].l;

    const BasePath expected = DiamondPathToBottom(levels);
    EXPECT_EQ(Find("x", top, LookupInherited), &x);
    EXPECT_EQ(ambiguous, 0);
    EXPECT_EQ(path, expected);
    EXPECT_EQ(Find("e0", top, LookupInherited), &en);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_EQ(enumerator->value, 7);
    // The clash arises in the lowest diamond, between two distinct classes, and must be carried up
    // through all the levels above it. Sharing the bases higher up does not settle it.
    EXPECT_EQ(Find("z", top, LookupInherited), nullptr);
    EXPECT_EQ(ambiguous, 1);
    SymbolRecord& method = AddFunction(top, "m");
    EXPECT_EQ(Find("x", method, LookupUnqualified), &x);
    EXPECT_EQ(Find("z", method, LookupUnqualified), nullptr);
    EXPECT_EQ(ambiguous, 1);

    SymbolRecord* virtualBase = nullptr;
    uint32_t steps = 0;
    uint8_t flag = 0;
    EXPECT_EQ(FindInBaseClasses("x", &top, nullptr, &flag, &virtualBase, &steps, nullptr), &x);
    // Many virtual bases lie on the way; the one reported is the class that declares x.
    EXPECT_EQ(virtualBase, &bottom);
    EXPECT_EQ(steps, static_cast<uint32_t>(depth));
}

TEST_F(LookupTest, BaseCyclesOfMalformedTreesEndTheSearch) {
    // A : B and B : A, as a damaged loaded tree may hold them; x lies in C below B.
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& c = AddClass(GlobalSpace, "C");
    SymbolRecord& x = AddVariable(c, "x");
    AddBase(a, b);
    AddBase(b, a);
    // No class declares y, so the search has to go round the cycle, and must end with null and
    // without claiming ambiguity.
    EXPECT_EQ(Find("y", a, LookupInherited), nullptr);
    EXPECT_EQ(ambiguous, 0);
    // B now lists A before C. The branch through A leads back to the start, and the search must
    // still go on to C.
    AddBase(b, c);
    EXPECT_EQ(Find("x", a, LookupInherited), &x);
    // The path is A, B, C with both ends dropped; the detour round the cycle leaves no trace in
    // it.
    EXPECT_EQ(path, (BasePath{&b}));
}

TEST_F(LookupTest, EnumeratorsOfBasesAreFoundWhenAnEntryIsAsked) {
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& e = Add(b, SymEnum, "E");
    b.enumerators.push_back({"one", 1, &e});
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b);
    EXPECT_EQ(Find("one", d, LookupInherited), &e);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_EQ(enumerator->name, "one");
    uint8_t flag = 0;
    // The same name in the same class, but with no place given for an entry: enumerators are then
    // not considered and the result is null.
    EXPECT_EQ(FindInBaseClasses("one", &d, nullptr, &flag, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(LookupTest, UsingDirectivesAndUsingDeclarationListsAreSearched) {
    SymbolRecord& lib = Add(GlobalSpace, SymNamespace, "lib");
    SymbolRecord& tool = AddVariable(lib, "tool");
    SymbolRecord& other = Add(GlobalSpace, SymNamespace, "other");
    SymbolRecord& helper = AddFunction(other, "helper");
    SymbolRecord& user = Add(GlobalSpace, SymNamespace, "user");
    // A directive opens a whole namespace, while the record list on the next line holds single
    // records brought in by using-declarations.
    user.usingDirectives.push_back(&lib);
    user.recordList.push_back(&helper);
    SymbolRecord& fn = AddFunction(user, "f");
    SymbolRecord& body = AddBlock(fn);

    EXPECT_EQ(Find("tool", body, LookupUnqualified), &tool);
    EXPECT_EQ(Find("helper", body, LookupUnqualified), &helper);
    EXPECT_EQ(Find("tool", body, LookupTypeName), &tool);
    EXPECT_EQ(Find("helper", body, LookupTypeName), &helper);
    EXPECT_EQ(FindThroughUsingDirectives("tool", &user, false), &tool);
    // The directive belongs to user, so a lookup that starts outside it does not see into lib.
    EXPECT_EQ(Find("tool", GlobalSpace, LookupUnqualified), nullptr);
}

TEST_F(LookupTest, TemplateParametersComeFirstFromTheTopListOnly) {
    SymbolRecord& outerTemplate = Add(GlobalSpace, SymClassTemplate, "Outer");
    Add(outerTemplate, SymTemplateTypeParam, "U");
    SymbolRecord& templ = Add(GlobalSpace, SymClassTemplate, "Vec");
    SymbolRecord& t = Add(templ, SymTemplateTypeParam, "T");
    SymbolRecord& n = Add(templ, SymTemplateValueParam, "N");
    Add(templ, SymVariable, "notAParameter");
    AddClass(GlobalSpace, "T");  // hidden by the parameter
    SymbolRecord& scope = AddFunction(GlobalSpace, "f");

    // The stack holds pointers to the child lists, not copies, so the templates must outlive their
    // entries. The list pushed last is the top.
    TemplateParameterStack.push_back(&outerTemplate.children);
    TemplateParameterStack.push_back(&templ.children);
    EXPECT_EQ(Find("T", scope, LookupTypeName), &t);
    EXPECT_EQ(Find("N", scope, LookupUnqualified), &n);
    EXPECT_EQ(Find("T", scope, LookupTypeNameInherited), &t);
    // It is in the top list, but its kind is a plain variable, and only template parameter kinds
    // are taken from there.
    EXPECT_EQ(Find("notAParameter", scope, LookupUnqualified), nullptr);
    // U belongs to the list below the top one, which is not searched until Vec's list has been
    // popped.
    EXPECT_EQ(Find("U", scope, LookupUnqualified), nullptr);
    EXPECT_NE(Find("T", scope, LookupMembers), &t);

    // An argument of 0 leaves the stack as it is.
    PopTemplateParameterList(0);
    EXPECT_EQ(TemplateParameterStack.size(), 2u);
    PopTemplateParameterList(1);
    EXPECT_EQ(TemplateParameterStack.size(), 1u);
    EXPECT_EQ(Find("U", scope, LookupUnqualified)->parent, &outerTemplate);
    ResetCoreTables();
    EXPECT_TRUE(TemplateParameterStack.empty());
    PopTemplateParameterList(1);  // nothing to pop
}

TEST_F(LookupTest, TypeNameOfAConstructorMeansItsClassAndAnInstanceMeansItsTemplate) {
    SymbolRecord& x = AddClass(GlobalSpace, "X");
    // A function named like its class is the constructor. It is nearer than the class record, so
    // type-name mode must turn this match into the class.
    AddFunction(x, "X");
    SymbolRecord& inside = AddFunction(x, "m");
    EXPECT_EQ(Find("X", x, LookupTypeName), &x);
    EXPECT_EQ(Find("X", inside, LookupTypeName), &x);

    SymbolRecord& templ = Add(GlobalSpace, SymClassTemplate, "vec");
    std::vector<ExprNode> args(1);
    args[0].kind = NodeTypeArgument;
    args[0].type = MakeFundamentalType(KindInt);
    std::string instanceName;
    MakeTemplateInstanceName(instanceName, "vec", args);
    SymbolRecord& instance = AddClass(GlobalSpace, instanceName);
    // Links the instance to the template it was made from.
    instance.sectionWord.record = &templ;
    // The constructor carries the plain name "vec", not the longer instance name, so a lookup
    // inside the instance meets it first.
    AddFunction(instance, "vec");
    EXPECT_EQ(Find("vec", instance, LookupTypeName), &templ);
    EXPECT_EQ(GetTemplateBaseName(instanceName), "vec");
    EXPECT_EQ(GetTemplateBaseName("vec"), "vec");
}

TEST_F(LookupTest, TemplateBaseNameAndTildeMatching) {
    // A GBK character whose trail byte is a backquote stays whole.
    std::string tricky = std::string(TemplateInstancePrefix) + "a\x81\x60" "b`<int>";
    // The first 0x60 follows lead byte 0x81 and is half of a character; the second one ends the
    // base name. The literal is split because "\x60b" would be read as one longer hex escape.
    EXPECT_EQ(GetTemplateBaseName(tricky), "a\x81\x60" "b");
    std::string instance = std::string(TemplateInstancePrefix) + "List`<int>";
    // The first name loses one "~" and the second is cut to its base name, so both become "List".
    EXPECT_TRUE(NamesMatchIgnoringTilde("~List", instance));
    EXPECT_TRUE(NamesMatchIgnoringTilde("List", "List"));
    EXPECT_FALSE(NamesMatchIgnoringTilde("List", "~List"));  // only the first loses its "~"
    EXPECT_FALSE(NamesMatchIgnoringTilde("~~List", "List"));
    EXPECT_FALSE(NamesMatchIgnoringTilde("list", "List"));

    SymbolRecord& scope = Add(GlobalSpace, SymNamespace, "S");
    SymbolRecord& first = Add(scope, SymClassTemplate, "List");
    AddVariable(scope, "unrelated");
    SymbolRecord& second = Add(scope, SymClass, instance);
    // The search passes the unrelated variable and stops at the next sibling with the same base
    // name. It does not look backwards, so the last record gives null.
    EXPECT_EQ(FindMemberNodeTemplateName(first), &second);
    EXPECT_EQ(FindMemberNodeTemplateName(second), nullptr);
}

TEST_F(LookupTest, UsingDeclarationInAClassAliasesTheBaseMember) {
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& f = AddFunction(b, "f");
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b, AccessPrivate);
    SymbolRecord& alias = Add(d, SymUsingDeclaration, "f");
    // The alias holds no declaration of its own; it points at the function it stands for.
    alias.sectionWord.record = &f;
    SymbolRecord& e = AddClass(GlobalSpace, "E");
    AddBase(e, d);

    EXPECT_EQ(Find("f", d, LookupInherited), &f);
    EXPECT_TRUE(path.empty());  // f is in a direct base of D
    // Looking at own members alone returns the alias record itself, while the inherited mode above
    // follows it to B's function.
    EXPECT_EQ(Find("f", d, LookupMembers), &alias);
    EXPECT_EQ(Find("f", e, LookupInherited), &f);
    // D lies between E and B. The private base does not stop the lookup, which finds the name
    // without regard to access.
    EXPECT_EQ(path, (BasePath{&d}));
    SymbolRecord& method = AddFunction(e, "m");
    EXPECT_EQ(Find("f", method, LookupUnqualified), &f);
    EXPECT_EQ(path, (BasePath{&d}));
}

TEST_F(LookupTest, InitialiserAndBaseModesNameBases) {
    SymbolRecord& v = AddClass(GlobalSpace, "V");
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    AddBase(b, v, AccessPublic, true);
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b);
    // Filled by hand here. V is a base of B, not of D directly, and this map is what lists it for
    // D.
    d.virtualBaseMap[&v] = VirtualBasePlacement{};
    SymbolRecord& member = AddVariable(d, "count");

    EXPECT_EQ(Find("count", d, LookupInitialiser), &member);
    // A constructor may initialise a virtual base however deep it lies, so this mode accepts V,
    // while the direct-base mode below refuses it.
    EXPECT_EQ(Find("V", d, LookupInitialiser), &v);
    EXPECT_EQ(Find("B", d, LookupInitialiser), &b);
    EXPECT_EQ(Find("B", d, LookupDirectBase), &b);
    EXPECT_EQ(Find("V", d, LookupDirectBase), nullptr);
    EXPECT_EQ(Find("count", d, LookupDirectBase), nullptr);
}

TEST_F(LookupTest, InheritedTypeNamesComeFromTheNearestClassBases) {
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& nestedType = AddClass(b, "Inner");
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b);
    SymbolRecord& method = AddFunction(d, "m");
    SymbolRecord& body = AddBlock(method);

    EXPECT_EQ(Find("Inner", d, LookupTypeNameInherited), &nestedType);
    EXPECT_EQ(Find("Inner", body, LookupTypeNameInherited), &nestedType);
    // The plain type-name mode does not search the bases of D on its way out; only the inherited
    // variant above does.
    EXPECT_EQ(Find("Inner", body, LookupTypeName), nullptr);
}

}  // namespace
