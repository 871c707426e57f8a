// Programs compiled with debug information, run on the emulator to chosen
// lines and questioned through the exported debugger interface, as the
// tool's debug command does.
#include "api/vorel.h"
#include "debugger/debug_session_fixture.h"

namespace {

using debugtest::DebugSessionTest;

// A program with a member function of a namespace class defined outside the
// class, a _stdcall function, single and multiple inheritance, bit fields,
// pointers, floats and an enum. Lines marked "@name" are where the tests stop.
const char* const kProgram =
    "extern \"C\" int printf(const char*, ...);\n"
    "namespace geo {\n"
    "enum Color { Red = 1, Green = 2, Blue = 4 };\n"
    "struct Base { int b; };\n"
    "struct Left : Base { int l; };\n"
    "struct Other { int o; };\n"
    "struct Multi : Left, Other { int m; };\n"
    "struct Point : Base {\n"
    "    int x; int y;\n"
    "    unsigned flag : 3; unsigned wide : 5;\n"
    "    int Sum(int k);\n"
    "};\n"
    "int Point::Sum(int k) {\n"
    "    int total = x + y + k;\n"
    "    return total;  // @sum\n"
    "}\n"
    "int _stdcall Step(int a) { return a + 1; }\n"
    "}\n"
    "double gd = 2.5;\n"
    "int main() {\n"
    "    geo::Multi m; m.b = 1; m.l = 2; m.o = 3; m.m = 4;\n"
    "    geo::Point p; p.b = 7; p.x = 3; p.y = -4; p.flag = 5; p.wide = 17;\n"
    "    float f = 0.5f; geo::Color c = geo::Green;\n"
    "    int* bad = (int*)0x12345678; int* good = &p.x;\n"
    "    int s = p.Sum(geo::Step(9));  // @main\n"
    "    printf(\"%d\\n\", s);\n"
    "    return 0;\n"
    "}\n";

// The stop lies inside Sum, so looking up the stop address must give Sum as a half-open range of
// code bytes: start is its first byte and start + size is the first byte beyond it. The lookups on
// both ends and on the byte beyond pin those borders down.
TEST_F(DebugSessionTest, TheStopIsInTheFunctionOfTheLine) {
    StopAt(kProgram, "@sum");
    // The program itself defines three functions, Sum, Step and main, so a count above 2 is the
    // least a complete load can give.
    EXPECT_GT(session->FunctionsLoaded(), 2u);
    FunctionAnswer f = DebugSession::FunctionAt(session->StopAddress());
    EXPECT_EQ(f.name, "geo::Point::Sum");
    // The member function reports 2 here; the _stdcall function Step reports 1 in the next test.
    EXPECT_EQ(f.convention, 2);
    // A size of 0 is the answer for an address in no function. It has to be ruled out first,
    // because start + size - 1 would otherwise point before the function instead of at its last
    // byte.
    ASSERT_GT(f.size, 0u);
    EXPECT_LE(f.start, session->StopAddress());
    EXPECT_EQ(DebugSession::FunctionAt(f.start).name, f.name);
    EXPECT_EQ(DebugSession::FunctionAt(f.start + f.size - 1).name, f.name);
    // The address just past the function belongs to the next one, if any.
    EXPECT_NE(DebugSession::FunctionAt(f.start + f.size).name, f.name);
}

// Walks the code from its first byte, one function at a time, to find where it ends, then asks
// about that end address directly.
TEST_F(DebugSessionTest, ConventionsAndTheEndOfTheCode) {
    StopAt(kProgram, "@main");
    FunctionAnswer main = DebugSession::FunctionAt(session->StopAddress());
    EXPECT_EQ(main.name, "main");
    FunctionAnswer last{};
    uint32_t end = 0;
    // The walk relies on functions following each other without a gap, since an address in no
    // function gives size 0 and ends it. The step reads last, not f, because f is already out of
    // scope when the loop advances.
    for (uint32_t address = session->CodeAddress(0);; address = last.start + last.size) {
        FunctionAnswer f = DebugSession::FunctionAt(address);
        if (f.size == 0) break;
        if (f.name == "geo::Step") {
            EXPECT_EQ(f.convention, 1);
        }
        last = f;
        end = f.start + f.size;
    }
    // Still 0 would mean that the first lookup failed and no function was walked at all.
    EXPECT_NE(end, 0u);
    FunctionAnswer none = DebugSession::FunctionAt(end);
    EXPECT_EQ(none.size, 0u);
    EXPECT_TRUE(none.name.empty());
}

TEST_F(DebugSessionTest, LocalsParametersThisAndMembersInAMemberFunction) {
    StopAt(kProgram, "@sum");
    // Result 2 stands for an object: value is its address and Word has to read the machine's
    // memory. Result 1 stands for a computed value that is already in the answer, as for this
    // below.
    DebugAnswer total = session->Evaluate("total");
    ASSERT_EQ(total.result, 2) << total.error;
    EXPECT_EQ(total.type, std::vector<uint32_t>{6});
    // Sum is called with k = geo::Step(9) = 10 on a point with x = 3 and y = -4, so total is 9
    // once the stop on the return line is reached.
    EXPECT_EQ(Word(total), 3 - 4 + 10);
    DebugAnswer k = session->Evaluate("k");
    ASSERT_EQ(k.result, 2);
    EXPECT_EQ(Word(k), 10);
    DebugAnswer self = session->Evaluate("this");
    ASSERT_EQ(self.result, 1);
    // A pointer type takes two words here, 12 for the pointer and then the handle of the class it
    // points to. The size is asserted before the words are indexed.
    ASSERT_EQ(self.type.size(), 2u);
    EXPECT_EQ(self.type[0], 12u);
    EXPECT_TRUE(IsStruct(self.type[1]));
    std::string name;
    EXPECT_TRUE(StructNameOf(self.type[1], name));
    // The name comes back without its namespace, unlike the function name geo::Point::Sum.
    EXPECT_EQ(name, "Point");
    DebugAnswer x = session->Evaluate("x"), viaThis = session->Evaluate("this->x");
    ASSERT_EQ(x.result, 2);
    // A bare member name and the same member through this must lead to one address, not just to
    // equal contents.
    EXPECT_EQ(x.value, viaThis.value);
    EXPECT_EQ(Word(x), 3);
    DebugAnswer b = session->Evaluate("b");
    ASSERT_EQ(b.result, 2);
    EXPECT_EQ(b.value, self.value);  // the base comes first
    EXPECT_EQ(Word(b), 7);
    // The operands are read from the object and the product binds first: 3 * 10 + (-4) = 26.
    DebugAnswer sum = session->Evaluate("x * 10 + y");
    ASSERT_EQ(sum.result, 1);
    EXPECT_EQ(static_cast<int32_t>(sum.value), 26);
}

TEST_F(DebugSessionTest, MembersOfSingleAndMultipleBasesBitFieldsAndFloats) {
    StopAt(kProgram, "@main");
    struct MemberCase {
        const char* text;
        int32_t value;
    } cases[] = {{"m.b", 1}, {"m.l", 2}, {"m.o", 3}, {"m.m", 4}, {"((geo::Other*)&m)->o", 3},
                 {"((geo::Base*)&m)->b", 1},
                 {"p.x", 3}, {"p.y", -4}, {"*good", 3}, {"(int)c", 2}, {"p.x + p.y", -1}};
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.text);
        DebugAnswer a = session->Evaluate(c.text);
        ASSERT_GE(a.result, 1) << a.error;
        // One table serves both kinds of answer: an object such as m.b is read from its address,
        // while a computed value such as p.x + p.y = -1 is taken from the answer itself.
        EXPECT_EQ(a.result == 2 ? Word(a) : static_cast<int32_t>(a.value), c.value);
    }
    DebugAnswer other = session->Evaluate("&m.o"), multi = session->Evaluate("&m");
    // Left comes first in Multi and takes 8 bytes, b at 0 and l at 4, so the second base Other,
    // and with it o, starts at offset 8. The cast of &m to geo::Other* above has to add the same 8
    // to read 3.
    EXPECT_EQ(other.value, multi.value + 8);
    struct BitCase {
        const char* text;
        uint32_t mask, value;
    } bits[] = {{"p.flag", 0x7, 5}, {"p.wide", 0xF8, 17}};
    for (const BitCase& c : bits) {
        SCOPED_TRACE(c.text);
        DebugAnswer a = session->Evaluate(c.text);
        ASSERT_EQ(a.result, 2);
        EXPECT_EQ(a.mask, c.mask);
        // mask & (~mask + 1) is the lowest set bit of the mask, and dividing by it shifts the
        // field down to bit 0. For p.wide the mask 0xF8 gives 8, the stored bits are 0x88 = 136,
        // and 136 / 8 = 17.
        EXPECT_EQ((static_cast<uint32_t>(Word(a)) & c.mask) / (c.mask & (~c.mask + 1)), c.value);
        // A bit field's type begins with 15, ahead of the words that describe the field.
        EXPECT_EQ(a.type.front(), 15u);
    }
    // Floating results arrive in floating, not in value. 2.5 * 2 and 0.5 + 1 are exact in binary,
    // so comparing for equality is sound.
    DebugAnswer twice = session->Evaluate("gd * 2"), f = session->Evaluate("f + 1");
    ASSERT_EQ(twice.result, 1);
    EXPECT_EQ(twice.type, std::vector<uint32_t>{11});
    EXPECT_EQ(twice.floating, 5.0);
    ASSERT_EQ(f.result, 1);
    EXPECT_EQ(f.floating, 1.5);
}

