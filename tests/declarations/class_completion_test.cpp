// Class completion: slot tables with owners and class paths, table-pointer
// words, layout and sizes, the implicit destructor, abstractness, union
// members, virtual bases with their tables, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "class_builders.h"
#include "code_output.h"
#include "core/class_relations.h"
#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/virtual_base_table.h"
#include "parser/declarations/class_completion.h"
#include "parser/declarations/declaration_tables.h"

using namespace classes;

namespace {

struct Report {
    int32_t code;
    std::string text;  // the first message line
    int32_t line;
    int32_t column;
};

// The host's answer to every delivered diagnostic.
int32_t Answer = 0;
int32_t VOREL_CDECL Capture(int32_t, const char*, const char* const*, const int32_t*,
                            const int32_t*) {
    return Answer;
}

class ClassCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCoreTables();
        ResetDeclarationTables();
        ResetDiagnostics();
        Answer = 0;
        DebugInfoSwitch = 0;
        DiagnosticCallback = Capture;
        hold_ = std::make_unique<DiagnosticHold>();
        code.Open();
    }
    void TearDown() override {
        code.Close();
        hold_.reset();
        DiagnosticCallback = nullptr;
        DebugInfoSwitch = 0;
        ResetCoreTables();
        ResetDeclarationTables();
    }
    static SymbolRecord& Begin(const std::string& name, const std::vector<BaseSpec>& bases = {},
                               uint32_t unionFlag = 0) {
        return BeginClass(GlobalSpace, name, bases, unionFlag);
    }
    // A completed class holding one int.
    static SymbolRecord& IntClass(const std::string& name) {
        SymbolRecord& c = Begin(name);
        AddMember(c, "i", Type(KindInt));
        return Complete(c);
    }
    static SymbolRecord& Complete(SymbolRecord& k) {
        EXPECT_EQ(CompleteClass(&k, 0), ParseParsed) << k.name;
        return k;
    }
    static const VtableSlot& Slot(const SymbolRecord& k, uint32_t i) {
        return VtableSlotTable.at(k.firstSlot + i);
    }
    // What was reported so far, with the first message line.
    std::vector<Report> Reported() const {
        std::vector<Report> out;
        for (const ErrorRecord& e : hold_->held) {
            std::vector<std::string> lines;
            int32_t files[5], lineNumbers[5], columns[5];
            ComposeDiagnostic(e, lines, files, lineNumbers, columns);
            out.push_back({static_cast<int32_t>(e.code), lines.empty() ? "" : lines[0],
                           static_cast<int32_t>(e.line), static_cast<int32_t>(e.column)});
        }
        return out;
    }
    void ClearReports() { hold_->held.clear(); }
    // Further reports go to the host, which answers stop.
    void HostSaysStop() {
        hold_.reset();
        Answer = 1;
    }
    static std::vector<int32_t> Block(const SymbolRecord& k) {
        auto first = VirtualBaseTable.begin() + k.firstVirtualBaseEntry;
        return std::vector<int32_t>(first, first + k.virtualBaseEntryCount);
    }

    TestCodeOutput code;

private:
    std::unique_ptr<DiagnosticHold> hold_;
};

void ExpectReport(const Report& r, int32_t code, const std::string& text, int32_t line,
                  int32_t column) {
    EXPECT_EQ(r.code, code) << text;
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.line, line) << text;
    EXPECT_EQ(r.column, column) << text;
}

struct ExpectedSlot {
    const SymbolRecord* function;
    std::vector<SymbolRecord*> path;
    uint32_t owner;
};

void ExpectSlots(const SymbolRecord& k, const std::vector<ExpectedSlot>& slots) {
    ASSERT_EQ(k.slotCount, slots.size()) << k.name;
    for (size_t i = 0; i < slots.size(); ++i) {
        const VtableSlot& s = VtableSlotTable.at(k.firstSlot + i);
        EXPECT_EQ(s.function, slots[i].function) << k.name << " slot " << i;
        EXPECT_EQ(s.classPath, slots[i].path) << k.name << " slot " << i;
        EXPECT_EQ(s.ownerIndex, slots[i].owner) << k.name << " slot " << i;
    }
}

