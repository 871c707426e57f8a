// Binding member-function calls: dispatched through the table when the object
// is reached through an indirection, direct otherwise; 273 for a direct call
// of a pure virtual function. Also the reference wrapping.
#include <gtest/gtest.h>

#include <vector>

#include "core/diagnostics.h"
#include "core/operator_codes.h"
#include "core/symbol_tree_builders.h"
#include "expressions/expression_builders.h"
#include "core/compile_state.h"
#include "parser/expressions/expression_services.h"
#include "parser/expressions/operator_application.h"

namespace {

std::vector<int32_t> Codes;

// Keeps the codes alone, since these tests compare which reports arrive and how many, not where.
int32_t VOREL_CDECL Capture(int32_t code, const char*, const char* const*, const int32_t*,
                            const int32_t*) {
    Codes.push_back(code);
    return 0;
}

class VirtualCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are reset before the classes are added to GlobalSpace. The result is one
        // small hierarchy: f has slot 2 in B, and B's slots start at 3 within D, so f reached
        // through a D is slot 5.
        ResetCoreTables();
        ResetDiagnostics();
        Codes.clear();
        DiagnosticCallback = Capture;
        base = &trees::AddClass(GlobalSpace, "B");
        derived = &trees::AddClass(GlobalSpace, "D");
        BaseEntry entry;
        entry.baseClass = base;
        entry.slotIndex = 3;
        derived->bases.push_back(entry);
        f = &trees::AddFunction(*base, "f");
        f->flags |= FlagVirtual;
        f->slotPositions = {2};
    }
    void TearDown() override {
        DiagnosticCallback = nullptr;
        ResetCoreTables();
    }

    // A call of `function` on `object`.
    static ExprNode Call(SymbolRecord* function, ExprNode object) {
        // Child 0 is the function and child 1 the object. The object is taken by value, so the
        // caller's node stays as it was when the call is rewritten and can be used for another
        // call.
        ExprNode call;
        call.kind = NodeExpression;
        call.valueClass = ValueCall;
        call.children.push_back(MakeFunctionNode(function));
        call.children.push_back(std::move(object));
        return call;
    }
    // A plain variable of class type with no indirection in the tree, so the exact class of the
    // object is known.
    ExprNode Object(SymbolRecord* cls) {
        return expr::Variable(MakeRecordType(cls));
    }
    // "*" of a pointer to the class.
    ExprNode Through(SymbolRecord* cls) {
        TypeDesc pointer = MakeRecordType(cls);
        pointer.modifiers.emplace_back(ModPointer);
        ExprNode n = MakeOperatorNode(OpMul, MakeRecordType(cls), true);
        n.children.push_back(expr::Variable(pointer));
        return n;
    }

    SymbolRecord* base = nullptr;
    SymbolRecord* derived = nullptr;
    SymbolRecord* f = nullptr;
};

TEST_F(VirtualCallTest, ThroughAPointerTheCallIsDispatched) {
    ExprNode call = Call(f, Through(base));
    BindVirtualCallStatically(call);
    // Dispatch is recorded in the node itself: the value class changes and value.u32 takes the
    // slot number, here f's own 2 because no conversion lies between.
    EXPECT_EQ(call.valueClass, ValueVirtualCall);
    EXPECT_EQ(call.value.u32, 2u);
    EXPECT_TRUE(Codes.empty());
}

TEST_F(VirtualCallTest, ANamedObjectAndStarAmpersandStayDirect) {
    ExprNode named = Call(f, Object(base));
    BindVirtualCallStatically(named);
    EXPECT_EQ(named.valueClass, ValueCall);

    TypeDesc pointer = MakeRecordType(base);
    pointer.modifiers.emplace_back(ModPointer);
    // Builds *&object. The star alone would look like an indirection, but below it is the address
    // of a named object, so the call has to stay direct.
    ExprNode address = MakeOperatorNode(OpBitAnd, pointer, false);
    address.children.push_back(Object(base));
    ExprNode star = MakeOperatorNode(OpMul, MakeRecordType(base), true);
    star.children.push_back(address);
    ExprNode call = Call(f, star);
    BindVirtualCallStatically(call);
    EXPECT_EQ(call.valueClass, ValueCall);
}

TEST_F(VirtualCallTest, AConversionToABaseAddsItsSlotBlock) {
    ExprNode cast = MakeOperatorNode(OpCast, MakeRecordType(base), true);
    cast.count.word = 1;  // the object-conversion mark
    cast.children.push_back(Through(derived));
    ExprNode call = Call(f, cast);
    BindVirtualCallStatically(call);
    EXPECT_EQ(call.valueClass, ValueVirtualCall);
    EXPECT_EQ(call.value.u32, 5u);  // slot 2 of B's block, which starts at 3 in D
    EXPECT_EQ(call.children[1].value.u32, static_cast<uint32_t>(OpMul));  // the cast is dropped

    cast.count.word = 0;  // without the mark the cast is an ordinary operand: direct
    ExprNode direct = Call(f, cast);
    BindVirtualCallStatically(direct);
    EXPECT_EQ(direct.valueClass, ValueCall);
}