TEST_F(DebugSessionTest, AnUnmappedPointerIsNotReadThrough) {
    StopAt(kProgram, "@main");
    // Dereferencing only names an object, so the answer is its address and needs no memory. Adding
    // 1 needs the int stored there, and the failed read turns the result into -1.
    DebugAnswer target = session->Evaluate("*bad");
    ASSERT_EQ(target.result, 2);
    EXPECT_EQ(target.value, 0x12345678u);
    EXPECT_EQ(session->Evaluate("*bad + 1").result, -1);
    DebugAnswer good = session->Evaluate("*good + 1");
    ASSERT_EQ(good.result, 1);
    // good points to p.x, which is 3.
    EXPECT_EQ(good.value, 4u);
}

TEST_F(DebugSessionTest, EnumeratorsAndNamesInOrder) {
    StopAt(kProgram, "@main");
    DebugAnswer c = session->Evaluate("c");
    ASSERT_EQ(c.result, 2);
    ASSERT_EQ(c.type.size(), 1u);
    // An enum's type is a single word, its handle, and that handle is what the name lookup takes
    // together with a number.
    uint32_t color = c.type[0];
    EXPECT_FALSE(IsStruct(color));
    std::string name;
    EXPECT_TRUE(EnumValueNameOf(color, Word(c), name));
    EXPECT_EQ(name, "Green");
    EXPECT_TRUE(EnumValueNameOf(color, 4, name));
    EXPECT_EQ(name, "Blue");
    // 3 is Red | Green but no enumerator of its own, and the lookup does not combine names.
    EXPECT_FALSE(EnumValueNameOf(color, 3, name));
    DebugAnswer blue = session->Evaluate("geo::Blue | geo::Red");
    ASSERT_EQ(blue.result, 1);
    EXPECT_EQ(blue.value, 5u);

    DebugAnswer m = session->Evaluate("m");
    ASSERT_EQ(m.result, 2);
    uint32_t multi = m.type.back();
    EXPECT_TRUE(IsStruct(multi));
    std::vector<std::string> members;
    // The lookup returns false past the last position, which ends the loop. Bases come first and
    // in braces, then the class's own members, so Multi has three entries; the inherited b, l and
    // o are not listed.
    for (uint32_t i = 0; StructMemberNameOf(multi, i, name); ++i) members.push_back(name);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_NE(members[0].find("Left"), std::string::npos);
    EXPECT_NE(members[1].find("Other"), std::string::npos);
    EXPECT_EQ(members[0].front(), '{');
    EXPECT_EQ(members[2], "m");
    // The words 0 and 15 are not class handles, and neither is a number far beyond a real handle.
    // The lookups must answer false for such input.
    EXPECT_FALSE(IsStruct(0) || IsStruct(15) || IsStruct(multi + 100000));
    EXPECT_FALSE(StructNameOf(multi + 100000, name));
    EXPECT_TRUE(AsmNumberOf("0x1F", name));
    // The 0x prefix alone is no number; at least one digit has to follow.
    EXPECT_FALSE(AsmNumberOf("0x", name));
}

