// The shared records: deep copies, shared symbol pointers, name maps, labels.
#include <gtest/gtest.h>
#include <iterator>

#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "core/error_record.h"
#include "core/internal_names.h"
#include "parser/statements/statement_services.h"

namespace {

// Checks the records that the rest of the program passes around: types, expression nodes, errors
// and symbols. Copy tests change or free one side and look at the other, to show that nested parts
// are owned separately while symbol pointers are shared. Symbol tests compare the child list with
// the indexes kept beside it, after children are appended, entered, renamed, moved, removed and
// rebuilt. Very deep chains and trees go through copying and freeing too. Some tests use
// GlobalSpace or a global counter, so they reset or set it themselves.
TypeDesc TypeArgumentOf(uint32_t kind) {
    return MakeFundamentalType(kind);
}

ExprNode TypeArgumentNode(const TypeDesc& t) {
    ExprNode n;
    n.kind = NodeTypeArgument;
    n.type = t;
    return n;
}

// A<B<int>, char*> with B and A as template records.
TypeDesc NestedTemplateType(SymbolRecord* a, SymbolRecord* b) {
    TypeDesc inner;
    inner.category = CategoryTemplateInstance;
    inner.base.record = b;
    inner.templateArgs.push_back(TypeArgumentNode(TypeArgumentOf(KindInt)));

    TypeDesc charPtr = MakeFundamentalType(KindChar);
    charPtr.modifiers.emplace_back(ModPointer);

    TypeDesc outer;
    outer.category = CategoryTemplateInstance;
    outer.base.record = a;
    // The node stores its own copy of the type, so the finished type does not depend on the locals
    // of this function.
    outer.templateArgs.push_back(TypeArgumentNode(inner));
    outer.templateArgs.push_back(TypeArgumentNode(charPtr));
    return outer;
}

TEST(TypeDescTest, CopyOfTemplateInstanceIsDeepAndIndependent) {
    SymbolRecord a, b;
    TypeDesc source = NestedTemplateType(&a, &b);
    {
        TypeDesc copy;
        CopyTypeDesc(copy, source);
        ASSERT_EQ(copy.templateArgs.size(), 2u);
        EXPECT_EQ(copy.base.record, &a);  // symbol pointers are shared, not copied
        const TypeDesc& innerCopy = copy.templateArgs[0].type;
        EXPECT_EQ(innerCopy.base.record, &b);
        ASSERT_EQ(innerCopy.templateArgs.size(), 1u);
        // Compared two levels down: a copy that shared its inner argument list would pass the
        // checks on sizes and records above.
        EXPECT_NE(&innerCopy.templateArgs[0], &source.templateArgs[0].type.templateArgs[0]);
        // Changes only the copy. The source must still have its pointer modifier at the end of the
        // test.
        copy.templateArgs[1].type.modifiers.clear();
        // The destructor runs on the same object right after this, so the explicit destroy has to
        // leave it in a state that can be destroyed again.
        DestroyTypeDesc(copy);
    }
    ASSERT_EQ(source.templateArgs.size(), 2u);
    EXPECT_EQ(source.templateArgs[0].type.templateArgs[0].type.base.word, KindInt);
    EXPECT_EQ(source.templateArgs[1].type.modifiers.size(), 1u);
}

TEST(TypeDescTest, AssignTakesTheSourceLengthWithParametersAndPaths) {
    SymbolRecord cls, base;
    TypeDesc src = MakeFundamentalType(KindInt);
    TypeModifier fn(ModFunction, CallStdcall | ConstMemberFunctionBit);
    ParamDesc p;
    p.name = "x";
    p.type = MakeFundamentalType(KindChar);
    p.position = 1;
    fn.parameters.push_back(p);
    src.modifiers.push_back(fn);
    TypeModifier member(ModClassMember);
    member.argument.record = &cls;
    // The path holds pointers to symbols, so the assignment copies the list but keeps pointing at
    // the same records.
    member.memberPath = {&base, &cls};
    src.modifiers.push_back(member);

    TypeDesc dst = MakeFundamentalType(KindDouble);
    // Five modifiers against two in the source: the destination must shrink, and no old const may
    // remain behind the new entries.
    for (int i = 0; i < 5; ++i) dst.modifiers.emplace_back(ModConst);
    AssignTypeDesc(dst, src);

    ASSERT_EQ(dst.modifiers.size(), 2u);
    EXPECT_EQ(dst.base.word, KindInt);
    EXPECT_EQ(dst.modifiers[0].argument.word, CallStdcall | ConstMemberFunctionBit);
    ASSERT_EQ(dst.modifiers[0].parameters.size(), 1u);
    EXPECT_EQ(dst.modifiers[0].parameters[0].name, "x");
    EXPECT_EQ(dst.modifiers[1].argument.record, &cls);
    EXPECT_EQ(dst.modifiers[1].memberPath, (std::vector<SymbolRecord*>{&base, &cls}));
}

// The head is the category, the base and the template arguments. Modifiers are not part of it, so
// the const of the source is not taken over and the pointer stays: const int assigned to char *
// gives int *.
TEST(TypeDescTest, AssignHeadKeepsTheDestinationModifiers) {
    TypeDesc src = MakeFundamentalType(KindInt);
    src.modifiers.emplace_back(ModConst);
    TypeDesc dst = MakeFundamentalType(KindChar);
    dst.modifiers.emplace_back(ModPointer);
    AssignTypeDescHead(dst, src);
    EXPECT_EQ(dst.category, CategoryFundamental);
    EXPECT_EQ(dst.base.word, KindInt);
    ASSERT_EQ(dst.modifiers.size(), 1u);
    EXPECT_EQ(dst.modifiers[0].kind, ModPointer);
}

TEST(TypeDescTest, AssignFromATypeNestedInsideTheDestination) {
    SymbolRecord a, b;
    TypeDesc t = NestedTemplateType(&a, &b);
    // The source lies inside the argument list that the assignment replaces. Clearing that list
    // before the source has been saved would destroy what is being read.
    AssignTypeDesc(t, t.templateArgs[0].type);  // t becomes B<int>
    EXPECT_EQ(t.base.record, &b);
    ASSERT_EQ(t.templateArgs.size(), 1u);
    EXPECT_EQ(t.templateArgs[0].type.base.word, KindInt);
    // The same overlap for the head alone. The new type int has no arguments, so the list that
    // held the source ends up empty.
    AssignTypeDescHead(t, t.templateArgs[0].type);
    EXPECT_EQ(t.category, CategoryFundamental);
    EXPECT_TRUE(t.templateArgs.empty());
}

// The column serves as a mark to tell nodes apart, while file and line are the same for all of
// them.
ExprNode Leaf(uint32_t column) {
    ExprNode n;
    n.kind = NodeExpression;
    n.column = column;
    n.file = 1;
    n.line = 1;
    return n;
}

TEST(ExprNodeTest, CopyKeepsCaseTableCountWordAndLiteral) {
    ExprNode sw;
    sw.kind = StmtSwitch;
    // Values and labels differ in each entry, and one value is negative, so a mixed-up pair or a
    // lost sign would be seen.
    sw.caseTable = {{0, 0}, {5, 12}, {-1, 13}};
    sw.count.word = 3;
    // Bytes above 0x7F must come through unchanged, as the literal is held as raw bytes rather
    // than text.
    sw.literalBytes = {'a', 0xB0, 0xA1};
    sw.children.push_back(Leaf(4));
    ExprNode copy;
    CopyExprNode(copy, sw);
    ASSERT_EQ(copy.caseTable.size(), 3u);
    EXPECT_EQ(copy.caseTable[1].value, 5);
    EXPECT_EQ(copy.caseTable[2].label, 13u);
    EXPECT_EQ(copy.count.word, 3u);
    EXPECT_EQ(copy.literalBytes, sw.literalBytes);
    EXPECT_EQ(copy.children[0].column, 4u);
}

TEST(ExprNodeTest, SetNodePositionReachesEveryLevelAndKeepsColumns) {
    ExprNode root = Leaf(1);
    ExprNode mid = Leaf(2);
    mid.children.push_back(Leaf(3));
    mid.children.push_back(Leaf(4));
    root.children.push_back(mid);
    // Moves the whole tree to one file and line. Columns stay, since they still tell the nodes
    // apart.
    SetNodePosition(root, 7, 99);
    // Listed parent first, then children, in the order in which the columns 1 to 4 were given out.
    const ExprNode* nodes[] = {&root, &root.children[0], &root.children[0].children[0],
                               &root.children[0].children[1]};
    uint32_t column = 1;
    for (const ExprNode* n : nodes) {
        EXPECT_EQ(n->file, 7u);
        EXPECT_EQ(n->line, 99u);
        EXPECT_EQ(n->column, column++);
    }
}

TEST(ExprNodeTest, AssignFromOwnChildReplacesTheNodeSafely) {
    ExprNode root = Leaf(1);
    ExprNode child = Leaf(2);
    child.text = "inner";
    child.children.push_back(Leaf(3));
    root.children.push_back(child);
    root.children.push_back(Leaf(9));
    // The child belongs to the list being replaced, so its content must be secured before the old
    // children are freed. Afterwards the root has the child's single child instead of its own two.
    AssignExprNode(root, root.children[0]);
    EXPECT_EQ(root.text, "inner");
    EXPECT_EQ(root.column, 2u);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].column, 3u);
}

