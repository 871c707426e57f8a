// Class relations: base paths, access through public and private inheritance,
// friends, using-declarations, abstractness, construction and name clashes.
#include <gtest/gtest.h>

#include "core/class_relations.h"
#include "core/vtable_slots.h"
#include "symbol_tree_builders.h"

using namespace trees;

namespace {

// Both resets run before and after each test. Tests hang their records on the shared GlobalSpace,
// and one writes VtableSlotTable directly, so the reset before a test guards it against leftovers
// and the one after keeps its records from later tests. A derived fixture that overrides SetUp has
// to call this one first, before it adds any records.
class ClassRelationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCoreTables();
        ResetVtableSlots();
    }
    void TearDown() override {
        ResetCoreTables();
        ResetVtableSlots();
    }
};

// Three shapes are asked about in turn: a diamond with two separate A parts, one whose sides share
// A virtually, and a class record that isn't made by AddClass. The expected results also pin down
// how a BasePath is written.
TEST_F(ClassRelationsTest, BasePathsThroughVirtualAndNonVirtualDiamonds) {
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& l = AddClass(GlobalSpace, "L");
    SymbolRecord& r = AddClass(GlobalSpace, "R");
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(l, a);
    AddBase(r, a);
    AddBase(d, l);
    AddBase(d, r);
    BasePath path;
    // D holds A twice, once through L and once through R, and neither way is virtual, so no single
    // path can be given.
    EXPECT_EQ(FindBaseClassPath(&a, &d, nullptr, &path, nullptr, nullptr), AmbiguousBase);
    EXPECT_EQ(FindBaseClassPath(&a, &l, nullptr, &path, nullptr, nullptr), UniqueBase);
    // A direct base gives an empty path, since the classes at both ends are left out. The same
    // path object went through the ambiguous search just before, so this also shows that nothing
    // from that search remains in it.
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(FindBaseClassPath(&d, &a, nullptr, &path, nullptr, nullptr), NotABase);

    SymbolRecord& vl = AddClass(GlobalSpace, "VL");
    SymbolRecord& vr = AddClass(GlobalSpace, "VR");
    SymbolRecord& vd = AddClass(GlobalSpace, "VD");
    SymbolRecord& top = AddClass(GlobalSpace, "Top");
    // Both sides derive from A virtually, so VD has one shared A and the two ways down to it no
    // longer conflict.
    AddBase(vl, a, AccessPublic, true);
    AddBase(vr, a, AccessPublic, true);
    AddBase(vd, vl);
    AddBase(vd, vr);
    AddBase(top, vd);
    SymbolRecord* virtualBase = nullptr;
    uint32_t steps = 0;
    EXPECT_EQ(FindBaseClassPath(&a, &top, nullptr, &path, &virtualBase, &steps), UniqueBase);
    // The path runs from the base outwards and names only the classes in between: Top to VD to VL
    // to A gives {VL, VD}. VR leads to the same A, but VL was added as a base first and is the one
    // reported.
    EXPECT_EQ(path, (BasePath{&vl, &vd}));
    EXPECT_EQ(virtualBase, &a);
    // The way from Top to A has three derivation steps, yet the count is 1; the step from VL to A
    // is the only virtual one on it.
    EXPECT_EQ(steps, 1u);

    // With a given path only the last step is checked.
    BasePath given{&vl};
    EXPECT_EQ(FindBaseClassPath(&a, &vd, &given, nullptr, nullptr, nullptr), UniqueBase);
    BasePath empty;
    // An empty given path claims that the base is direct. A isn't a direct base of VD, so the
    // answer is NotABase, although a free search would find it through VL; VL on the next line is
    // direct and passes.
    EXPECT_EQ(FindBaseClassPath(&a, &vd, &empty, nullptr, nullptr, nullptr), NotABase);
    EXPECT_EQ(FindBaseClassPath(&vl, &vd, &empty, nullptr, nullptr, nullptr), UniqueBase);

    // Made with plain Add instead of AddClass. A stands in its base list, but the search must
    // still answer NotABase.
    SymbolRecord& incomplete = Add(GlobalSpace, SymClass, "Incomplete");
    AddBase(incomplete, a);
    EXPECT_EQ(FindBaseClassPath(&a, &incomplete, nullptr, &path, nullptr, nullptr), NotABase);
}

