/*
 * Evaluates expressions against the sample program's debug information and a fake memory, and
 * checks the answers a debugger gets. An answer's result is 2 for an object with its address, 1
 * for a computed value, 0 for an error with a message, -1 for memory that cannot be read and -2
 * for an expression that is refused. Most tests run tables of cases, each with the code position
 * at which its names are looked up. The fake memory also records reads, which shows what an
 * evaluation touched.
 */
#include <cmath>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "debugger/sample_program.h"
#include "host_thread.h"

namespace dbg {
namespace {

class ExpressionQueryTest : public SampleProgramTest {
protected:
    // The handle of a class or enum of namespace N.
    uint32_t InN(const char* name) { return Handle({"N", name}); }
};

// An expected answer of result 1 or 2: the type words (a 0xFFFF base stands
// for the handle `base`), the value or address, the mask.
struct ValueCase {
    // The code position decides which names are visible: inner is found at InInnerBlock but not at
    // InF, and this exists at InF but not at InG.
    uint32_t at;
    const char* text;
    int32_t result;
    std::vector<uint32_t> type;
    uint32_t value;
    uint32_t mask;
};

void ExpectAnswer(const ValueCase& c, const Answer& a) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(a.result, c.result) << a.error;
    EXPECT_EQ(a.type, c.type);
    EXPECT_EQ(a.value, c.value);
    // The mask is meaningful only for an object: 0 for an ordinary one, the field's bits within
    // its word for a bit field.
    if (c.result == 2) {
        EXPECT_EQ(a.mask, c.mask);
    }
    EXPECT_TRUE(a.errorNull);
}

TEST_F(ExpressionQueryTest, GlobalsGiveTheirAddressesAndComputedValuesTheirValues) {
    // counter holds 42, so counter + 256 = 298 is cut to 298 - 256 = 42 as an unsigned char, and
    // 42 % 5 + 1 is 3. Pointer differences count elements, not bytes. A comma or "?" that ends in
    // an object keeps its address, so the result stays 2.
    const ValueCase cases[] = {
        {InMain, "N::counter", 2, {6}, DataBase, 0},
        {InMain, "N::counter + 1", 1, {6}, 43, 0},
        {InMain, "N::C::count", 2, {6}, DataBase + 0x10, 0},
        {InMain, "ro", 2, {6}, ConstBase, 0},
        {InMain, "text", 2, {12, 2}, DataBase + 0x14, 0},
        {InMain, "*text", 2, {2}, ConstBase + 0x10, 0},
        {InMain, "text[1]", 2, {2}, ConstBase + 0x11, 0},
        {InMain, "*text == 'h'", 1, {1}, 1, 0},
        {InMain, "arr[2]", 2, {6}, ZeroBase + 8, 0},
        {InMain, "arr[2] - arr[0]", 1, {6}, 20, 0},
        {InMain, "&arr[1]", 1, {12, 6}, ZeroBase + 4, 0},
        {InMain, "&arr[2] - &arr[0]", 1, {6}, 2, 0},
        {InMain, "&arr[0] - &arr[2]", 1, {6}, static_cast<uint32_t>(-2), 0},
        {InMain, "ch", 2, {2}, DataBase + 0x50, 0},
        {InMain, "ch >> 1", 1, {2}, 0xFF, 0},
        {InMain, "(int)gd", 1, {6}, 2, 0},
        {InMain, "(unsigned char)(N::counter + 256)", 1, {3}, 42, 0},
        {InMain, "N::counter % 5 + (N::counter && 1)", 1, {6}, 3, 0},
        {InMain, "!N::counter", 1, {1}, 0, 0},
        {InMain, "~N::counter", 1, {6}, ~42u, 0},
        {InMain, "-N::counter", 1, {6}, static_cast<uint32_t>(-42), 0},
        {InMain, "flag + 0", 1, {6}, 1, 0},
        {InMain, "'\\x41' + '\\101'", 1, {2}, 0x82, 0},  // char arithmetic stays char
        {InMain, "(N::counter, ro)", 2, {6}, ConstBase, 0},
        {InMain, "(*dangling + 1, ro)", 2, {6}, ConstBase, 0},  // the left operand is not evaluated
        {InMain, "N::counter > 41 ? N::counter : ro", 2, {6}, DataBase, 0},
    };
    for (const ValueCase& c : cases) ExpectAnswer(c, Evaluate(c.at, c.text));
}

TEST_F(ExpressionQueryTest, FloatsAndDoublesComeBackThroughTheDouble) {
    Answer d = Evaluate(InMain, "gd * 2");
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.type, std::vector<uint32_t>{11});
    EXPECT_EQ(d.floating, 5.0);
    Answer f = Evaluate(InMain, "gf + 1.0f");
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.type, std::vector<uint32_t>{10});
    EXPECT_EQ(f.floating, 2.5);
    Answer widened = Evaluate(InMain, "(double)gf");
    EXPECT_EQ(widened.type, std::vector<uint32_t>{11});
    EXPECT_EQ(widened.floating, 1.5);
    Answer literal = Evaluate(InMain, "1.5f");
    EXPECT_EQ(literal.type, std::vector<uint32_t>{10});
    EXPECT_EQ(literal.floating, 1.5);
    // The int 0 is converted to double first, so this is infinity and not the error that
    // N::counter / 0 gives.
    Answer infinite = Evaluate(InMain, "gd / 0");
    EXPECT_EQ(infinite.result, 1);
    EXPECT_TRUE(std::isinf(infinite.floating));
    // Without an operation the double is an object too, and the answer is its address, not 2.5.
    Answer object = Evaluate(InMain, "gd");
    EXPECT_EQ(object.result, 2);
    EXPECT_EQ(object.value, DataBase + 8);
}