// A left-deep operator chain a million levels deep, as `a + a + ... + a`
// builds it: freeing it, or replacing it, must not recurse once per level.
TEST(ExprNodeTest, AMillionLevelChainIsFreedAndReplaced) {
    ExprNode chain = Leaf(0);
    for (uint32_t i = 1; i < 1000000; ++i) {
        ExprNode node = Leaf(i);
        // Moving hands over the existing subtree. A copy here would duplicate the whole chain in
        // each round.
        node.children.push_back(std::move(chain));
        node.children.push_back(Leaf(i));
        // The moved-from chain gets a value again before the next round uses it.
        chain = std::move(node);
    }
    EXPECT_EQ(chain.column, 999999u);
    // Copied out first, because this leaf is part of the chain that the next assignment frees.
    ExprNode other = chain.children[1];
    chain = std::move(other);  // the old chain is freed here
    EXPECT_TRUE(chain.children.empty());
    // A second chain with one child per level and no sibling beside it. It is freed by the
    // destructor at the end of the test, the first one by assignment.
    for (uint32_t i = 1; i < 1000000; ++i) {
        ExprNode node = Leaf(i);
        node.children.push_back(std::move(chain));
        chain = std::move(node);
    }
}

// A code of 0 means no error, yet the other fields may still hold something. An assignment that
// stopped at the code would leave "old" in the destination.
TEST(ErrorRecordTest, AssignFromNoErrorStillCopiesTextsAndType) {
    ErrorRecord src;
    src.code = 0;
    src.firstText = "a";
    src.secondText = "b";
    src.type = MakeFundamentalType(KindInt);
    src.type.modifiers.emplace_back(ModPointer);
    ErrorRecord dst;
    SetErrorAt(dst, 42, 1, 2, 3);
    dst.firstText = "old";
    AssignErrorRecord(dst, src);
    EXPECT_EQ(dst.code, 0u);
    // The earlier position does not survive either: file was 1 and is now -1, as in the source.
    EXPECT_EQ(dst.file, -1);
    EXPECT_EQ(dst.firstText, "a");
    EXPECT_EQ(dst.secondText, "b");
    EXPECT_EQ(dst.type.modifiers.size(), 1u);
}