// B : private A; D : public B; a friend function of B; X unrelated.
class ConversionAccessTest : public ClassRelationsTest {
protected:
    // The inherited SetUp comes first because it resets the tables that these records go into. The
    // pointers are kept while more records are added, so the builders must hand out records whose
    // addresses stay fixed.
    void SetUp() override {
        ClassRelationsTest::SetUp();
        a = &AddClass(GlobalSpace, "A");
        b = &AddClass(GlobalSpace, "B");
        AddBase(*b, *a, AccessPrivate);
        d = &AddClass(GlobalSpace, "D");
        AddBase(*d, *b, AccessPublic);
        // bMethod and dMethod are the blocks inside the functions, not the functions themselves,
        // so an access check has to walk outwards from block to function to class before it can
        // tell whose code is asking.
        bMethod = &AddBlock(AddFunction(*b, "bm"));
        dMethod = &AddBlock(AddFunction(*d, "dm"));
        friendOfB = &AddFunction(GlobalSpace, "friendOfB");
        friendOfD = &AddFunction(GlobalSpace, "friendOfD");
        unrelated = &AddFunction(GlobalSpace, "unrelated");
        // One record serves for both friends: push_back stores a copy, so changing resolved
        // afterwards doesn't alter the entry already in B's list.
        FriendRecord f;
        f.resolved = friendOfB;
        b->friends.push_back(f);
        f.resolved = friendOfD;
        d->friends.push_back(f);
    }
    SymbolRecord *a, *b, *d, *bMethod, *dMethod, *friendOfB, *friendOfD, *unrelated;
};

// An empty path means a single step from the derived class to its direct base. That step belongs
// to B, so B's own code and B's friend may take it; D's method may not, although D derives from B.
TEST_F(ConversionAccessTest, PrivateBaseIsReachableOnlyFromTheDerivedClassAndItsFriends) {
    const BasePath direct;
    EXPECT_TRUE(CheckAccessFromContext(a, b, direct, bMethod));
    EXPECT_TRUE(CheckAccessFromContext(a, b, direct, friendOfB));
    EXPECT_FALSE(CheckAccessFromContext(a, b, direct, unrelated));
    EXPECT_FALSE(CheckAccessFromContext(a, b, direct, dMethod));
    // The private step is not the last one: refused from every scope.
    const BasePath throughB{b};
    // B's own method and friend are in the list on purpose: they may go from B to A, but that
    // doesn't help them when the conversion starts at D.
    for (SymbolRecord* scope : {dMethod, bMethod, friendOfD, friendOfB, unrelated})
        EXPECT_FALSE(CheckAccessFromContext(a, d, throughB, scope)) << scope->name;
    // The public step alone is open to everyone.
    EXPECT_TRUE(CheckAccessFromContext(b, d, direct, unrelated));
}

// Q derives from P with protected access. R's method may use that step because Q is a direct base
// of R, while a function outside the classes is refused.
TEST_F(ConversionAccessTest, ProtectedBaseIsReachableFromClassesDerivedDirectly) {
    SymbolRecord& p = AddClass(GlobalSpace, "P");
    SymbolRecord& q = AddClass(GlobalSpace, "Q");
    AddBase(q, p, AccessProtected);
    SymbolRecord& r = AddClass(GlobalSpace, "R");
    AddBase(r, q);
    SymbolRecord& rMethod = AddFunction(r, "rm");
    const BasePath direct;
    EXPECT_TRUE(CheckAccessFromContext(&p, &q, direct, &rMethod));
    EXPECT_FALSE(CheckAccessFromContext(&p, &q, direct, unrelated));
}