TEST_F(ClassCompletionTest, HeldLayouts) {
    SymbolRecord& one = Begin("One");
    AddMember(one, "c", Type(KindChar));
    EXPECT_EQ(Complete(one).address, 4);

    SymbolRecord& mixed = Begin("Mixed");
    AddMember(mixed, "c", Type(KindChar));
    SymbolRecord& d = AddMember(mixed, "d", Type(KindDouble));
    EXPECT_EQ(Complete(mixed).address, 12);
    EXPECT_EQ(d.address, 4);

    SymbolRecord& poly = Begin("Poly");
    AddVirtual(poly, "f");
    SymbolRecord& x = AddMember(poly, "x", Type(KindInt));
    Complete(poly);
    EXPECT_EQ(poly.address, 8);
    EXPECT_EQ(x.address, 4);  // behind the table pointer at 0
    EXPECT_EQ(poly.sizeWithoutVirtualBases, 8u);
}

// An empty class has size 4 (1 rounded up to a word) but takes no room as a base.
TEST_F(ClassCompletionTest, EmptyClassTakesNoRoomAsABase) {
    SymbolRecord& empty = Complete(Begin("Empty"));
    EXPECT_EQ(empty.address, 4);
    EXPECT_EQ(empty.sizeWithoutVirtualBases, 0u);
    SymbolRecord& d = Begin("D", {{&empty}});
    SymbolRecord& x = AddMember(d, "x", Type(KindInt));
    Complete(d);
    EXPECT_EQ(x.address, 0);
    EXPECT_EQ(d.address, 4);
    EXPECT_EQ(d.bases[0].offsetOrVirtualIndex, 0u);
}

TEST_F(ClassCompletionTest, SlotsAreCopiedOverriddenAndExtended) {
    SymbolRecord& a = Begin("A");
    SymbolRecord& af = AddVirtual(a, "f");
    SymbolRecord& ag = AddVirtual(a, "g");
    Complete(a);
    SymbolRecord& b = Begin("B", {{&a}});
    SymbolRecord& bg = AddMethod(b, "g");  // no "virtual": it overrides
    SymbolRecord& bh = AddVirtual(b, "h");
    Complete(b);
    ExpectSlots(a, {{&af, {&a}, 0}, {&ag, {&a}, 0}});
    ExpectSlots(b, {{&af, {&a, &b}, 1}, {&bg, {&a, &b}, 1}, {&bh, {&b}, 0}});
    EXPECT_EQ(bg.slotPositions, std::vector<uint32_t>{1});
    EXPECT_EQ(bh.slotPositions, std::vector<uint32_t>{2});
    EXPECT_TRUE(bg.flags & FlagVirtual);
    EXPECT_EQ(b.address, 4);  // the table pointer inherited from A at 0
    EXPECT_EQ(b.firstSlot, a.firstSlot + 2);
}

// D : A, E with E polymorphic and A not: D's own table pointer goes first, A
// and E move up, and E's block is copied again for E's own pointer.
TEST_F(ClassCompletionTest, SecondCopyForABaseAwayFromOffsetZero) {
    SymbolRecord& a = IntClass("A");
    SymbolRecord& e = Begin("E");
    SymbolRecord& ef = AddVirtual(e, "f");
    Complete(e);
    SymbolRecord& d = Begin("D", {{&a}, {&e}});
    Complete(d);
    EXPECT_EQ(d.bases[0].offsetOrVirtualIndex, 4u);
    EXPECT_EQ(d.bases[1].offsetOrVirtualIndex, 8u);
    EXPECT_EQ(d.bases[1].primarySlotIndex, 0);
    EXPECT_EQ(d.bases[1].slotIndex, 1u);
    EXPECT_EQ(d.address, 12);
    ExpectSlots(d, {{&ef, {&e, &d}, 1}, {&ef, {&e, &d}, 0}});
}