// Appending puts the record in the child list, and entering makes it findable by name. A name
// already entered keeps its first record, so later overloads are reached only through the chain.
// The parameter kind makes the overloads differ.
SymbolRecord& AddFunction(SymbolRecord& scope, const std::string& name, uint32_t paramKind) {
    SymbolRecord& f = AppendChildRecord(scope, SymVariable, name);
    TypeModifier fn(ModFunction, CallCdecl);
    ParamDesc p;
    p.type = MakeFundamentalType(paramKind);
    fn.parameters.push_back(p);
    f.type = MakeFundamentalType(KindVoid);
    f.type.modifiers.push_back(fn);
    EnterChildName(scope, f);
    return f;
}

TEST(SymbolRecordTest, NameMapHoldsFirstOverloadAndTheChainWalksTheRest) {
    SymbolRecord ns;
    ns.kind = SymNamespace;
    SymbolRecord& f1 = AddFunction(ns, "f", KindInt);
    // An unrelated record between the two overloads, which the chain has to skip.
    AppendChildRecord(ns, SymVariable, "g");
    SymbolRecord& f2 = AddFunction(ns, "f", KindChar);
    EXPECT_EQ(FindChildByName(ns, "f"), &f1);
    // Gives the next record of the same name after the one passed in, or null at the last one.
    EXPECT_EQ(FindMemberNodeByName(f1), &f2);
    EXPECT_EQ(FindMemberNodeByName(f2), nullptr);
    EXPECT_EQ(FindChildByName(ns, "F"), nullptr);  // byte-exact
    // The whole chain in one walk: from the record given, in list order.
    EXPECT_EQ(SameNamedRecordsFrom(f1), (std::vector<SymbolRecord*>{&f1, &f2}));
    EXPECT_EQ(SameNamedRecordsFrom(f2), (std::vector<SymbolRecord*>{&f2}));
    EXPECT_EQ(SameNamedRecordsFrom(ns), (std::vector<SymbolRecord*>{&ns}));  // no parent
}