TEST_F(VirtualCallTest, EachConversionStepAddsItsBlockAlongThePath) {
    // D reaches B through M, whose block starts at 4 in D (its second copy at 9);
    // B's block starts at 3 in M.
    SymbolRecord& middle = trees::AddClass(GlobalSpace, "M");
    // M takes over D's entry for B before D's list is replaced by the one entry for M; in the
    // other order the entry for B would be lost.
    middle.bases = derived->bases;
    BaseEntry entry;
    entry.baseClass = &middle;
    entry.slotIndex = 9;
    entry.primarySlotIndex = 4;
    derived->bases = {entry};
    // The conversions nest from the inside out: D to M is the operand, and M to B is wrapped
    // around it.
    ExprNode step = MakeOperatorNode(OpCast, MakeRecordType(&middle), true);
    step.count.word = 1;
    step.children.push_back(Through(derived));
    ExprNode cast = MakeOperatorNode(OpCast, MakeRecordType(base), true);
    cast.count.word = 1;
    cast.children.push_back(step);
    ExprNode call = Call(f, cast);
    BindVirtualCallStatically(call);
    EXPECT_EQ(call.valueClass, ValueVirtualCall);
    // Slot 2 in B, 3 for B within M and 4 for M within D give 9. The first copy of M counts; with
    // the second copy at 9 the sum would be 14.
    EXPECT_EQ(call.value.u32, 2u + 3u + 4u);
}

TEST_F(VirtualCallTest, ADirectCallOfAPureVirtualFunctionIsReportedOnce) {
    f->flags |= FlagPureVirtual;
    ExprNode dispatched = Call(f, Through(base));
    BindVirtualCallStatically(dispatched);
    // A dispatched call may end in an overriding function, so the pure flag alone is no error.
    EXPECT_TRUE(Codes.empty());
    ExprNode direct = Call(f, Object(base));
    BindVirtualCallStatically(direct);
    // Codes is not cleared between the two calls, so equality with a single 273 shows both that
    // the dispatched call added nothing and that the direct one reported once.
    EXPECT_EQ(Codes, std::vector<int32_t>{273});
    EXPECT_EQ(direct.valueClass, ValueCall);
}

TEST_F(VirtualCallTest, NonVirtualAndObjectlessCallsAreLeftAlone) {
    SymbolRecord& g = trees::AddFunction(*base, "g");
    ExprNode call = Call(&g, Through(base));
    BindVirtualCallStatically(call);
    EXPECT_EQ(call.valueClass, ValueCall);
    // An empty node as child 1 means there is no object, so even the virtual f has nothing to
    // dispatch on.
    ExprNode none = Call(f, ExprNode());
    BindVirtualCallStatically(none);
    EXPECT_EQ(none.valueClass, ValueCall);
}

TEST(DereferenceWrappingTest, AReferenceBecomesAnIndirection) {
    TypeDesc reference = MakeFundamentalType(KindInt);
    reference.modifiers.emplace_back(ModReference);
    ExprNode r = expr::Variable(reference, false);
    // The node is changed in place: `int &` becomes an lvalue `int` made by a star, whose one
    // operand has the type `int *`.
    WrapInDereference(r);
    EXPECT_EQ(r.valueClass, ValueOperator);
    EXPECT_EQ(r.value.u32, static_cast<uint32_t>(OpMul));
    EXPECT_EQ(r.lvalue, 1);
    EXPECT_EQ(expr::TypeText(r.type), "int");
    ASSERT_EQ(r.children.size(), 1u);
    EXPECT_EQ(expr::TypeText(r.children[0].type), "int *");
}

// Reports made while a lookahead holds them reach the host only when the
// lookahead's result is kept, and once.
TEST(DiagnosticHoldTest, HeldReportsAreDeliveredOnceOrDropped) {
    // This test has no fixture, so it empties the shared list and sets and clears the callback
    // itself.
    ResetDiagnostics();
    Codes.clear();
    DiagnosticCallback = Capture;
    ErrorRecord e;
    SetErrorAt(e, 273, -1, 0, 0);
    {
        DiagnosticHold outer;
        {
            DiagnosticHold inner;
            EXPECT_FALSE(ReportDiagnostic(e));
            // Release ends the inner hold but leaves its list readable, so the delivery after it
            // can pass the report on to the outer hold.
            inner.Release();
            EXPECT_FALSE(DeliverHeldDiagnostics(inner.held));  // to the outer holder
        }
        {
            DiagnosticHold lost;
            ReportDiagnostic(e);
        }  // an alternative that lost: dropped
        EXPECT_TRUE(Codes.empty());
        outer.Release();
        // One entry, though two reports were made: the one from `inner` was passed up, the one in
        // `lost` went with its holder.
        EXPECT_EQ(outer.held.size(), 1u);
        DeliverHeldDiagnostics(outer.held);
    }
    EXPECT_EQ(Codes, std::vector<int32_t>{273});
    // A report that was held and passed on still counts as one error, and no hold stays registered
    // once `outer` is gone.
    EXPECT_EQ(DiagnosticReports.ErrorCount, 1);
    EXPECT_EQ(DiagnosticReports.HeldDiagnostics, nullptr);
    DiagnosticCallback = nullptr;
}

}  // namespace