TEST_F(ExpressionQueryTest, AnUnmappedPointerIsNeverReadThrough) {
    Answer address = Evaluate(InMain, "*dangling");
    EXPECT_EQ(address.result, 2);
    EXPECT_EQ(address.value, Unmapped);
    // The read log shows that no read was even tried, not merely that one failed.
    EXPECT_FALSE(memory.WasRead(Unmapped, 4));
    Answer value = Evaluate(InMain, "*dangling + 1");
    // The addition needs the int itself, so here the read is attempted and fails. Such an answer
    // carries neither a type nor a message.
    EXPECT_EQ(value.result, -1);
    // both branches of "?" are evaluated before the condition chooses
    EXPECT_EQ(Evaluate(InMain, "N::counter ? ro : *dangling + 1").result, -1);
    EXPECT_TRUE(value.typeNull);
    EXPECT_TRUE(value.errorNull);
}

TEST_F(ExpressionQueryTest, MembersThroughEveryInheritanceShape) {
    uint32_t right = InN("Right"), base = InN("Base");
    // pm points to obj at DataBase + 0x28. Converting it to the second base adds the 8 bytes of
    // the first one, b and l, which gives DataBase + 0x30, the address of r.
    const ValueCase cases[] = {
        {InMain, "obj.b", 2, {6}, DataBase + 0x28, 0},      // two levels of single bases
        {InMain, "obj.l", 2, {6}, DataBase + 0x2C, 0},
        {InMain, "obj.r", 2, {6}, DataBase + 0x30, 0},      // the second of two bases
        {InMain, "obj.m", 2, {6}, DataBase + 0x34, 0},
        {InMain, "pm->r", 2, {6}, DataBase + 0x30, 0},
        {InMain, "(N::Right*)pm", 1, {12, right}, DataBase + 0x30, 0},
        {InMain, "vobj.b", 2, {6}, DataBase + 0x48, 0},     // through the virtual-base table
        {InMain, "vobj.v", 2, {6}, DataBase + 0x44, 0},
        {InMain, "pv->b", 2, {6}, DataBase + 0x48, 0},
        {InMain, "(N::Base*)pv", 1, {12, base}, DataBase + 0x48, 0},
        {InMain, "(N::Base*)pnull", 1, {12, base}, 0, 0},
        {InMain, "shape.b", 2, {6}, DataBase + 0x6C, 0},   // the table follows the vptr
        {InMain, "shape.s", 2, {6}, DataBase + 0x68, 0},
    };
    for (const ValueCase& c : cases) ExpectAnswer(c, Evaluate(c.at, c.text));
}