TEST(SymbolRecordTest, OverloadChainFollowsRemovalsAndRebuilds) {
    SymbolRecord ns;
    ns.kind = SymNamespace;
    SymbolRecord& f1 = AddFunction(ns, "f", KindInt);
    SymbolRecord& f2 = AddFunction(ns, "f", KindChar);
    AppendChildRecord(ns, SymVariable, "g");
    SymbolRecord& f3 = AddFunction(ns, "f", KindLong);
    // The chain must close over the gap, leading from the first overload straight to the third.
    RemoveChildRecord(ns, f2);  // from the middle of the chain
    EXPECT_EQ(SameNamedRecordsFrom(f1), (std::vector<SymbolRecord*>{&f1, &f3}));
    SymbolRecord& f4 = AddFunction(ns, "f", KindShort);
    EXPECT_EQ(FindMemberNodeByName(f3), &f4);
    RemoveChildRecord(ns, f4);  // the end of the chain: a later child follows f3
    EXPECT_EQ(FindMemberNodeByName(f3), nullptr);
    SymbolRecord& f5 = AddFunction(ns, "f", KindShort);
    EXPECT_EQ(FindMemberNodeByName(f3), &f5);
    // Removing the entered record does not promote the next overload. Two records named "f" are
    // still in the list, but the name is not found until one of them is entered again.
    RemoveChildRecord(ns, f1);  // the entered one: the name is no longer found
    EXPECT_EQ(FindChildByName(ns, "f"), nullptr);
    EXPECT_EQ(ns.children.size(), 3u);
    EnterChildName(ns, f3);
    EXPECT_EQ(FindChildByName(ns, "f"), &f3);

    // A copy's children name the source as parent: no list walk finds them
    // until their parents are the copy's and the map is rebuilt.
    SymbolRecord copy = ns;
    // With the parents still naming the source, the rebuild mends lookup by name only; the walk
    // from one overload to the next gives null.
    RebuildChildNameMap(copy, false);
    SymbolRecord& copied = *FindChildByName(copy, "f");
    EXPECT_NE(&copied, &f3);
    EXPECT_EQ(FindMemberNodeByName(copied), nullptr);
    // Parents have to be set before the rebuild, as the chain is tied to the record's own parent.
    for (SymbolRecord& child : copy.children) child.parent = &copy;
    RebuildChildNameMap(copy, false);
    // The copy's list is g, f, f, so its last child is the copy of the second remaining overload.
    EXPECT_EQ(SameNamedRecordsFrom(copied),
              (std::vector<SymbolRecord*>{&copied, &copy.children.back()}));
    EXPECT_EQ(FindMemberNodeByName(f3), &f5);  // the source's chain is untouched
}