// A class with virtual bases of its own needs its own virtual-base table
// pointer: its block begins with its direct entries, which no base's pointer
// reaches. With slots it then keeps its function-table pointer at 0 and the
// virtual-base one at 4, so a polymorphic first base moves behind both.
TEST_F(ClassCompletionTest, OwnTablePointersWhenTheFirstBaseCannotShareThem) {
    SymbolRecord& v = IntClass("V");
    SymbolRecord& p = Begin("P");
    SymbolRecord& pf = AddVirtual(p, "f");
    AddMember(p, "p", Type(KindInt));
    Complete(p);
    SymbolRecord& k = Complete(Begin("K", {{&p}, {&v, true}}));
    EXPECT_EQ(k.bases[0].offsetOrVirtualIndex, 8u);
    EXPECT_EQ(k.sizeWithoutVirtualBases, 16u);
    EXPECT_EQ(k.virtualBaseMap.at(&v).offset, 16u);
    EXPECT_EQ(k.address, 20);
    EXPECT_EQ(Block(k), std::vector<int32_t>{16});
    ExpectSlots(k, {{&pf, {&p, &k}, 1}, {&pf, {&p, &k}, 0}});  // P's own copy at 1

    SymbolRecord& w = Complete(Begin("W", {{&v, true}}));  // a pointer at 0, V at 4
    SymbolRecord& m = Complete(Begin("M", {{&w}, {&v, true}}));
    EXPECT_EQ(m.bases[0].offsetOrVirtualIndex, 4u);  // W behind M's own pointer
    EXPECT_EQ(m.sizeWithoutVirtualBases, 8u);
    EXPECT_EQ(m.address, 12);
    // M's direct entry, then W's block measured from W at 4.
    EXPECT_EQ(Block(m), (std::vector<int32_t>{8, 4}));
}

// The bodies defined in the class are compiled at its "}"; a template
// instance compiles only its virtual members then. Bodies saved in the class
// belong to inline functions, which wait until they are reached.
TEST_F(ClassCompletionTest, SavedMemberBodiesAreHandedToTheBodyCompiler) {
    SymbolRecord& k = Begin("K");
    SymbolRecord& plain = AddMethod(k, "plain");
    plain.savedTokens = trees::Tokens({"{", "}"});
    plain.flags |= FlagInline;
    SymbolRecord& shown = AddVirtual(k, "shown");
    shown.savedTokens = trees::Tokens({"{", "}"});
    shown.flags |= FlagInline;
    Complete(k);
    EXPECT_TRUE(plain.savedTokens.empty());
    EXPECT_TRUE(shown.savedTokens.empty());
    EXPECT_FALSE(plain.flags & FlagReached);
    EXPECT_TRUE(plain.pendingBody);
    EXPECT_EQ(plain.address, -1);
    EXPECT_TRUE(shown.flags & FlagReached);
    EXPECT_FALSE(shown.pendingBody);
    EXPECT_EQ(shown.address, 0);

    SymbolRecord& instance = Begin("I");
    SymbolRecord& waiting = AddMethod(instance, "waiting");
    waiting.savedTokens = trees::Tokens({"{", "}"});
    waiting.flags |= FlagInline;
    SymbolRecord& reached = AddVirtual(instance, "reached");
    reached.savedTokens = trees::Tokens({"{", "}"});
    reached.flags |= FlagInline;
    EXPECT_EQ(CompleteClass(&instance, 1), ParseParsed);
    EXPECT_EQ(waiting.savedTokens.size(), 2u);
    EXPECT_TRUE(reached.savedTokens.empty());
}