// B holds members of every access; D : public B; PD : private B; E : public D;
// F : public E; Y unrelated.
class MemberAccessTest : public ClassRelationsTest {
protected:
    // The three variables all live in B; the other classes reach them by inheritance alone. The
    // scopes here are function records, not blocks as in ConversionAccessTest.
    void SetUp() override {
        ClassRelationsTest::SetUp();
        b = &AddClass(GlobalSpace, "B");
        pub = &AddVariable(*b, "pub", AccessPublic);
        prot = &AddVariable(*b, "prot", AccessProtected);
        priv = &AddVariable(*b, "priv", AccessPrivate);
        d = &AddClass(GlobalSpace, "D");
        AddBase(*d, *b, AccessPublic);
        pd = &AddClass(GlobalSpace, "PD");
        AddBase(*pd, *b, AccessPrivate);
        e = &AddClass(GlobalSpace, "E");
        AddBase(*e, *d);
        f = &AddClass(GlobalSpace, "F");
        AddBase(*f, *e);
        y = &AddClass(GlobalSpace, "Y");
        bMethod = &AddFunction(*b, "bm");
        dMethod = &AddFunction(*d, "dm");
        pdMethod = &AddFunction(*pd, "pdm");
        eMethod = &AddFunction(*e, "em");
        fMethod = &AddFunction(*f, "fm");
        yMethod = &AddFunction(*y, "ym");
        global = &AddFunction(GlobalSpace, "g");
    }
    SymbolRecord *b, *pub, *prot, *priv, *d, *pd, *e, *f, *y;
    SymbolRecord *bMethod, *dMethod, *pdMethod, *eMethod, *fMethod, *yMethod, *global;
};

// Each row names a member of B through some class and asks from some scope. The path is empty in
// every row because the naming class is B itself or derives from B directly. For protected members
// access reaches one derivation past the naming class: D::prot is open to E, whose direct base is
// D, but closed to F, which has D only through E.
TEST_F(MemberAccessTest, AccessTableThroughPublicAndPrivateInheritance) {
    const BasePath none;
    struct Case {
        const char* what;
        SymbolRecord* named;
        SymbolRecord* member;
        SymbolRecord* scope;
        bool allowed;
    } cases[] = {
        {"B::pub from anywhere", b, pub, global, true},
        {"B::prot from outside", b, prot, global, false},
        {"B::prot from B", b, prot, bMethod, true},
        {"B::prot from D (B is its direct base)", b, prot, dMethod, true},
        {"B::prot from E (B not a direct base)", b, prot, eMethod, false},
        {"B::priv from B", b, priv, bMethod, true},
        {"B::priv from D", b, priv, dMethod, false},
        {"D::pub from anywhere", d, pub, global, true},
        {"D::prot from D", d, prot, dMethod, true},
        {"D::prot from E (D is its direct base)", d, prot, eMethod, true},
        {"D::prot from F (through E only)", d, prot, fMethod, false},
        {"D::prot from Y", d, prot, yMethod, false},
        {"D::priv from D", d, priv, dMethod, false},
        {"PD::pub from outside", pd, pub, global, false},
        {"PD::pub from PD", pd, pub, pdMethod, true},
        {"PD::prot from PD", pd, prot, pdMethod, true},
        {"PD::priv from PD", pd, priv, pdMethod, false},
        {"PD::pub from the class scope PD", pd, pub, pd, true},
    };
    // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the row's text
    // tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(CheckMemberAccess(c.named, c.member, none, c.scope), c.allowed) << c.what;
    // Two steps: through E and D, both public.
    const BasePath throughD{d};
    EXPECT_TRUE(CheckMemberAccess(e, pub, throughD, global));
    EXPECT_FALSE(CheckMemberAccess(e, prot, throughD, global));
    // E's method may use the protected member when it is named through E, its own class. In the
    // table above the same scope is refused when the member is named through B.
    EXPECT_TRUE(CheckMemberAccess(e, prot, throughD, eMethod));
}