TEST(SymbolRecordTest, TemplateNamedRecordsAreTheLaterOnesOfTheBaseName) {
    SymbolRecord ns;
    ns.kind = SymNamespace;
    // The base name of an instance lies between the prefix and the next backquote, so this one
    // belongs to "f".
    const std::string instance = std::string(TemplateInstancePrefix) + "f`int`";
    SymbolRecord& f1 = AddFunction(ns, "f", KindInt);
    SymbolRecord& i1 = AppendChildRecord(ns, SymVariable, instance);
    AppendChildRecord(ns, SymVariable, "g");
    SymbolRecord& dtor = AppendChildRecord(ns, SymVariable, "~f");
    SymbolRecord& f2 = AddFunction(ns, "f", KindChar);
    // Its base name is "ff". A comparison of only the first letters would wrongly count it as an
    // instance of "f".
    AppendChildRecord(ns, SymVariable, std::string(TemplateInstancePrefix) + "ff`int`");
    // Text after the closing backquote makes the name different but leaves the base name "f".
    SymbolRecord& i2 = AppendChildRecord(ns, SymVariable, instance + "2");
    using Records = std::vector<SymbolRecord*>;
    // Plain names and instances of the base name, merged in list order.
    EXPECT_EQ(TemplateNamedRecordsFrom(f1), (Records{&f1, &i1, &f2, &i2}));
    EXPECT_EQ(TemplateNamedRecordsFrom(i1), (Records{&i1, &f2, &i2}));
    EXPECT_EQ(TemplateNamedRecordsFrom(dtor), (Records{&dtor, &f2, &i2}));  // its "~" dropped
    EXPECT_EQ(TemplateNamedRecordsFrom(i2), (Records{&i2}));
    // Removals, moves and rebuilds keep the instances' chain.
    RemoveChildRecord(ns, i1);
    EXPECT_EQ(TemplateNamedRecordsFrom(f1), (Records{&f1, &f2, &i2}));
    SymbolRecord other;
    // The last child is the second instance. Once moved to another scope, it must no longer be
    // found from this one.
    MoveChildRecord(ns, std::prev(ns.children.end()), other);
    EXPECT_EQ(TemplateNamedRecordsFrom(f1), (Records{&f1, &f2}));
    SymbolRecord& i3 = AppendChildRecord(ns, SymVariable, instance);
    RebuildChildNameMap(ns, false);
    // The rebuild has to restore list order between plain names and instances, with f2 ahead of
    // the new instance.
    EXPECT_EQ(TemplateNamedRecordsFrom(dtor), (Records{&dtor, &f2, &i3}));
    EXPECT_EQ(TemplateNamedRecordsFrom(ns), (Records{&ns}));  // no parent
}

TEST(SymbolRecordTest, ARenamedChildJoinsTheNewNamesChainAtItsListPlace) {
    SymbolRecord ns;
    ns.kind = SymNamespace;
    using Records = std::vector<SymbolRecord*>;
    SymbolRecord& f1 = AddFunction(ns, "f", KindInt);
    // Appended between the two overloads with an empty name, as the place in the list is what the
    // test is about.
    SymbolRecord& unnamed = AppendChildRecord(ns, SymClass, "");
    SymbolRecord& f2 = AddFunction(ns, "f", KindChar);
    RenameChildRecord(ns, unnamed, "f");
    // The order follows the list, not the time of renaming; adding it at the end of the chain
    // would give f1, f2, unnamed.
    EXPECT_EQ(SameNamedRecordsFrom(f1), (Records{&f1, &unnamed, &f2}));
    EXPECT_EQ(FindChildByName(ns, "f"), &f1);  // the entered child stays
    EXPECT_EQ(FindChildByName(ns, ""), nullptr);
    // Named as an instance, it joins its template's chain in list order too.
    const std::string instance = std::string(TemplateInstancePrefix) + "f`int`";
    SymbolRecord& later = AppendChildRecord(ns, SymClass, instance);
    // Renaming again must take the record out of the plain chain of "f" before it joins the
    // instances.
    RenameChildRecord(ns, unnamed, instance + "2");
    EXPECT_EQ(SameNamedRecordsFrom(f1), (Records{&f1, &f2}));
    EXPECT_EQ(TemplateNamedRecordsFrom(f1), (Records{&f1, &unnamed, &f2, &later}));
    // Renaming also enters the new name when nobody holds it yet. With "f" the first overload
    // already held it.
    EXPECT_EQ(FindChildByName(ns, instance + "2"), &unnamed);
}

TEST(SymbolRecordTest, ResettingTheGlobalSpaceEmptiesItsInstanceIndex) {
    const std::string instance = std::string(TemplateInstancePrefix) + "f`int`";
    AppendChildRecord(GlobalSpace, SymClass, instance);
    ResetGlobalSpace();
    // An entry left in the index would point at a record freed by the reset.
    EXPECT_TRUE(GlobalSpace.instanceMap.empty());
    SymbolRecord& again = AppendChildRecord(GlobalSpace, SymClass, instance);
    EXPECT_EQ(TemplateNamedRecordsFrom(again), (std::vector<SymbolRecord*>{&again}));
    // The root is shared with other tests, so the record added here is removed again.
    ResetGlobalSpace();
}