TEST_F(ClassCompletionTest, ImplicitDestructorIsWithdrawnWhenNothingNeedsDestroying) {
    SymbolRecord& p = Complete(Begin("P"));
    EXPECT_EQ(FindChildRecordInList(p), nullptr);
    EXPECT_EQ(FindChildByName(p, "~P"), nullptr);
    EXPECT_TRUE(p.children.empty());
}

// A base's virtual destructor makes the implicit one virtual in its slot.
TEST_F(ClassCompletionTest, VirtualBaseDestructorMakesTheImplicitOneVirtual) {
    DebugInfoSwitch = 1;
    SymbolRecord& base = Begin("Base");
    SymbolRecord& baseDestructor = AddVirtual(base, "~Base");
    Complete(base);
    SymbolRecord& derived = Complete(Begin("Derived", {{&base}}));
    SymbolRecord* d = FindChildRecordInList(derived);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FindChildByName(derived, "~Derived"), d);
    EXPECT_EQ(d->flags & (FlagVirtual | FlagInline), FlagVirtual | FlagInline);
    EXPECT_EQ(d->slotPositions, std::vector<uint32_t>{0});
    EXPECT_EQ(d->access, static_cast<uint32_t>(AccessPublic));
    ASSERT_EQ(d->type.modifiers.size(), 1u);
    EXPECT_EQ(d->type.modifiers[0].kind, static_cast<uint32_t>(ModFunction));
    EXPECT_EQ(d->type.modifiers[0].argument.word, CallCdecl);
    // Reached at once, its body was assembled: the reserved frame word keeps
    // `this`, the class size comes back in EAX and the caller pops.
    EXPECT_FALSE(d->pendingBody);
    EXPECT_EQ(d->address, 0);
    const std::vector<uint8_t> bytes = code.Bytes();
    const std::vector<uint8_t> prologue = {
        0xC8, 0x04, 0x00, 0x00,  // ENTER 4, 0
        0x89, 0x5D, 0xFC,        // MOV [EBP-4], EBX
    };
    const std::vector<uint8_t> classSize = {0xB8, 0x04, 0x00, 0x00, 0x00};  // MOV EAX, 4
    ASSERT_GT(bytes.size(), prologue.size());
    EXPECT_TRUE(std::equal(prologue.begin(), prologue.end(), bytes.begin()));
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), classSize.begin(), classSize.end()),
              bytes.end());
    EXPECT_EQ(bytes.back(), 0xC3);  // RET: the caller pops
    EXPECT_EQ(d->secondWord, bytes.size());
    ExpectSlots(derived, {{d, {&base, &derived}, 1}});
    EXPECT_EQ(Slot(base, 0).function, &baseDestructor);
    EXPECT_TRUE(d->flags & FlagReached);  // a virtual function is reached at once
}