// A friend gets the access of the class that befriended it, no more: PD's friend reaches what PD's
// own methods reach, which leaves out B's private member. Both scopes are blocks, so friendship
// has to be found from inside a function body.
TEST_F(MemberAccessTest, FriendsOfTheNamingClassHaveItsAccess) {
    const BasePath none;
    SymbolRecord& buddy = AddFunction(GlobalSpace, "buddy");
    SymbolRecord& buddyBody = AddBlock(buddy);
    FriendRecord function;
    function.resolved = &buddy;
    pd->friends.push_back(function);
    SymbolRecord& friendClass = AddClass(GlobalSpace, "Pal");
    SymbolRecord& palMethod = AddBlock(AddFunction(friendClass, "pm"));
    FriendRecord cls;
    cls.resolved = &friendClass;
    b->friends.push_back(cls);

    EXPECT_TRUE(CheckMemberAccess(pd, pub, none, &buddyBody));
    EXPECT_TRUE(CheckMemberAccess(pd, prot, none, &buddyBody));
    EXPECT_FALSE(CheckMemberAccess(pd, priv, none, &buddyBody));
    // The friend here is a whole class, and the scope is a block in one of its methods. Being B's
    // friend opens priv when it is named through B; on the next line the same member named through
    // D stays closed.
    EXPECT_TRUE(CheckMemberAccess(b, priv, none, &palMethod));
    EXPECT_FALSE(CheckMemberAccess(d, priv, none, &palMethod));
    EXPECT_TRUE(IsFriendOfClass(&buddyBody, pd));
    EXPECT_FALSE(IsFriendOfClass(&buddyBody, b));
}

// Two using-declarations in D are compared, one for a variable and one for a function, and then
// one is added in B. The tests build on each other: the last check holds only because of the
// declaration added to B just before it.
TEST_F(ClassRelationsTest, UsingDeclarationOpensAMemberOfAPrivateBase) {
    // D : public B, B : private A; A::x public, A::f public.
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& x = AddVariable(a, "x");
    SymbolRecord& f = AddFunction(a, "f");
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    AddBase(b, a, AccessPrivate);
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b, AccessPublic);
    SymbolRecord& outside = AddFunction(GlobalSpace, "outside");
    SymbolRecord& dMethod = AddFunction(d, "dm");
    const BasePath throughB{&b};
    // Without a using-declaration even D's own method is refused, because the private step from B
    // to A isn't D's own.
    EXPECT_FALSE(CheckMemberAccess(&d, &x, throughB, &outside));
    EXPECT_FALSE(CheckMemberAccess(&d, &x, throughB, &dMethod));

    SymbolRecord& usingX = Add(d, SymUsingDeclaration, "x");
    // sectionWord.record points at the member that is brought in, and recordList holds the path to
    // its class, in the same form as the path given to the check: {B} for D to B to A.
    usingX.sectionWord.record = &x;
    usingX.recordList = {&b};
    EXPECT_TRUE(CheckMemberAccess(&d, &x, throughB, &outside));
    usingX.access = AccessPrivate;
    EXPECT_FALSE(CheckMemberAccess(&d, &x, throughB, &outside));
    // A stored path that differs does not count.
    usingX.access = AccessPublic;
    // The list is now empty while the check still passes {B}, so the declaration no longer matches
    // and the refusal from before returns.
    usingX.recordList.clear();
    EXPECT_FALSE(CheckMemberAccess(&d, &x, throughB, &outside));

    // A member function: the declaration itself must have had access to it,
    // which D has not (the private step is not its own).
    SymbolRecord& usingF = Add(d, SymUsingDeclaration, "f");
    usingF.sectionWord.record = &f;
    usingF.recordList = {&b};
    EXPECT_FALSE(CheckMemberAccess(&d, &f, throughB, &outside));
    // A refused check must leave the declaration as it was; the last check of this test relies on
    // the same record again.
    EXPECT_EQ(usingF.kind, SymUsingDeclaration);
    // In B the private step is the first one: a using-declaration there opens f.
    SymbolRecord& usingFInB = Add(b, SymUsingDeclaration, "f");
    // No recordList is set, since A is a direct base of B: the empty list matches the empty path
    // passed below.
    usingFInB.sectionWord.record = &f;
    const BasePath none;
    EXPECT_TRUE(CheckMemberAccess(&b, &f, none, &outside));
    // Now D's declaration had access through B's, and f is public through D.
    EXPECT_TRUE(CheckMemberAccess(&d, &f, throughB, &outside));
}