// The index answers as a scan of the list for the first instance of a name
// would, also after the list grew, shrank, was refilled or an instance renamed.
TEST(SymbolRecordTest, FindTemplateInstanceAnswersAsTheListScanWould) {
    SymbolRecord templ, a, b, c, d;
    a.name = "A";
    b.name = "B";
    c.name = "A";  // a later record of the same name is never the answer
    d.name = "D";
    // The list only refers to records owned elsewhere. The first and third share a name to show
    // that the earlier one is returned.
    templ.recordList = {&a, &b, &c};
    EXPECT_EQ(FindTemplateInstance(templ, "A"), &a);
    EXPECT_EQ(FindTemplateInstance(templ, "B"), &b);
    EXPECT_EQ(FindTemplateInstance(templ, "D"), nullptr);
    EXPECT_EQ(FindTemplateInstance(templ, ""), nullptr);
    templ.recordList.push_back(&d);  // grown after it was indexed
    EXPECT_EQ(FindTemplateInstance(templ, "D"), &d);
    // The index has seen four entries by now, and only one is left. Answers for the three others
    // must not come from it.
    templ.recordList = {&b};  // shrunk below what was indexed
    EXPECT_EQ(FindTemplateInstance(templ, "A"), nullptr);
    EXPECT_EQ(FindTemplateInstance(templ, "B"), &b);
    // The name is changed directly, with no call that could update the index, so the lookup has to
    // notice on its own that the indexed name is out of date.
    b.name = "E";  // renamed in place
    EXPECT_EQ(FindTemplateInstance(templ, "B"), nullptr);
    EXPECT_EQ(FindTemplateInstance(templ, "E"), &b);
    ConstructSymbolRecord(templ);  // emptied, then refilled past the old length
    // Two entries after one: a check that looks only for a shorter list would miss that the
    // content was replaced.
    templ.recordList = {&c, &d};
    EXPECT_EQ(FindTemplateInstance(templ, "A"), &c);
    EXPECT_EQ(FindTemplateInstance(templ, "E"), nullptr);
}

TEST(SymbolRecordTest, ChildPointersSurviveManyAppends) {
    SymbolRecord scope;
    SymbolRecord& first = AppendChildRecord(scope, SymVariable, "first");
    EnterChildName(scope, first);
    // Name maps, parents and callers keep plain pointers to children, so growing the list must not
    // move those already there.
    for (int i = 0; i < 5000; ++i) AppendChildRecord(scope, SymVariable, "v" + std::to_string(i));
    EXPECT_EQ(FindChildByName(scope, "first"), &first);
    EXPECT_EQ(first.name, "first");
    EXPECT_EQ(first.parent, &scope);
}

TEST(SymbolRecordTest, CopyIsDeepAndRebuildPointsMapsAtTheCopy) {
    SymbolRecord cls;
    cls.kind = SymClass;
    cls.name = "C";
    SymbolRecord& method = AddFunction(cls, "m", KindInt);
    // The body belongs to the record through this pointer, so a copied method needs a body of its
    // own.
    NewFunctionBodyRecord(method.pendingBody);
    method.pendingBody->frameSize = 16;
    method.pendingBody->statements.push_back(Leaf(5));
    SymbolRecord& nested = AppendChildRecord(cls, SymClass, "N");
    EnterChildName(cls, nested);
    SymbolRecord& inner = AppendChildRecord(nested, SymVariable, "x");
    EnterChildName(nested, inner);

    SymbolRecord copy = cls;
    // The copied map still names the source's children until it is rebuilt.
    EXPECT_EQ(FindChildByName(copy, "m"), &method);
    // With true the nested scopes are rebuilt as well. Otherwise the map of the copied class N
    // could go on naming the source's "x".
    RebuildChildNameMap(copy, true);

    SymbolRecord* copiedMethod = FindChildByName(copy, "m");
    ASSERT_NE(copiedMethod, nullptr);
    EXPECT_NE(copiedMethod, &method);
    // The list order is kept, so the method, appended first, is the front child in the copy too.
    EXPECT_EQ(copiedMethod, &copy.children.front());
    ASSERT_TRUE(copiedMethod->pendingBody);
    EXPECT_NE(copiedMethod->pendingBody.get(), method.pendingBody.get());
    EXPECT_EQ(copiedMethod->pendingBody->frameSize, 16u);
    SymbolRecord* copiedNested = FindChildByName(copy, "N");
    ASSERT_NE(copiedNested, nullptr);
    EXPECT_EQ(FindChildByName(*copiedNested, "x"), &copiedNested->children.front());

    // Deletes the body and clears the pointer passed in. The source still has its body, which
    // proves that the two were separate.
    DeleteFunctionBodyRecord(copiedMethod->pendingBody);
    EXPECT_FALSE(copiedMethod->pendingBody);
    EXPECT_TRUE(method.pendingBody);
}

