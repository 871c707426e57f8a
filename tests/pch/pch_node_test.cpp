// Node trees and types as the file encodes them: every statement kind keeps
// its own fields, kinds without a row come back as expression nodes.
#include <gtest/gtest.h>

#include "core/statement_records.h"
#include "output/pch_codec.h"

namespace {

struct Coded {
    std::vector<uint8_t> bytes;
    SymbolRecord record;
};

// Encodes `n` with `record` numbered 1 and decodes it again.
ExprNode RoundTrip(const ExprNode& n, Coded& coded, bool* ok = nullptr) {
    PchOut out;
    out.serials.emplace(&coded.record, 1);
    WritePchNode(out, n);
    coded.bytes = out.bytes;
    PchIn in;
    in.next = coded.bytes.data();
    in.end = in.next + coded.bytes.size();
    in.objects = {nullptr, &coded.record};
    ExprNode back;
    bool read = ReadPchNode(in, back) && in.Left() == 0;
    if (ok) *ok = read;
    EXPECT_TRUE(read);
    return back;
}

TEST(PchNodes, EveryStatementKindKeepsItsOwnFields) {
    struct Case {
        uint32_t kind;
        uint32_t readKind;
        bool value, count, record, text, bytes, cases;  // which fields survive
    };
    const Case cases[] = {
        {StmtEmpty, StmtEmpty, 0, 0, 0, 0, 0, 0},
        {StmtBlock, StmtBlock, 0, 0, 1, 0, 0, 0},
        {StmtIf, StmtIf, 0, 0, 0, 0, 0, 0},
        {StmtSwitch, StmtSwitch, 0, 0, 0, 0, 0, 1},
        {StmtWhile, StmtWhile, 0, 0, 0, 0, 0, 0},
        {StmtDoWhile, StmtDoWhile, 0, 0, 0, 0, 0, 0},
        {StmtFor, StmtFor, 0, 0, 0, 0, 0, 0},
        {StmtJump, StmtJump, 0, 1, 0, 0, 0, 0},
        {StmtReturn, StmtReturn, 0, 1, 0, 0, 0, 0},
        {StmtLabel, StmtLabel, 0, 0, 1, 0, 0, 0},
        {StmtDestructionMarker, StmtDestructionMarker, 0, 0, 0, 0, 0, 0},
        {StmtVirtualBaseBlock, StmtVirtualBaseBlock, 0, 0, 0, 0, 0, 0},
        {StmtStaticGuard, StmtStaticGuard, 1, 0, 0, 0, 0, 0},
        {StmtDestructorGuard, StmtDestructorGuard, 1, 0, 0, 0, 0, 0},
        {StmtElementLoop, StmtElementLoop, 0, 0, 0, 0, 0, 0},
        {StmtZeroFill, StmtZeroFill, 1, 1, 0, 0, 0, 0},
        {StmtStringCopy, StmtStringCopy, 0, 0, 0, 0, 1, 0},
        {StmtStoreVtablePointer, StmtStoreVtablePointer, 1, 0, 0, 0, 0, 0},
        {StmtStoreVbaseTablePointer, StmtStoreVbaseTablePointer, 1, 1, 0, 0, 0, 0},
        {StmtInlineAsm, StmtInlineAsm, 0, 0, 1, 1, 0, 0},
        {13, StmtExpression, 0, 0, 0, 0, 0, 0},
        {NodeTypeArgument, StmtExpression, 0, 0, 0, 0, 0, 0},
        {40, StmtExpression, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Coded coded;
        ExprNode n;
        n.kind = c.kind;
        n.file = 3;
        n.line = 44;
        n.text = "mov eax, 1";
        n.caseTable = {{0, 9}, {-5, 10}};
        n.literalBytes = {'a', 0, 'b'};
        n.value.bits = 0x1122334455667788ull;
        n.count.word = 0xA1B2C3D4;
        if (c.record) {
            if (c.kind == StmtLabel)
                n.count.record = &coded.record;
            else
                n.value.symbol = &coded.record;
        }
        n.children.resize(2);
        n.children[1].kind = StmtReturn;
        ExprNode back = RoundTrip(n, coded);
        EXPECT_EQ(back.kind, c.readKind);
        EXPECT_EQ(back.file, 3u);
        EXPECT_EQ(back.line, 44u);
        ASSERT_EQ(back.children.size(), 2u);
        EXPECT_EQ(back.children[1].kind, StmtReturn);
        // Only the low word of a value is stored; what is not stored is 0.
        uint64_t value = c.value ? 0x55667788u : 0;
        uint32_t count = c.count ? 0xA1B2C3D4u : 0;
        if (c.record && c.kind == StmtLabel) count = n.count.word;
        if (c.record && c.kind != StmtLabel) value = reinterpret_cast<uintptr_t>(&coded.record);
        EXPECT_EQ(back.value.bits, value);
        EXPECT_EQ(back.count.word, count);
        EXPECT_EQ(back.text, c.text ? n.text : "");
        EXPECT_EQ(back.literalBytes.size(), c.bytes ? 3u : 0u);
        EXPECT_EQ(back.caseTable.size(), c.cases ? 2u : 0u);
    }
}

TEST(PchNodes, ExpressionNodesKeepTheirValueClassFields) {
    Coded coded;
    ExprNode n;
    n.kind = StmtExpression;
    n.valueClass = ValueConstant;
    n.lvalue = 1;
    n.type = MakeFundamentalType(KindDouble);
    n.value.f64 = 0.1;  // every bit of the double survives
    ExprNode back = RoundTrip(n, coded);
    EXPECT_EQ(back.value.bits, n.value.bits);
    EXPECT_EQ(back.lvalue, 1);
    EXPECT_EQ(back.type.base.word, static_cast<uint32_t>(KindDouble));

    n.valueClass = ValueOperator;
    for (uint32_t op : {36u, 12u}) {
        n.value.bits = op;
        n.count.word = 0x1234;
        back = RoundTrip(n, coded);
        EXPECT_EQ(back.value.u32, op);
        // Only a cast keeps the low byte of its count word.
        EXPECT_EQ(back.count.word, op == 36 ? 0x34u : 0u);
    }
    n.valueClass = ValueNamed;
    n.value.symbol = &coded.record;
    EXPECT_EQ(RoundTrip(n, coded).value.symbol, &coded.record);
}

TEST(PchNodes, TheSmallestEncodings) {
    Coded coded;
    RoundTrip(ExprNode(), coded);
    EXPECT_EQ(coded.bytes.size(), 16u);  // tag, file, line, child count

    PchOut out;
    WritePchTypedRecord(out, TypeDesc());
    EXPECT_EQ(out.bytes.size(), 4u);
}

// A type nested in a node nested in a type, far beyond what any program holds,
// fails as a damaged file instead of exhausting the stack.
TEST(PchNodes, TypeNestingIsBounded) {
    PchOut out;
    const int Levels = 100000;
    for (int i = 0; i < Levels; ++i) {
        out.U32(CategoryTemplateInstance);
        out.U32(1);  // the record
        out.U32(1);  // one template argument, an expression node:
        out.U32(PchExpressionTag);
        out.U8(0);  // its lvalue flag, then its type
    }
    PchIn in;
    in.next = out.bytes.data();
    in.end = in.next + out.bytes.size();
    SymbolRecord record;
    in.objects = {nullptr, &record};
    TypeDesc type;
    EXPECT_FALSE(ReadPchTypedRecord(in, type));
    EXPECT_EQ(in.failure, PchDamaged);
}

}  // namespace