TEST_F(ExpressionQueryTest, ANullPointerConvertsToABaseWithoutReadingTheTable) {
    // Clearing the log leaves only the reads of this conversion. A null pointer has to stay null,
    // and looking up its virtual base would read from address 0.
    memory.reads.clear();
    Evaluate(InMain, "(N::Base*)pnull");
    EXPECT_FALSE(memory.WasRead(0, 8));
}

TEST_F(ExpressionQueryTest, LocalsParametersThisAndMembersInAMemberFunction) {
    uint32_t c = InN("C");
    // flags and y share the word at offset 4, told apart by their masks 0x7 and 0xF8; their types
    // are 15, the width and the underlying type. Used in a sum, the unsigned flags gives 5, while
    // the signed y is extended from its 5 bits to -1. The static count lies in the data section,
    // not in the object.
    const ValueCase cases[] = {
        {InF, "this", 1, {12, c}, HeapObject, 0},
        {InF, "x", 2, {6}, HeapObject, 0},
        {InF, "this->x + 1", 1, {6}, 124, 0},
        {InF, "flags", 2, {15, 3, 7}, HeapObject + 4, 0x7},
        {InF, "flags + 0", 1, {6}, 5, 0},
        {InF, "y", 2, {15, 5, 6}, HeapObject + 4, 0xF8},
        {InF, "y + 0", 1, {6}, 0xFFFFFFFF, 0},
        {InF, "next", 2, {12, c}, HeapObject + 8, 0},
        {InF, "count", 2, {6}, DataBase + 0x10, 0},
        {InF, "p", 2, {6}, FrameBase + 8, 0},
        {InF, "local", 2, {6}, FrameBase - 8, 0},
        {InF, "p * local", 1, {6}, static_cast<uint32_t>(-15), 0},
        {InInnerBlock, "inner", 2, {6}, FrameBase - 12, 0},
        {InInnerBlock, "inner + p", 1, {6}, 105, 0},
    };
    for (const ValueCase& c : cases) ExpectAnswer(c, Evaluate(c.at, c.text));
}

TEST_F(ExpressionQueryTest, EnumeratorsAreConstantsOfTheirEnum) {
    ExpectAnswer({InMain, "N::Green", 1, {InN("Colour")}, 5, 0}, Evaluate(InMain, "N::Green"));
    // The position is inside a member function of C, so the enumerator is found without
    // qualification.
    ExpectAnswer({InF, "On", 1, {Handle({"N", "C", "Mode"})}, 1, 0}, Evaluate(InF, "On"));
}

TEST_F(ExpressionQueryTest, ThisFailsWhenItsFrameWordCannotBeRead) {
    // this is itself a word in the frame and has to be read, unlike the address of a local, which
    // is only computed.
    memory.Unmap();
    EXPECT_EQ(Evaluate(InF, "this").result, -1);
}

// Error answers: 0 with the first line of the message, nothing else allocated.
TEST_F(ExpressionQueryTest, ErrorsComeBackAsTheirMessageText) {
    // ro is 77, so ro - 77 is a divisor that turns out to be zero only once memory has been read,
    // yet it gives the same message as the literal 0.
    struct ErrorCase {
        uint32_t at;
        const char* text;
        std::string message;  // empty: any message
    } cases[] = {
        {InMain, "", MessageOf(kUnfinishedExpression)},
        {InMain, "   ", MessageOf(kUnfinishedExpression)},
        {InMain, "N::counter ro", MessageOf(kUnexpectedToken, "ro")},
        {InMain, "N::counter / 0", MessageOf(kDivisionByZero)},
        {InMain, "N::counter % (ro - 77)", MessageOf(kDivisionByZero)},
        {InMain, "N::counter +", MessageOf(kUnfinishedExpression)},
        {InMain, "nosuch", ""},
        {InF, "inner", ""},  // outside its block
        {InG, "this", ""},   // a static member function has none
        {InMain, "a\nb", ""},
        {InMain, "'a", MessageOf(kUnterminatedLiteral)},
        {InMain, "'\\x", MessageOf(kUnterminatedLiteral)},
        {InMain, "\"\\", MessageOf(kUnterminatedLiteral)},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        Answer a = Evaluate(c.at, c.text);
        EXPECT_EQ(a.result, 0);
        EXPECT_TRUE(a.typeNull);
        EXPECT_FALSE(a.errorNull);
        if (c.message.empty()) {
            EXPECT_FALSE(a.error.empty());
        } else {
            EXPECT_EQ(a.error, c.message);
        }
    }
}