// The tool's line of names: an enum object's enumerator read from memory, an
// enum value's, a class's members; nothing for other types or a value no
// enumerator has.
TEST_F(DebugSessionTest, NamedTypesAreDescribedByTheirNames) {
    StopAt(kProgram, "@main");
    // The empty rows are a number without an enumerator, a member of a basic type, and &p, which
    // is a pointer to a class and not the class.
    const struct {
        const char* expression;
        const char* names;
    } rows[] = {
        {"c", "enumerator: Green"},
        {"geo::Blue", "enumerator: Blue"},
        {"(geo::Color)3", ""},
        {"p", "members: {Base}, x, y, flag, wide"},
        {"p.x", ""},
        {"&p", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DescribeNamedType(session->Evaluate(row.expression), session->Machine()),
                  row.names)
            << row.expression;
}

TEST_F(DebugSessionTest, ErrorsAndRefusals) {
    StopAt(kProgram, "@main");
    // total is a local of Sum, so it is as unknown in main as nosuch is. A rejected text gives
    // result 0 and a message, but no type.
    for (const char* text : {"m.", "nosuch", "p.nosuch", "(1 +", "total"}) {
        SCOPED_TRACE(text);
        DebugAnswer a = session->Evaluate(text);
        EXPECT_EQ(a.result, 0);
        EXPECT_FALSE(a.error.empty());
        EXPECT_TRUE(a.type.empty());
    }
    // The stop is on the very line that sets s, so its word is compared with what it held before
    // the refused assignments and not with a fixed number.
    int32_t before = Word(session->Evaluate("s"));
    for (const char* text : {"s = 1", "s += 2", "s++", "--s"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(session->Evaluate(text).result, -2);
    }
    EXPECT_EQ(Word(session->Evaluate("s")), before);
    // A call is never made: refused, or rejected with a message.
    EXPECT_LE(session->Evaluate("geo::Step(1)").result, 0);
}

// The debugger names bases and data members by position with numbered member
// tokens; it has no destructor names, so "~" is always a complement.
TEST_F(DebugSessionTest, NumberedMembersAndComplements) {
    // Positions count the bases first and then the data members stored in the object: Base is 0,
    // Extra 1, first 2 and second 3. The static shared and the functions take no position,
    // although they are declared between first and second.
    const char* const program =
        "struct Base { int b; };\n"
        "struct Extra { int e; };\n"
        "struct Holder : Base, Extra {\n"
        "    int first; static int shared; int Get() { return first; } double second;\n"
        "    ~Holder() { first = 0; }\n"
        "};\n"
        "int Holder::shared = 9;\n"
        "int main() {\n"
        "    Holder h; h.b = 1; h.e = 8; h.first = 2; h.second = 2.5;\n"
        "    int x = 5; Holder* p = &h;\n"
        "    return x + p->first;  // @stop\n"
        "}\n";
    StopAt(program, "@stop");
    // Position 0 is the whole Base part, which lies at the start of Holder, so its address equals
    // that of h.
    DebugAnswer base = session->Evaluate("h.成員號_0"), whole = session->Evaluate("&h");
    ASSERT_EQ(base.result, 2) << base.error;
    EXPECT_EQ(base.value, whole.value);
    // A numbered member works like a named one on either side of an operator: p->first + 1 is 3,
    // and ~2 is -3, just as ~x with x = 5 is -6.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"h.成員號_0.b", 1}, {"h.成員號_1.e", 8}, {"h.成員號_2", 2},
                 {"p->成員號_2 + 1", 3}, {"~x", -6},    {"~h.成員號_2", -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DebugAnswer a = session->Evaluate(c.text);
        ASSERT_GE(a.result, 1) << a.error;
        EXPECT_EQ(a.result == 2 ? Word(a) : static_cast<int32_t>(a.value), c.value);
    }
    DebugAnswer second = session->Evaluate("p->成員號_3 * 2");
    ASSERT_EQ(second.result, 1) << second.error;
    EXPECT_EQ(second.floating, 5.0);
    // past the last position, no number, and the destructor's name
    for (const char* text : {"h.成員號_4", "h.成員號_", "h.成員號_1x", "h.~Holder"}) {
        SCOPED_TRACE(text);
        DebugAnswer a = session->Evaluate(text);
        EXPECT_EQ(a.result, 0);
        EXPECT_FALSE(a.error.empty());
    }
}

TEST_F(DebugSessionTest, AfterClearingNothingIsFound) {
    StopAt(kProgram, "@main");
    // The handle has to be fetched while the debug information is still loaded, since afterwards m
    // can no longer be evaluated to obtain it.
    uint32_t multi = session->Evaluate("m").type.back();
    ClearDebugInfo();
    // The session still knows where it stopped, but the address no longer maps to a function.
    EXPECT_EQ(DebugSession::FunctionAt(session->StopAddress()).size, 0u);
    DebugAnswer a = session->Evaluate("m");
    EXPECT_LE(a.result, 0);
    std::string name;
    EXPECT_FALSE(IsStruct(multi));
    EXPECT_FALSE(StructNameOf(multi, name));
    EXPECT_FALSE(StructMemberNameOf(multi, 0, name));
}

}  // namespace

namespace {

// A break on the line that opens a function stops past its frame setup: the
// parameters, locals and `this` read what the caller passed, for a small
// frame (ENTER), a frame with the stack probe loop, register saves and a
// member function. A line without code stands for the next one with code.
const char* const kOpeningLines =
    "struct S { int a; int get(int k) {  // @get\n"
    "    return a + k; } };\n"
    "int big(int v) {  // @big\n"
    "    char buf[20000]; buf[0] = (char)v;\n"
    "    return v + buf[0];\n"
    "}\n"
    "int small(int v) { int w = v * 2;  // @small\n"
    "\n"
    "    return w;  // @return\n"
    "}\n"
    "int main() {\n"
    "    S s; s.a = 4;\n"
    "    return s.get(17) + big(21) + small(21);\n"
    "}\n";

TEST_F(DebugSessionTest, ABreakOnAFunctionsFirstLineStopsPastItsFrameSetup) {
    StopAt(kOpeningLines, "@get");
    // The values come from the calls in main: s.get(17) with s.a = 4, then big(21) and small(21).
    // Stopping before the frame is set up would make these reads use the caller's frame.
    EXPECT_EQ(Word(session->Evaluate("k")), 17);
    EXPECT_EQ(Word(session->Evaluate("a")), 4);
    EXPECT_NE(session->Evaluate("this").value, 0u);
    // StopAt compiles again and replaces the session, so the stops do not build on one another.
    StopAt(kOpeningLines, "@big");
    EXPECT_EQ(Word(session->Evaluate("v")), 21);
    StopAt(kOpeningLines, "@small");
    EXPECT_EQ(Word(session->Evaluate("v")), 21);
    EXPECT_EQ(session->StopLine(), debugtest::LineOf(kOpeningLines, "@small"));
}

TEST_F(DebugSessionTest, ALineWithoutCodeStopsAtTheNextLineWithCode) {
    StopAt(kOpeningLines, "@return");
    uint32_t asked = debugtest::LineOf(kOpeningLines, "@return");
    std::string error;
    // The line before the marker is blank. StopAt has already built unit.krx, so the same session
    // can be sent to another line of it without compiling again.
    ASSERT_TRUE(session->StopAtLine(directory + "/unit.krx", asked - 1, ProgramRunOptions(), error))
        << error;
    EXPECT_EQ(session->StopLine(), asked);
    // The stop comes after small's opening line has run, so w is 21 * 2 = 42.
    EXPECT_EQ(Word(session->Evaluate("w")), 42);
    EXPECT_FALSE(session->StopAtLine(directory + "/unit.krx", 200, ProgramRunOptions(), error));
}

}  // namespace

namespace {

// What the tool prints for an answer: signed numbers as signed, an enum
// object as its enumerator and number, a pointer's value (and a char*'s
// text), a bit field of a signed type sign-extended.
TEST_F(DebugSessionTest, AnswersShowTheValuesTheirTypesMean) {
    const char* const program =
        "enum Color { Red = 1, Green = 2 };\n"
        "struct Bits { int low : 3; unsigned high : 5; };\n"
        "int main() {\n"
        "    Color c = Green; int n = -4; short s = -3; unsigned u = 4294967292u;\n"
        "    const char* text = \"hi\\n\"; int* q = &n; char* none = 0;\n"
        "    Bits b; b.low = -2; b.high = 17;\n"
        "    return n;  // @stop\n"
        "}\n";
    StopAt(program, "@stop");
    // n and u hold the same 32 bits and differ only in how their types read them. The hexadecimal
    // part is as wide as the object: four digits for the short, and for b.low just its three bits,
    // 110 = 0x6, which mean -2.
    struct Row {
        const char* expression;
        const char* shown;  // after the type and address
    } rows[] = {
        {"c", " = Green (2)"},
        {"n", " = -4 (0xFFFFFFFC)"},
        {"s", " = -3 (0xFFFD)"},
        {"u", " = 4294967292 (0xFFFFFFFC)"},
        {"text", "\"hi\\n\""},
        {"none", " = 0x00000000"},
        {"b.low", " = -2 (0x6)"},
        {"b.high", " = 17 (0x11)"},
        {"-5", "int = -5 (0xFFFFFFFB)"},
        {"Green", "Color = Green (2)"},
    };
    for (const Row& row : rows) {
        // Only a part of the text is searched for, because what precedes it can hold an address
        // that depends on the stack.
        std::string shown = FormatDebugAnswer(session->Evaluate(row.expression), session->Machine());
        EXPECT_NE(shown.find(row.shown), std::string::npos) << row.expression << ": " << shown;
    }
    // n is an object, so value is its address. The same number must show up for q, a pointer read
    // from memory, and for &n, a pointer computed by the expression.
    uint32_t address = session->Evaluate("n").value;
    char pointer[16];
    std::snprintf(pointer, sizeof pointer, "= 0x%08X", address);
    EXPECT_NE(FormatDebugAnswer(session->Evaluate("q"), session->Machine()).find(pointer),
              std::string::npos);
    EXPECT_NE(FormatDebugAnswer(session->Evaluate("&n"), session->Machine()).find(pointer),
              std::string::npos);
}

}  // namespace