TEST_F(ClassRelationsTest, ProtectedMemberBehindAPrivateBaseIsClosedToFurtherClasses) {
    // struct B { protected: int p; }; struct PD : <access> B { void m(); };
    // struct K : public PD { void m(); };
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& p = AddVariable(b, "p", AccessProtected);
    SymbolRecord& pd = AddClass(GlobalSpace, "PD");
    AddBase(pd, b);
    SymbolRecord& pdMethod = AddFunction(pd, "m");
    SymbolRecord& k = AddClass(GlobalSpace, "K");
    AddBase(k, pd);
    SymbolRecord& kMethod = AddFunction(k, "m");
    struct Case {
        uint32_t baseAccess;
        bool fromPd;
        bool fromK;
    } cases[] = {
        {AccessPrivate, true, false},
        {AccessProtected, true, true},
        {AccessPublic, true, true},
    };
    // One hierarchy serves all rows; only the access of PD's derivation from B is rewritten. With
    // private access PD's method still reaches p, but K's method doesn't.
    for (const Case& c : cases) {
        pd.bases[0].access = c.baseAccess;
        BasePath path;
        uint8_t ambiguous = 0;
        // ASSERT is used because the next check needs the path that this lookup fills in. The path
        // comes from the lookup rather than being written by hand, so the two functions are tested
        // on the form they exchange.
        ASSERT_EQ(LookupName("p", &k, LookupInherited, nullptr, &path, &ambiguous), &p);
        EXPECT_EQ(CheckMemberAccess(&k, &p, path, &kMethod), c.fromK) << c.baseAccess;
        // B is a direct base of PD, so the path is empty here, unlike the one from K.
        EXPECT_EQ(CheckMemberAccess(&pd, &p, BasePath(), &pdMethod), c.fromPd) << c.baseAccess;
    }
}

TEST_F(ClassRelationsTest, UsingDeclarationGivesTheMemberItsOwnAccess) {
    // struct B { int x; }; struct D : B { <access>: using B::x; void m(); };
    // struct E : D { void m(); }; x named through D or E, as lookup finds it.
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    SymbolRecord& x = AddVariable(b, "x");
    SymbolRecord& d = AddClass(GlobalSpace, "D");
    AddBase(d, b);
    SymbolRecord& usingX = Add(d, SymUsingDeclaration, "x");
    usingX.sectionWord.record = &x;
    SymbolRecord& dMethod = AddFunction(d, "m");
    SymbolRecord& e = AddClass(GlobalSpace, "E");
    AddBase(e, d);
    SymbolRecord& eMethod = AddFunction(e, "m");
    SymbolRecord& outside = AddFunction(GlobalSpace, "outside");

    // The access of the using-declaration decides, whatever x has in B. Private leaves x to D's
    // method when named through D; protected adds E's method, through D or E; public opens it to
    // the outside function too.
    struct Case {
        uint32_t usingAccess;
        SymbolRecord* naming;
        SymbolRecord* scope;
        bool allowed;
    } cases[] = {
        {AccessPrivate, &d, &dMethod, true},    {AccessPrivate, &d, &eMethod, false},
        {AccessPrivate, &e, &eMethod, false},   {AccessPrivate, &d, &outside, false},
        {AccessPrivate, &e, &outside, false},   {AccessProtected, &d, &dMethod, true},
        {AccessProtected, &d, &eMethod, true},  {AccessProtected, &e, &eMethod, true},
        {AccessProtected, &d, &outside, false}, {AccessProtected, &e, &outside, false},
        {AccessPublic, &d, &outside, true},     {AccessPublic, &e, &outside, true},
    };
    for (const Case& c : cases) {
        usingX.access = c.usingAccess;
        BasePath path;
        uint8_t ambiguous = 0;
        // The lookup must return x itself and not the using-declaration that stands in D under the
        // same name, because the access check takes the member and finds the declaration on its
        // own.
        ASSERT_EQ(LookupName("x", c.naming, LookupInherited, nullptr, &path, &ambiguous), &x);
        EXPECT_EQ(CheckMemberAccess(c.naming, &x, path, c.scope), c.allowed)
            << "using access " << c.usingAccess << ", named through " << c.naming->name
            << ", from " << c.scope->parent->name;
    }
}