TEST_F(ClassCompletionTest, OverridingSearchReportsConflictsAndSkipsNonVirtuals) {
    SymbolRecord& a = Begin("A");
    SymbolRecord& af = AddVirtual(a, "f");
    AddMethod(a, "plain");
    Complete(a);
    SymbolRecord& b = Begin("B", {{&a}});
    SymbolRecord& bf = trees::AddFunction(b, "f");
    bf.type.base.word = KindInt;  // int f(): another return type
    EXPECT_EQ(FindOverriddenVirtualsInBases(&bf), &af);
    SymbolRecord& cdecl = trees::AddFunction(b, "f", AccessPublic, CallStdcall);
    EXPECT_EQ(FindOverriddenVirtualsInBases(&cdecl), &af);
    SymbolRecord& plain = trees::AddFunction(b, "plain");
    plain.type.base.word = KindInt;
    EXPECT_EQ(FindOverriddenVirtualsInBases(&plain), nullptr);
    EXPECT_TRUE(plain.slotPositions.empty());
    SymbolRecord& other = trees::AddFunction(b, "f");
    other.type.modifiers[0].parameters.resize(1);
    other.type.modifiers[0].parameters[0].name = "x";
    other.type.modifiers[0].parameters[0].type = Type(KindInt);
    EXPECT_EQ(FindOverriddenVirtualsInBases(&other), nullptr);
    EXPECT_TRUE(other.slotPositions.empty());  // f(int) overrides nothing

    // The overload with the same parameters is found behind one that differs.
    SymbolRecord& o = Begin("O");
    SymbolRecord& oInt = trees::AddFunction(o, "g");
    oInt.type.modifiers[0].parameters.resize(1);
    oInt.type.modifiers[0].parameters[0].name = "x";
    oInt.type.modifiers[0].parameters[0].type = Type(KindInt);
    AddVirtual(o, "h");
    SymbolRecord& og = AddVirtual(o, "g");
    Complete(o);
    SymbolRecord& q = Begin("Q", {{&o}});
    SymbolRecord& qg = AddMethod(q, "g");
    EXPECT_EQ(qg.slotPositions, og.slotPositions);
    EXPECT_EQ(og.slotPositions, std::vector<uint32_t>{1});
}

TEST_F(ClassCompletionTest, AbstractClassesAndReturnTypesRecordedWhileDefined) {
    SymbolRecord& p = Begin("P");
    AddMethod(p, "f", FlagVirtual | FlagPureVirtual);
    ClassesBeingDefined[&p] = {SourcePosition{1, 7, 3}};
    Complete(p);
    EXPECT_EQ(p.flags, FlagAbstract);
    EXPECT_EQ(Slot(p, 0).function, nullptr);
    std::vector<Report> reports = Reported();
    ASSERT_EQ(reports.size(), 1u);
    ExpectReport(reports[0], kAbstractReturnType, "'P'是抽象类。函数不能返回抽象类。", 7, 3);
    EXPECT_EQ(ClassesBeingDefined.count(&p), 0u);

    SymbolRecord& q = Begin("Q", {{&p}});
    AddMethod(q, "f");
    EXPECT_EQ(Complete(q).flags, 0u);
    EXPECT_FALSE(IsAbstractClass(q));
    SymbolRecord& r = Complete(Begin("R", {{&p}}));
    EXPECT_EQ(r.flags, FlagAbstract);
    EXPECT_EQ(Reported().size(), 1u);  // R was used nowhere while being defined
}

TEST_F(ClassCompletionTest, UnionMembersMayNotNeedConstructionOrDestruction) {
    SymbolRecord& s = Begin("S");
    AddMethod(s, "~S");
    Complete(s);
    SymbolRecord& t = Begin("T");
    AddMethod(t, "T");  // a constructor
    Complete(t);
    SymbolRecord& u = Begin("U", {}, 1);
    AddMember(u, "i", Type(KindInt));
    SymbolRecord& sm = AddMember(u, "s", ClassType(s));
    sm.definitionFile = 1;
    sm.definitionLine = 4;
    AddMember(u, "t", ClassType(t));
    Complete(u);
    std::vector<Report> reports = Reported();
    ASSERT_EQ(reports.size(), 2u);
    ExpectReport(reports[0], kUnionMemberWithConstructor, "'s':共用体成员不能有构造语句或析构语句。",
                 4, -1);
    EXPECT_EQ(reports[1].text, "'t':共用体成员不能有构造语句或析构语句。");
    EXPECT_EQ(FindChildRecordInList(u), nullptr);  // a union gets no destructor

    SymbolRecord& stopped = Begin("V", {}, 1);
    AddMember(stopped, "s", ClassType(s));
    HostSaysStop();
    EXPECT_EQ(CompleteClass(&stopped, 0), ParseStop);
}