TEST(SymbolRecordTest, DestroyFreesANestedTreeWithBodies) {
    SymbolRecord root;
    SymbolRecord* scope = &root;
    for (int depth = 0; depth < 50; ++depth) {
        SymbolRecord& f = AddFunction(*scope, "f", KindInt);
        NewFunctionBodyRecord(f.pendingBody);
        f.pendingBody->statements.push_back(Leaf(1));
        // The namespace is appended but not entered; freeing must follow the child list and not
        // depend on the name map.
        scope = &AppendChildRecord(*scope, SymNamespace, "n");
    }
    // The record stays usable as an empty one, and its destructor still runs at the end of the
    // test.
    DestroySymbolRecord(root);
    EXPECT_TRUE(root.children.empty());
    EXPECT_TRUE(root.nameMap.empty());
}

TEST(SymbolRecordTest, DeepTreesAreCopiedRebuiltAndFreedWithoutRecursion) {
    // One namespace inside the other, 100,000 deep, as a loaded precompiled
    // header or debug block may hold them.
    constexpr int depth = 100000;
    auto build = [](SymbolRecord& root) {
        SymbolRecord* scope = &root;
        for (int i = 0; i < depth; ++i) {
            scope = &AppendChildRecord(*scope, SymNamespace, i % 2 ? "odd" : "even");
            // The scope variable already names the new child here, so the map to fill is the one
            // of its parent.
            EnterChildName(*scope->parent, *scope);
        }
    };
    // The depth below root along the name maps, and whether every map points
    // at the record's own child.
    auto walk = [](const SymbolRecord& root, bool& ownChildren) {
        int levels = 0;
        ownChildren = true;
        for (const SymbolRecord* r = &root; !r->children.empty(); ++levels) {
            // After a copy without a rebuild the map would still lead to the source's child.
            // Comparing addresses finds that, while comparing names would not.
            if (FindChildByName(*r, r->children.front().name) != &r->children.front())
                ownChildren = false;
            r = &r->children.front();
        }
        return levels;
    };

    bool own = false;
    {
        SymbolRecord root;
        build(root);
        // Copy construction and, further down, assignment to an existing record are tested
        // separately, each followed by a rebuild and a full walk.
        SymbolRecord copy = root;
        RebuildChildNameMap(copy, true);
        EXPECT_EQ(walk(copy, own), depth);
        EXPECT_TRUE(own);
        SymbolRecord assigned;
        assigned = copy;
        RebuildChildNameMap(assigned, true);
        EXPECT_EQ(walk(assigned, own), depth);
        EXPECT_TRUE(own);
        // Assigning a subtree over the tree that holds it.
        assigned.children = assigned.children.front().children;
        RebuildChildNameMap(assigned, true);
        // The children of the first level have taken the place of that level, so the tree is
        // exactly one level shorter.
        EXPECT_EQ(walk(assigned, own), depth - 1);
        EXPECT_TRUE(own);
    }  // all three trees are freed here

    ResetCoreTables();
    // The same depth once more in the global root, which is emptied by a reset and not by leaving
    // a block.
    build(GlobalSpace);
    EXPECT_EQ(walk(GlobalSpace, own), depth);
    ResetCoreTables();
    EXPECT_TRUE(GlobalSpace.children.empty());
}

TEST(SymbolRecordTest, LabelsBelongToTheFunctionAndUnnamedOnesAreNumbered) {
    SymbolRecord ns;
    SymbolRecord& fn = AddFunction(ns, "f", KindInt);
    // Two nested blocks inside the function: a label created in either has to climb to the
    // function, where it can be found by name.
    SymbolRecord& block1 = AppendChildRecord(fn, SymBlock, "b1");
    SymbolRecord& block2 = AppendChildRecord(block1, SymBlock, "b2");
    std::vector<ExprNode> statements;
    ScopeEventList events;
    events.emplace_back();  // an object defined earlier

    // The next number after 0x1F is 0x20, which shows that unnamed labels are counted in
    // hexadecimal with eight digits.
    AnonymousNameCounter = 0x1F;
    SymbolRecord* named = CreateLabelSymbol(statements, events, &block2, "out", 7, 1, 10);
    // A null name asks for a generated one and uses up one number. The named label above leaves
    // the counter alone.
    SymbolRecord* anon1 = CreateLabelSymbol(statements, events, &block2, nullptr, 8, 1, 11);
    SymbolRecord* anon2 = CreateLabelSymbol(statements, events, &block1, nullptr, 9, 1, 12);

    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->parent, &fn);
    EXPECT_EQ(FindChildByName(fn, "out"), named);
    EXPECT_EQ(FindChildByName(block2, "out"), nullptr);
    EXPECT_EQ(named->kind, SymLabel);
    EXPECT_EQ(named->address, -1);
    EXPECT_EQ(named->sectionWord.word, 7u);
    EXPECT_EQ(named->definitionLine, 10);
    EXPECT_EQ(anon1->name, std::string("`無名符號_0000001F"));
    EXPECT_EQ(anon2->name, std::string("`無名符號_00000020"));
    EXPECT_EQ(AnonymousNameCounter, 0x21u);

    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].kind, StmtLabel);
    EXPECT_EQ(statements[0].value.u32, 1u);  // events before it
    EXPECT_EQ(statements[0].count.record, named);
    // Each label adds an event as well as a statement. Before the third label there are the
    // earlier object and two labels, hence 3.
    EXPECT_EQ(statements[2].value.u32, 3u);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].kind, EventLabelDefined);
    EXPECT_EQ(events[1].value.record, named);
}