// The declaration in B replaces the private step from B to A with its own access, and E then
// inherits x publicly. So x is open from outside both when named through B, with an empty path,
// and through E, with the path {B}.
TEST_F(ClassRelationsTest, UsingDeclarationInAPrivatelyDerivedBaseIsInheritedPublicly) {
    // B : private A { public: using A::x; }; E : public B; x named through E.
    SymbolRecord& a = AddClass(GlobalSpace, "A");
    SymbolRecord& x = AddVariable(a, "x");
    SymbolRecord& b = AddClass(GlobalSpace, "B");
    AddBase(b, a, AccessPrivate);
    SymbolRecord& usingX = Add(b, SymUsingDeclaration, "x");
    usingX.sectionWord.record = &x;
    SymbolRecord& e = AddClass(GlobalSpace, "E");
    AddBase(e, b);
    SymbolRecord& outside = AddFunction(GlobalSpace, "outside");
    const BasePath none;
    const BasePath throughB{&b};
    EXPECT_TRUE(CheckMemberAccess(&b, &x, none, &outside));
    EXPECT_TRUE(CheckMemberAccess(&e, &x, throughB, &outside));
    // Changing the kind takes the declaration out of play without removing its record from B, so
    // the two refusals below differ from the checks above in this one respect.
    usingX.kind = SymVariable;  // without the declaration both are refused
    EXPECT_FALSE(CheckMemberAccess(&b, &x, none, &outside));
    EXPECT_FALSE(CheckMemberAccess(&e, &x, throughB, &outside));
}

// With two ways down at each level, 40 levels give 2^40 ways from top to bottom, about a million
// million. A search that walked each of them would not finish, so this test also holds the search
// to visiting shared classes sparingly.
TEST_F(ClassRelationsTest, StackedVirtualDiamondsAnswerAtEveryDepth) {
    constexpr int depth = 40;
    SymbolRecord& bottom = AddClass(GlobalSpace, "L0");
    std::vector<DiamondLevel> levels = StackVirtualDiamonds(GlobalSpace, bottom, depth);
    SymbolRecord& top = *levels[depth].l;

    const BasePath expected = DiamondPathToBottom(levels);
    BasePath path;
    SymbolRecord* virtualBase = nullptr;
    uint32_t steps = 0;
    EXPECT_EQ(FindBaseClassPath(&bottom, &top, nullptr, &path, &virtualBase, &steps), UniqueBase);
    EXPECT_EQ(path, expected);
    EXPECT_EQ(virtualBase, &bottom);
    // One step is counted per level, 40 in all, and the virtual base reported is the bottom, the
    // far end of the path.
    EXPECT_EQ(steps, static_cast<uint32_t>(depth));
    EXPECT_EQ(FindBaseClassPath(&top, &bottom, nullptr, &path, nullptr, nullptr), NotABase);

    // A second, non-virtual way to the bottom makes it ambiguous from above.
    SymbolRecord& plain = AddClass(GlobalSpace, "Plain");
    // Both now has two separate L0 parts: the one shared by all the virtual derivations and the
    // one inside Plain.
    AddBase(plain, bottom);
    SymbolRecord& both = AddClass(GlobalSpace, "Both");
    AddBase(both, top);
    AddBase(both, plain);
    EXPECT_EQ(FindBaseClassPath(&bottom, &both, nullptr, &path, nullptr, nullptr), AmbiguousBase);

    // Construction: needed only once the bottom has a constructor, and every
    // class below the top is asked about.
    EXPECT_FALSE(ClassNeedsConstruction(&both));
    // A function named like its class counts as the constructor. ClassNeedsConstruction answered
    // false for Both just before this line and must answer true after it, so an answer remembered
    // from the first call would break the test.
    AddFunction(bottom, "L0");
    EXPECT_TRUE(ClassNeedsConstruction(&top));
    EXPECT_TRUE(ClassNeedsConstruction(&both));
}