TEST_F(ClassCompletionTest, VirtualBaseAfterTheNonVirtualPart) {
    SymbolRecord& v = IntClass("V");
    SymbolRecord& b = Begin("B", {{&v, true}});
    SymbolRecord& bm = AddMember(b, "b", Type(KindInt));
    Complete(b);
    EXPECT_EQ(bm.address, 4);  // behind the virtual-base table pointer at 0
    EXPECT_EQ(b.sizeWithoutVirtualBases, 8u);
    EXPECT_EQ(b.address, 12);
    EXPECT_EQ(b.virtualBaseMap.at(&v).offset, 8u);
    EXPECT_EQ(Block(b), std::vector<int32_t>{8});
}

TEST_F(ClassCompletionTest, DiamondPlacesTheVirtualBaseOnce) {
    SymbolRecord& v = IntClass("V");
    SymbolRecord& b = Complete(Begin("B", {{&v, true}}));
    SymbolRecord& c = Complete(Begin("C", {{&v, true}}));
    SymbolRecord& d = Complete(Begin("D", {{&b}, {&c}}));
    EXPECT_EQ(b.address, 8);
    EXPECT_EQ(d.bases[1].offsetOrVirtualIndex, 4u);
    EXPECT_EQ(d.sizeWithoutVirtualBases, 8u);  // no pointer of D's own
    EXPECT_EQ(d.virtualBaseMap.size(), 1u);
    EXPECT_EQ(d.virtualBaseMap.at(&v).offset, 8u);
    EXPECT_EQ(d.address, 12);
    EXPECT_EQ(Block(d), (std::vector<int32_t>{8, 4}));  // B's block, then C's
}

TEST_F(ClassCompletionTest, DirectVirtualBasesComeFirstInTheBlock) {
    SymbolRecord& a = IntClass("A");
    SymbolRecord& b = IntClass("B");
    SymbolRecord& d = Complete(Begin("D", {{&a, true}, {&b, true}}));
    EXPECT_EQ(d.bases[0].offsetOrVirtualIndex, 0u);
    EXPECT_EQ(d.bases[1].offsetOrVirtualIndex, 1u);
    EXPECT_EQ(d.address, 12);
    EXPECT_EQ(Block(d), (std::vector<int32_t>{4, 8}));

    // Through a non-virtual base that has them, the entries are measured from it.
    SymbolRecord& x = IntClass("X");
    SymbolRecord& top = Complete(Begin("Top", {{&x}, {&d}}));
    EXPECT_EQ(top.bases[1].offsetOrVirtualIndex, 4u);
    EXPECT_EQ(top.virtualBaseMap.at(&a).offset, 8u);
    EXPECT_EQ(top.virtualBaseMap.at(&b).offset, 12u);
    EXPECT_EQ(top.address, 16);
    EXPECT_EQ(Block(top), (std::vector<int32_t>{4, 8}));
}

// A virtual f of V overridden along one path of a diamond only: the other path
// still calls V::f (271); overriding f in the diamond's top as well settles it.
TEST_F(ClassCompletionTest, DifferentFinalOverridersAlongTwoPaths) {
    SymbolRecord& v = Begin("V");
    SymbolRecord& vf = AddVirtual(v, "f");
    vf.definitionFile = 1;
    vf.definitionLine = 2;
    Complete(v);
    SymbolRecord& b = Begin("B", {{&v, true}});
    SymbolRecord& bf = AddMethod(b, "f");
    Complete(b);
    SymbolRecord& c = Complete(Begin("C", {{&v, true}}));
    ASSERT_TRUE(Reported().empty());
    EXPECT_EQ(b.address, 12);  // both table pointers of B's own, then V
    ExpectSlots(b, {{&bf, {&v, &b}, 1}, {&bf, {&v, &b}, 0}});

    SymbolRecord& d = Complete(Begin("D", {{&b}, {&c}}));
    std::vector<Report> reports = Reported();
    ASSERT_EQ(reports.size(), 1u);
    ExpectReport(reports[0], kConflictingFinalOverriders,
                 "'f'虚基类的虚函数在多个派生类中有不同的实现。", 2, -1);
    EXPECT_EQ(d.virtualBaseMap.size(), 1u);

    ClearReports();
    SymbolRecord& e = Begin("E", {{&b}, {&c}});
    SymbolRecord& ef = AddMethod(e, "f");
    Complete(e);
    EXPECT_TRUE(Reported().empty());
    for (uint32_t i = 0; i < e.slotCount; ++i) EXPECT_EQ(Slot(e, i).function, &ef) << i;

    HostSaysStop();
    EXPECT_EQ(CompleteClass(&Begin("F", {{&b}, {&c}}), 0), ParseStop);
}