// Chains of any length are evaluated, also on a host's 1 MB stack.
TEST_F(ExpressionQueryTest, LongChainsAreEvaluatedOnAHostStack) {
    const size_t terms = 100000;
    std::string sum = "N::counter", equal = "N::counter";
    for (size_t i = 1; i < terms; ++i) {
        sum += " + N::counter";
        equal += " == N::counter";
    }
    // The cases keep pointers into sum and equal, so neither string may change from here on. The
    // sum is 42 * 100000 = 4200000, which fits in 32 bits.
    const ValueCase cases[] = {
        {InMain, sum.c_str(), 1, {6}, uint32_t(42 * terms), 0},
        {InMain, equal.c_str(), 1, {1}, 0, 0},  // (42 == 42) == 42 is false, and so on
    };
    for (const ValueCase& c : cases) {
        Answer a;
        // The lambda fills a by reference, so the answer is checked only after the call returns.
        hostthread::OnHostThread([&] { a = Evaluate(c.at, c.text); });
        ExpectAnswer(c, a);
    }
}

TEST_F(ExpressionQueryTest, CallsAssignmentsAndStringLiteralsAreNotEvaluated) {
    for (const char* text : {"N::counter = 1", "N::counter += 1", "N::counter++", "--ro",
                             "N::C::g()", "\"str\""}) {
        SCOPED_TRACE(text);
        Answer a = Evaluate(InMain, text);
        // A refusal differs from an error: the text is valid, so there is no message, only the
        // code.
        EXPECT_EQ(a.result, -2);
        EXPECT_TRUE(a.typeNull);
        EXPECT_TRUE(a.errorNull);
    }
    uint32_t counter = 0;
    // Storing a known 42 first lets the read-back show that the refused assignment wrote nothing.
    memory.Put32(DataBase, 42);
    Evaluate(InMain, "N::counter = 1");
    FakeMemory::Reader(DataBase, &counter, 4);
    EXPECT_EQ(counter, 42u);
}

int diagnosticsDelivered = 0;
int32_t VOREL_CDECL CountingDiagnostic(int32_t, const char*, const char* const*, const int32_t*,
                                       const int32_t*) {
    ++diagnosticsDelivered;
    return 1;
}

// A query must not reach the callback an earlier compile left behind, nor be
// silenced by that compile's stopped reporting; the compile's state stays.
TEST_F(ExpressionQueryTest, AQueryUsesNoCallbackOfAnEarlierCompileAndCleanReporting) {
    diagnosticsDelivered = 0;
    // Sets up the state of a compile that stopped reporting after 7 errors. The query must work as
    // if it started fresh and then leave these values in place, which the checks after it confirm.
    DiagnosticCallback = CountingDiagnostic;
    DiagnosticReports.ReportingStopped = 1;
    DiagnosticReports.ErrorCount = 7;
    // deep enough for the nesting guard, which reports on the spot
    std::string deep(200000, '(');
    Answer a = Evaluate(InMain, (deep + "1").c_str());
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.error, MessageOf(kUnfinishedExpression));
    EXPECT_EQ(diagnosticsDelivered, 0);
    EXPECT_EQ(DiagnosticCallback, CountingDiagnostic);
    EXPECT_EQ(DiagnosticReports.ReportingStopped, 1);
    EXPECT_EQ(DiagnosticReports.ErrorCount, 7);
    EXPECT_EQ(Evaluate(InMain, "N::counter").result, 2);
    // The callback and the reports are global, so they are reset for the tests that run later in
    // the same process.
    DiagnosticCallback = nullptr;
    ResetDiagnostics();
}

}  // namespace
}  // namespace dbg