// The classes have no base records here; the slot table alone decides. A class owns slotCount
// entries starting at firstSlot, and it is abstract when one of them has no function.
TEST_F(ClassRelationsTest, AbstractWhenAnInheritedSlotHasNoFunction) {
    SymbolRecord& overriding = AddClass(GlobalSpace, "Overriding");
    SymbolRecord& fn = AddFunction(overriding, "f");
    SymbolRecord& inheriting = AddClass(GlobalSpace, "Inheriting");
    VtableSlotTable.resize(3);
    VtableSlotTable[0].function = nullptr;  // the base's pure slot
    VtableSlotTable[1].function = &fn;      // Overriding's copy
    VtableSlotTable[2].function = nullptr;  // Inheriting's copy
    // Overriding owns entry 1, which holds f, and Inheriting owns entry 2, which is null. Entry 0
    // belongs to neither, so its null must not make Overriding abstract.
    overriding.firstSlot = 1;
    overriding.slotCount = 1;
    inheriting.firstSlot = 2;
    inheriting.slotCount = 1;
    EXPECT_FALSE(IsAbstractClass(overriding));
    EXPECT_TRUE(IsAbstractClass(inheriting));
    SymbolRecord& noSlots = AddClass(GlobalSpace, "NoSlots");
    // A class without slots isn't abstract, even though the table holds null entries at this
    // point.
    EXPECT_FALSE(IsAbstractClass(noSlots));
}

// The need for construction passes from Built to a class holding it as a member and on to a class
// derived from that holder. A union with the same member doesn't need it, nor does a class with
// just a plain variable and a pointer.
TEST_F(ClassRelationsTest, ConstructionNeededForConstructorsBasesAndMembers) {
    SymbolRecord& built = AddClass(GlobalSpace, "Built");
    AddFunction(built, "Built");
    SymbolRecord& holder = AddClass(GlobalSpace, "Holder");
    AddVariable(holder, "m").type = MakeRecordType(&built);
    SymbolRecord& onion = AddClass(GlobalSpace, "Onion");
    onion.unionFlag = 1;
    AddVariable(onion, "m").type = MakeRecordType(&built);
    SymbolRecord& derived = AddClass(GlobalSpace, "Derived");
    AddBase(derived, holder);
    SymbolRecord& plain = AddClass(GlobalSpace, "Plain");
    AddVariable(plain, "i");
    AddVariable(plain, "p").type.modifiers.emplace_back(ModPointer);

    EXPECT_TRUE(ClassNeedsConstruction(&built));
    EXPECT_TRUE(ClassNeedsConstruction(&holder));
    EXPECT_FALSE(ClassNeedsConstruction(&onion));
    EXPECT_TRUE(ClassNeedsConstruction(&derived));
    EXPECT_FALSE(ClassNeedsConstruction(&plain));

    // Static members are left out whatever other flag bits they carry.
    struct Case {
        uint32_t flags;
        bool needed;
    } cases[] = {
        {0, true},
        {FlagMutable, true},
        {FlagCLinkage, true},
        {FlagReached, true},
        {FlagStatic, false},
        {FlagStatic | FlagCLinkage, false},
        {FlagStatic | FlagReached, false},
    };
    // Each row gets a class of its own, all called Flags; the check takes the record, so the
    // shared name does no harm. The rows that combine FlagStatic with another bit would fail if
    // the flags were compared as a whole instead of testing the one bit.
    for (const Case& c : cases) {
        SymbolRecord& cls = AddClass(GlobalSpace, "Flags");
        SymbolRecord& m = AddVariable(cls, "m");
        m.type = MakeRecordType(&built);
        m.flags = c.flags;
        EXPECT_EQ(ClassNeedsConstruction(&cls), c.needed) << std::hex << c.flags;
    }
}