TEST(SymbolRecordTest, EnumeratorsDestructorsAndValueIndexes) {
    SymbolRecord scope;
    SymbolRecord& e1 = AppendChildRecord(scope, SymEnum, "E1");
    SymbolRecord& e2 = AppendChildRecord(scope, SymEnum, "E2");
    scope.enumerators.push_back({"red", 3, &e1});
    // The same enumerator name from another enum: the first entry in the list is the one found,
    // with value 3.
    scope.enumerators.push_back({"red", 4, &e2});
    EnumeratorEntry found;
    EXPECT_EQ(FindEnumerator(scope, "red", &found), &e1);
    EXPECT_EQ(found.value, 3);
    EXPECT_EQ(FindEnumerator(scope, "blue", nullptr), nullptr);

    SymbolRecord cls;
    AppendChildRecord(cls, SymVariable, "x");
    // This search looks for a child whose name begins with "~", so an ordinary member gives null.
    EXPECT_EQ(FindChildRecordInList(cls), nullptr);
    SymbolRecord& dtor = AppendChildRecord(cls, SymVariable, "~C");
    EXPECT_EQ(FindChildRecordInList(cls), &dtor);

    std::vector<uint32_t> values = {4, 8, 8};
    uint32_t eight = 8;
    // The value 8 is there twice, and the first index counts. A missing value gives -1, so the
    // result has to be checked before it is used as an index.
    EXPECT_EQ(FindIndexOfValue(values, 8), 1);
    EXPECT_EQ(FindIndexOfValueRef(values, &eight), 1);
    EXPECT_EQ(FindIndexOfValue(values, 5), -1);
}

TEST(SymbolRecordTest, ResetGlobalSpaceRestoresTheRoot) {
    SymbolRecord& ns = AppendChildRecord(GlobalSpace, SymNamespace, "std");
    EnterChildName(GlobalSpace, ns);
    GlobalSpace.enumerators.push_back({"e", 1, nullptr});
    // Even the name is changed, as the reset must restore the root's own fields and not just empty
    // its lists.
    GlobalSpace.name = "changed";
    ResetGlobalSpace();
    EXPECT_TRUE(GlobalSpace.children.empty());
    EXPECT_TRUE(GlobalSpace.nameMap.empty());
    EXPECT_TRUE(GlobalSpace.enumerators.empty());
    EXPECT_EQ(GlobalSpace.kind, SymGlobalSpace);
    EXPECT_EQ(GlobalSpace.name, std::string("`全局空間"));
    EXPECT_EQ(GlobalSpace.definitionFile, -1);
    EXPECT_EQ(GlobalSpace.parent, nullptr);
}

TEST(SymbolRecordTest, ClassRegistrationEntersAndLeaves) {
    SymbolRecord cls;
    ClassRegistration handle;
    EnterClassRegistration(&cls, handle);
    // The set is global and holds the address of a local record, so the registration has to be
    // left before that record goes away.
    EXPECT_EQ(ClassesBeingDefined.count(&cls), 1u);
    LeaveClassRegistration(handle);
    EXPECT_EQ(ClassesBeingDefined.count(&cls), 0u);
    // The first leave clears the flag in the handle, which is how the second one knows that there
    // is nothing to remove.
    LeaveClassRegistration(handle);  // a second leave does nothing
    EXPECT_FALSE(handle.set);
}

}  // namespace