TEST_F(ClassCompletionTest, OffsetsAlongAClassPath) {
    SymbolRecord& a = IntClass("A");
    SymbolRecord& filler = Begin("Filler");
    AddMember(filler, "f", ArrayOf(Type(KindInt), 2));
    Complete(filler);
    SymbolRecord& b = Complete(Begin("B", {{&filler}, {&a}}));
    SymbolRecord& c = Complete(Begin("C", {{&filler}, {&b}}));
    EXPECT_EQ(SumBaseOffsetsAlongPath({&a, &b, &c}, 0, 2), 8 + 8);
    EXPECT_EQ(SumBaseOffsetsAlongPath({&a, &b, &c}, 1, 2), 8);
    EXPECT_EQ(SumBaseOffsetsAlongPath({&a, &b, &c}, 2, 2), 0);

    SymbolRecord& vb = Complete(Begin("VB", {{&filler}, {&a, true}}));
    SymbolRecord& vc = Complete(Begin("VC", {{&filler}, {&vb}}));
    EXPECT_EQ(SumBaseOffsetsAlongPath({&a, &vb, &vc}, 0, 2),
              static_cast<int32_t>(vc.virtualBaseMap.at(&a).offset));
    EXPECT_EQ(vc.virtualBaseMap.at(&a).offset, 20u);  // VB's 12 bytes behind Filler's 8
}

// A class never counts itself among its bases, so completion ends.
TEST_F(ClassCompletionTest, ClassContainingItselfCompletes) {
    SymbolRecord& s = Begin("S");
    AddMember(s, "self", ClassType(s));
    BaseEntry self;
    self.baseClass = &s;
    s.bases.push_back(self);
    self.isVirtual = 1;
    s.bases.push_back(self);
    AddVirtual(s, "f");
    EXPECT_EQ(CompleteClass(&s, 0), ParseParsed);
    EXPECT_EQ(s.address % 4, 0);
}

// Growing a class past 0x7FFFFFFF bytes is refused once at its definition;
// the size keeps its last valid value.
TEST_F(ClassCompletionTest, TooLargeClassIsRefused) {
    SymbolRecord& big = Begin("Big");
    big.definitionFile = 1;
    big.definitionLine = 9;
    AddMember(big, "bytes", ArrayOf(Type(KindChar), 0x7FFFFFFD));
    AddVirtual(big, "f");
    EXPECT_EQ(CompleteClass(&big, 0), ParseParsed);
    std::vector<Report> reports = Reported();
    ASSERT_EQ(reports.size(), 1u);
    ExpectReport(reports[0], kBadArraySize,
                 "数组的大小为负数'-2147483647'，或者是太大的正数'2147483649'。", 9, -1);
    EXPECT_GT(big.address, 0);

    SymbolRecord& v = Begin("V");
    AddMember(v, "bytes", ArrayOf(Type(KindChar), 0x40000000));
    Complete(v);
    ClearReports();
    SymbolRecord& pair = Complete(Begin("Pair", {{&v}, {&v, true}}));
    ASSERT_EQ(Reported().size(), 1u);
    EXPECT_EQ(Reported()[0].code, kBadArraySize);
    EXPECT_GT(pair.address, 0);
}

}  // namespace