// A clash with the class's own name reports code 41; a clash with a base reports 45 and also
// carries the base's name and the class concerned.
TEST_F(ClassRelationsTest, MemberNamesMustNotRepeatTheClassOrABase) {
    SymbolRecord& base = AddClass(GlobalSpace, "Base");
    SymbolRecord& cls = AddClass(GlobalSpace, "Widget");
    AddBase(cls, base);
    ErrorRecord error;
    EXPECT_TRUE(IsNameOfClassOrBase("Widget", &cls, error));
    EXPECT_EQ(error.code, 41u);

    // A fresh record makes sure that the values checked below come from this call and not from the
    // one before.
    ErrorRecord second;
    EXPECT_TRUE(IsNameOfClassOrBase("Base", &cls, second));
    EXPECT_EQ(second.code, 45u);
    EXPECT_EQ(second.secondText, "Base");
    EXPECT_EQ(second.relatedSymbol, &cls);

    // The three calls share one record, so the zero code at the end shows that none of them wrote
    // an error. The last call passes the global namespace, where the rule about class names
    // doesn't apply.
    ErrorRecord untouched;
    EXPECT_FALSE(IsNameOfClassOrBase("size", &cls, untouched));
    EXPECT_FALSE(IsNameOfClassOrBase("~Widget", &cls, untouched));  // a destructor is fine
    EXPECT_FALSE(IsNameOfClassOrBase("Widget", &GlobalSpace, untouched));
    EXPECT_EQ(untouched.code, 0u);
}

// A friend can be recorded by name and scope before it is declared. In these records kind 0 leads
// to a class and kind 1 to a function; once found, the target is stored in resolved and the name
// is emptied.
TEST_F(ClassRelationsTest, FriendRecordsResolveWhenFirstNeeded) {
    SymbolRecord& ns = Add(GlobalSpace, SymNamespace, "N");
    SymbolRecord& cls = AddClass(ns, "C");
    SymbolRecord& method = AddFunction(cls, "m");
    FriendRecord later;
    later.kind = 0;
    later.name = "Later";
    later.scope = &ns;
    cls.friends.push_back(later);
    FriendRecord function;
    function.kind = 1;
    function.name = "helper";
    function.scope = &ns;
    // For a function the name alone isn't enough: this modifier must match as well, which is how
    // the two functions called helper are told apart below.
    function.functionModifier = TypeModifier(ModFunction, CallCdecl | ConstMemberFunctionBit);
    cls.friends.push_back(function);

    SymbolRecord& otherFunction = AddFunction(GlobalSpace, "other");
    EXPECT_FALSE(IsFriendOfClass(&otherFunction, &cls));
    // A search that finds nothing must leave the record unresolved with its name in place, or the
    // class declared afterwards could never be matched.
    EXPECT_EQ(cls.friends[0].resolved, nullptr);

    SymbolRecord& laterClass = AddClass(ns, "Later");
    SymbolRecord& laterMethod = AddFunction(laterClass, "lm");
    AddFunction(ns, "helper");  // not const: no match
    // This overload has the const bit that the friend record asks for. The plain helper was added
    // first, so taking the first function of that name would resolve to the wrong one.
    SymbolRecord& constHelper = AddFunction(ns, "helper", AccessPublic, CallCdecl | ConstMemberFunctionBit);
    EXPECT_TRUE(IsFriendOfClass(&laterMethod, &cls));
    EXPECT_EQ(cls.friends[0].resolved, &laterClass);
    EXPECT_TRUE(cls.friends[0].name.empty());
    EXPECT_TRUE(IsFriendOfClass(&constHelper, &cls));
    EXPECT_EQ(cls.friends[1].resolved, &constHelper);
    EXPECT_TRUE(cls.friends[1].name.empty());
    // Friendship runs one way: C named Later as its friend, which gives C's method no standing in
    // Later.
    EXPECT_FALSE(IsFriendOfClass(&method, &laterClass));
}

}  // namespace
