// Internal names of types, template instances and symbols, and their readable text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/internal_names.h"
#include "core/param_desc.h"
#include "core/readable_names.h"
#include "core/symbol_record.h"
#include "parser/expressions/primary_expressions.h"

namespace {

// Checks the translation between type descriptions, internal names and readable text. Small
// helpers build TypeDesc values and template arguments, the code under test turns them into
// internal strings, and those strings are printed as readable text or parsed back into a TypeDesc.
// The fixture rebuilds a small symbol tree for each test, because a string that names a class is
// resolved to the record declared under GlobalSpace. Later tests pass cut-off, malformed and
// extremely long strings through the same printers and parser.
SymbolRecord& Declare(SymbolRecord& scope, uint32_t kind, const std::string& name) {
    SymbolRecord& r = AppendChildRecord(scope, kind, name);
    EnterChildName(scope, r);
    return r;
}

// Modifiers are listed from the outermost inwards, with the fundamental kind as the innermost
// part. So {ModPointer, ModConst} on char is a pointer to const char, while {ModConst, ModPointer}
// is a const pointer to char. Swapping two entries gives a different type.
TypeDesc Fundamental(uint32_t kind, std::vector<TypeModifier> modifiers = {}) {
    TypeDesc t = MakeFundamentalType(kind);
    t.modifiers = std::move(modifiers);
    return t;
}

// The word is the modifier's number: an array bound or a bit-field width in the tables below.
// Pointer, reference, const and volatile are built without one and leave it 0.
TypeModifier Mod(uint32_t kind, uint32_t word = 0) { return TypeModifier(kind, word); }

// An ellipsis is stored as one more parameter, recognised by its name and left without a type. A
// function (int,...) therefore holds two entries, and code that counts parameters must allow for
// the extra one.
TypeModifier Function(uint32_t word, std::vector<TypeDesc> parameters, bool ellipsis = false) {
    TypeModifier m(ModFunction, word);
    for (TypeDesc& t : parameters) {
        m.parameters.emplace_back();
        m.parameters.back().type = t;
    }
    if (ellipsis) {
        m.parameters.emplace_back();
        m.parameters.back().name = EllipsisParamName;
    }
    return m;
}

// Holds the class of a pointer to member. It follows ModPointer in the list: {ModPointer,
// MemberOf(c)} on int is written "*@N+C$i" and reads "int N::C::*". The record is referenced, not
// owned.
TypeModifier MemberOf(SymbolRecord* cls) {
    TypeModifier m(ModClassMember);
    m.argument.record = cls;
    return m;
}

ExprNode TypeArgument(const TypeDesc& t) {
    ExprNode n;
    n.kind = NodeTypeArgument;
    n.type = t;
    return n;
}

// The bits are the raw pattern, not a number to convert: the float 1.0 is passed as 0x3F800000.
ExprNode Constant(uint32_t kind, uint64_t bits) { return MakeConstantNode(kind, bits); }

// A copy of a text in a buffer of exactly its size, so a read past its NUL
// is caught by the address sanitizer.
struct ExactText {
    std::vector<char> bytes;
    // The iterator range of a std::string leaves out its NUL, so the terminator is pushed
    // separately. The pointer from get() is valid only while this object lives.
    explicit ExactText(const std::string& s) : bytes(s.begin(), s.end()) { bytes.push_back('\0'); }
    const char* get() const { return bytes.data(); }
};

// namespace N { class C; template instance V<int,300>; } namespace 乙 { class 甲; }
class NamesTest : public ::testing::Test {
protected:
    // These point into the tree under GlobalSpace. ResetCoreTables empties that tree, so they are
    // valid from SetUp to TearDown only.
    SymbolRecord* n = nullptr;
    SymbolRecord* c = nullptr;
    SymbolRecord* v = nullptr;
    SymbolRecord* gbk = nullptr;
    SymbolRecord* b = nullptr;
    SymbolRecord* a = nullptr;

    void SetUp() override {
        // Core tables are shared by the whole process, so records left by an earlier test are
        // dropped before the same names are declared again.
        ResetCoreTables();
        n = &Declare(GlobalSpace, SymNamespace, "N");
        c = &Declare(*n, SymClass, "C");
        // The record of an instance carries its complete internal name, and a type string finds it
        // by that name. S012C is the short 300, as 0x012C = 256 + 44.
        v = &Declare(*n, SymClass, "`模板_V`<`類型_i,S012C>");
        gbk = &Declare(Declare(GlobalSpace, SymNamespace, "乙"), SymClass, "甲");
        b = &Declare(GlobalSpace, SymClass, "`模板_B`<`類型_i>");
        // The "#" ends the class path of the first argument, B<int>, before the comma. Without it
        // the end of a nested class name could not be told from the text that follows.
        a = &Declare(GlobalSpace, SymClass, "`模板_A`<`類型_t`模板_B`<`類型_i>#,`類型_*h>");
    }
    void TearDown() override { ResetCoreTables(); }
};

struct TypeCase {
    TypeDesc type;
    const char* internal;  // with a leading const written
    // The text put where the declared name stands; when empty, the bare type is printed.
    const char* declarator;
    const char* readable;
};

// The printer sees only the internal string, so whatever the string drops is missing from the
// readable text too. An outermost array of 10 is written "[-" and reads "a[]", while an array of 4
// behind a pointer keeps "[4". Volatile behind the reference is not written at all. A const member
// function turns the letter of its calling convention into upper case, and an empty parameter list
// reads "(void)".
TEST_F(NamesTest, TypeStringsAndTheirReadableText) {
    const TypeCase cases[] = {
        {Fundamental(KindInt), "`類型_i", "", "int"},
        {Fundamental(KindInt, {Mod(ModPointer)}), "`類型_*i", "p", "int * p"},
        {Fundamental(KindChar, {Mod(ModPointer), Mod(ModConst)}), "`類型_*ch", "p",
         "char const * p"},
        {Fundamental(KindChar, {Mod(ModConst), Mod(ModPointer)}), "`類型_c*h", "", "char * const"},
        {Fundamental(KindInt, {Mod(ModPointer), Function(CallCdecl, {Fundamental(KindInt)}, true)}),
         "`類型_*(c`類型_i.)i", "p", "int _cdecl (* p)(int,...)"},
        {Fundamental(KindVoid, {Function(CallStdcall | ConstMemberFunctionBit, {})}), "`類型_(S)o",
         "", "void _stdcall (void) const"},
        {Fundamental(KindInt, {Mod(ModArray, 10)}), "`類型_[-i", "a", "int a[]"},
        {Fundamental(KindInt, {Mod(ModPointer), Mod(ModArray, 4)}), "`類型_*[4i", "p",
         "int (* p)[4]"},
        {Fundamental(KindUnsignedInt, {Mod(ModBitField, 3)}), "`類型_:3n", "f", "unsigned f:3"},
        {Fundamental(KindDouble, {Mod(ModReference), Mod(ModVolatile)}), "`類型_&d", "r",
         "double & r"},
        {MakeRecordType(c), "`類型_tN+C#", "", "N::C"},
        {Fundamental(KindInt, {Mod(ModPointer), MemberOf(c)}), "`類型_*@N+C$i", "p", "int N::C::* p"},
        {MakeRecordType(gbk), "`類型_t乙+甲#", "x", "乙::甲 x"},
        {MakeRecordType(v), "`類型_tN+`模板_V`<`類型_i,S012C>#", "", "N::V<int,0x012C>"},
        {MakeRecordType(a), "`類型_t`模板_A`<`類型_t`模板_B`<`類型_i>#,`類型_*h>#", "",
         "A<B<int>,char *>"},
    };
    for (const TypeCase& tc : cases) {
        std::string internal, readable;
        TypeToExternalName(internal, tc.type, true);
        EXPECT_EQ(internal, tc.internal);
        const char* end = nullptr;
        PrintTypeName(readable, internal.c_str(), tc.declarator, &end);
        EXPECT_EQ(readable, tc.readable) << tc.internal;
        // The end pointer must reach the NUL, closing "#" of a class name included; a caller can
        // go on reading from there.
        EXPECT_EQ(end, internal.c_str() + internal.size()) << tc.internal;
        // The string still holds the text printed above, declarator included. Its equality with a
        // freshly filled one shows that PrintSymbolName replaces its output rather than appending
        // to it, and that it prints a type string as PrintTypeName does with no declarator.
        PrintSymbolName(readable, internal.c_str());
        std::string bare;
        PrintTypeName(bare, internal.c_str(), "");
        EXPECT_EQ(readable, bare);
    }
}

// With true this type gives "`類型_c*h"; with false the const of the pointer itself is left out and
// the rest stays.
TEST_F(NamesTest, LeadingConstOnlyWhenAsked) {
    std::string s;
    TypeToExternalName(s, Fundamental(KindChar, {Mod(ModConst), Mod(ModPointer)}), false);
    EXPECT_EQ(s, "`類型_*h");
}

// The const of the type itself and the one directly behind its first pointer or reference are left
// out, and the result tells whether that happened. For char with const, pointer, const both go and
// "`類型_*h" remains. In int ** to const the const lies one level deeper, so it stays in "`類型_**ci"
// and the result is false. An array behind the pointer keeps its bound.
TEST_F(NamesTest, ConversionTypeNames) {
    struct Case {
        TypeDesc type;
        const char* name;
        bool constLeftOut;
    } cases[] = {
        {Fundamental(KindInt), "`類型_i", false},
        {Fundamental(KindInt, {Mod(ModReference), Mod(ModConst)}), "`類型_&i", true},
        {Fundamental(KindChar, {Mod(ModConst), Mod(ModPointer), Mod(ModConst)}), "`類型_*h", true},
        {Fundamental(KindInt, {Mod(ModPointer), Mod(ModArray, 10)}), "`類型_*[10i", false},
        {Fundamental(KindInt, {Mod(ModPointer), Mod(ModPointer), Mod(ModConst)}), "`類型_**ci",
         false},
    };
    for (const Case& cs : cases) {
        std::string s;
        // This call fills the string that the next check reads, so the two must stay in this
        // order.
        EXPECT_EQ(MakeConversionTypeName(s, cs.type), cs.constLeftOut) << cs.name;
        EXPECT_EQ(s, cs.name);
    }
}

// Each text must come back unchanged after parsing and writing. Those that name classes depend on
// the records of the fixture, since the parser stores the record found and the writer spells its
// path again.
TEST_F(NamesTest, TypeStringsParseBack) {
    for (const char* text : {"`類型_*ch", "`類型_*(c`類型_i.)i", "`類型_(S)o", "`類型_*[4i",
                             "`類型_:3n", "`類型_tN+C#", "`類型_*@N+C$i", "`類型_t乙+甲#",
                             "`類型_&ctN+`模板_V`<`類型_i,S012C>#", "`類型_(s`類型_h`類型_g)d"}) {
        TypeDesc t;
        const char* end = ParseExternalTypeName(text, t);
        // A failed parse returns null, so the test has to stop here before the end pointer is
        // read.
        ASSERT_NE(end, nullptr) << text;
        EXPECT_EQ(*end, '\0');
        std::string again;
        TypeToExternalName(again, t, true);
        EXPECT_EQ(again, text);
    }
    TypeDesc t;
    ParseExternalTypeName("`類型_tN+C#", t);
    EXPECT_EQ(t.category, static_cast<uint32_t>(CategoryRecord));
    EXPECT_EQ(t.base.record, c);
    ParseExternalTypeName("`類型_(C)o", t);
    // The upper-case C stands for both parts at once: cdecl, and the bit for a const member
    // function.
    EXPECT_EQ(t.modifiers[0].argument.word, CallCdecl | ConstMemberFunctionBit);
    // In turn: no base type, a pointer to nothing, an undeclared class, a class path without its
    // "#", an unclosed parameter list, no type prefix, and a list cut off before its first
    // parameter. Each one must give null.
    for (const char* bad : {"`類型_", "`類型_*", "`類型_tN+X#", "`類型_tN+C", "`類型_(c`類型_i",
                            "i", "`類型_(c"}) {
        // The temporary buffer lives until the end of the full expression, so the parser reads
        // valid memory. The returned pointer could not be kept beyond it.
        EXPECT_EQ(ParseExternalTypeName(ExactText(bad).get(), t), nullptr) << bad;
    }
}

// The width of a constant follows its kind: two hex digits for char and bool, four for short,
// eight for long and float, sixteen for double. The letter in front names the kind and is dropped
// in the readable text, where "0x" takes its place. So the short 300 is S012C and reads 0x012C. A
// type argument keeps its leading const.
TEST_F(NamesTest, TemplateInstanceNames) {
    struct Case {
        std::vector<ExprNode> args;
        const char* internal;
        const char* readable;
    } cases[] = {
        {{TypeArgument(Fundamental(KindInt)), Constant(KindShort, 300)}, "`模板_V`<`類型_i,S012C>",
         "V<int,0x012C>"},
        {{Constant(KindChar, 5)}, "`模板_V`<C05>", "V<0x05>"},
        // sign-extended: eight digits are written and all of them printed
        {{Constant(KindChar, 0xFF)}, "`模板_V`<CFFFFFFFF>", "V<0xFFFFFFFF>"},
        {{Constant(KindShort, 0x8000), Constant(KindBool, 1)}, "`模板_V`<SFFFF8000,C01>",
         "V<0xFFFF8000,0x01>"},
        {{Constant(KindUnsignedLong, 7)}, "`模板_V`<L00000007>", "V<0x00000007>"},
        {{Constant(KindFloat, 0x3F800000)}, "`模板_V`<F3F800000>", "V<0x3F800000>"},
        {{Constant(KindDouble, 0x3FF0000000000001ULL)}, "`模板_V`<D3FF0000000000001>",
         "V<0x3FF0000000000001>"},
        {{TypeArgument(Fundamental(KindChar, {Mod(ModConst)}))}, "`模板_V`<`類型_ch>",
         "V<char const>"},
        {{}, "`模板_V`<>", "V<>"},
        {{TypeArgument(MakeRecordType(b)), TypeArgument(Fundamental(KindChar, {Mod(ModPointer)}))},
         "`模板_V`<`類型_t`模板_B`<`類型_i>#,`類型_*h>", "V<B<int>,char *>"},
    };
    for (const Case& cs : cases) {
        std::string name, readable;
        MakeTemplateInstanceName(name, "V", cs.args);
        EXPECT_EQ(name, cs.internal);
        EXPECT_EQ(PrintSymbolName(readable, name.c_str()), cs.readable) << cs.internal;
    }
}

// Some markers must match the whole name and others only its beginning. The one for the default
// new function with an x behind it is printed unchanged, while the one for "defined" is recognised
// with any name after it. For unnamed classes, structs and unions the letter after the prefix
// selects the keyword, and the number is dropped.
TEST_F(NamesTest, SymbolNamesAndMarkers) {
    const char* cases[][2] = {
        {"count", "count"},
        {"变量甲", "变量甲"},
        {"`類定義_C00000001", "class"},
        {"`類定義_S00000002", "struct"},
        {"`類定義_U00000003", "union"},
        {"`枚舉定義_00000004", "enum"},
        {"`無名類_00000005", "`無名類"},
        {"`默認new函數", "new"},
        {"`默認new函數x", "`默認new函數x"},
        {"`默認delete函數", "delete"},
        {"`宏定義判斷_X", "defined"},
        {"`全局空間", "`全局空間"},
        // a GBK character whose second byte is a backquote stays in the template's name
        {"`模板_\xb0\x60`<`類型_i>", "\xb0\x60<int>"},
        // an operator template's name ends at the backquote, not at a matching ">"
        {"`模板_<`<`類型_i,`類型_i>", "<<int,int>"},
        {"`模板_<<`<L00000002>", "<<<0x00000002>"},
    };
    for (const auto& cs : cases) {
        std::string s;
        EXPECT_EQ(PrintSymbolName(s, cs[0]), cs[1]);
    }
}

// TypeToString works from the TypeDesc itself and spells some things differently from the printer
// of internal strings: array bounds are kept, an empty parameter list is "()", a class of a member
// pointer appears without its namespace, and a const at the end leaves a trailing blank.
TEST_F(NamesTest, TypeToStringTexts) {
    SymbolRecord& tmpl = Declare(GlobalSpace, SymClassTemplate, "W");
    TypeDesc instance;
    // This form names the template record and carries its arguments in the type, so no record for
    // the instance W<int const,3> has to be declared.
    instance.category = CategoryTemplateInstance;
    instance.base.record = &tmpl;
    // As a template argument the const loses its trailing blank, giving "W<int const,3>". As a
    // function parameter it keeps the blank.
    instance.templateArgs.push_back(TypeArgument(Fundamental(KindInt, {Mod(ModConst)})));
    instance.templateArgs.push_back(Constant(KindInt, 3));
    struct Case {
        TypeDesc type;
        const char* text;
    } cases[] = {
        {Fundamental(KindInt), "int"},
        {Fundamental(KindInt, {Mod(ModConst)}), "int const "},
        {Fundamental(KindInt, {Function(CallCdecl, {Fundamental(KindChar)})}), "int _cdecl (char)"},
        // a parameter's text is its whole TypeToString text, trailing blank included
        {Fundamental(KindVoid, {Function(CallCdecl, {Fundamental(KindInt, {Mod(ModConst)}),
                                                      Fundamental(KindChar)})}),
         "void _cdecl (int const ,char)"},
        {Fundamental(KindInt, {Mod(ModPointer), Function(CallStdcall | ConstMemberFunctionBit, {})}),
         "int _stdcall (*)()const"},
        {Fundamental(KindInt, {Mod(ModArray, 3), Mod(ModArray, UnknownArrayBound)}), "int ([3])[]"},
        {Fundamental(KindLong, {Mod(ModPointer), MemberOf(c)}), "long C::*"},
        {Fundamental(KindUnsignedInt, {Mod(ModBitField, 5)}), "unsigned :5"},
        {MakeRecordType(a), "A<B<int>,char *>"},
        {instance, "W<int const,3>"},
    };
    for (const Case& cs : cases) {
        std::string s;
        EXPECT_EQ(TypeToString(s, cs.type), cs.text);
    }
}

// Scopes are joined with "|" and "!" sets off the type, so N::f taking and returning int becomes
// "N|f!" plus its type string. The readable form puts the return type and calling convention in
// front of the qualified name.
TEST_F(NamesTest, ExternalSymbolNames) {
    SymbolRecord& f = Declare(*n, SymVariable, "f");
    f.type = Fundamental(KindInt, {Function(CallCdecl, {Fundamental(KindInt)})});
    std::string s;
    MakeSymbolExternalName(f, s);
    EXPECT_EQ(s, "`C++符號_N|f!`類型_(c`類型_i)i");
    EXPECT_STREQ(ConvertExternalNameToReadable(s.c_str()), "int _cdecl N::f(int)");

    SymbolRecord& g = Declare(GlobalSpace, SymVariable, "f");
    g.flags |= FlagCLinkage;
    // C linkage leaves out scopes and type: an underscore and the name remain. The string still
    // holds the previous name, so this also shows that the output is replaced.
    MakeSymbolExternalName(g, s);
    EXPECT_EQ(s, "_f");

    // A generated unnamed-symbol name is used as it is, although the record sits inside N::C.
    // Neither scopes nor a type are added.
    SymbolRecord& table = Declare(*c, SymVariable, "`無名符號_00000009");
    MakeSymbolExternalName(table, s);
    EXPECT_EQ(s, "`無名符號_00000009");

    SymbolRecord& member = Declare(*gbk, SymVariable, "数量");
    member.type = Fundamental(KindInt, {Mod(ModPointer)});
    MakeSymbolExternalName(member, s);
    EXPECT_EQ(s, "`C++符號_乙|甲|数量!`類型_*i");
    EXPECT_STREQ(ConvertExternalNameToReadable(s.c_str()), "int * 乙::甲::数量");
}

// These operators contain the very characters that separate scopes and type. For operator! the
// string runs "N|C|!!" and then the type: the first "!" is the name, the second the separator. For
// operator| it runs "N|C||!". Splitting at each separator would lose the name.
TEST_F(NamesTest, OperatorNamesHoldingSeparators) {
    TypeDesc method = Fundamental(
        KindBool, {Function(CallCdecl | ConstMemberFunctionBit,
                            {Fundamental(KindInt, {Mod(ModReference), Mod(ModConst)})})});
    // Several entries begin with another one, such as "!" and "!=" or "|", "||" and "|=", so a
    // match that stops at the shorter operator shows up here.
    for (const char* op : {"!", "!=", "|", "||", "|=", "<", "<<=", "()", "new[]"}) {
        SymbolRecord& r = Declare(*c, SymVariable, op);
        r.type = method;
        std::string s;
        MakeSymbolExternalName(r, s);
        EXPECT_EQ(s, std::string("`C++符號_N|C|") + op + "!`類型_(C`類型_&ci)b");
        EXPECT_EQ(ConvertExternalNameToReadable(s.c_str()),
                  std::string("bool _cdecl N::C::operator") + op + "(int const &) const");
    }
    // a static local inside N::operator| names the function as a scope
    EXPECT_STREQ(ConvertExternalNameToReadable("`C++符號_N||||x!`類型_i"), "int N::operator||::x");
    // The name of a conversion operator is itself a type string, which is printed as a type after
    // "operator". The string after "!" is the type of the function, with its own return type.
    EXPECT_STREQ(ConvertExternalNameToReadable("`C++符號_N|`類型_*h!`類型_(C)*h"),
                 "char * _cdecl N::operator char *(void) const");
}

// An external name may end anywhere. What was read up to that point is printed, and a type that
// cannot be read is dropped while the name stays, so "N|f!xyz" gives "N::f". In a template
// argument, "C" without digits still prints "0x".
TEST_F(NamesTest, ExternalNamesFromTheHostAreBounded) {
    const char* cases[][2] = {
        {"plain_name", "plain_name"},
        {"`類型_*i", "int *"},
        {"`C++符號_N|f", "N::f"},                 // no type
        {"`C++符號_N|f!", "N::f"},                // type missing
        {"`C++符號_N|f!xyz", "N::f"},             // not a type string
        {"`C++符號_N|\xb2", "N::"},               // ends inside a GBK pair
        {"`C++符號_", ""},
        {"`C++符號_f!`類型_(c`類型_", "_cdecl f()"},
        {"`C++符號_f!`類型_t`模板_V`<", "V< f"},
        {"`類型_(c`類型_", "_cdecl ()"},
        {"`模板_V`<C", "V<0x"},
        {"`模板_V", "V<"},
        {"`模板_V`<`類型_tN+C", "V<N::C"},
    };
    for (const auto& cs : cases) {
        // The copy has no bytes of the literal behind its NUL, so reading on after a cut-off name
        // leaves the buffer.
        ExactText text(cs[0]);
        EXPECT_STREQ(ConvertExternalNameToReadable(text.get()), cs[1]) << cs[0];
    }
    // nested without end: a long chain of function types and of template arguments
    std::string deepType = "`C++符號_f!";
    std::string deepTemplate = "`模板_V`<";
    for (int i = 0; i < 20000; ++i) {
        // Each round opens one more function type or template argument list, and none is ever
        // closed.
        deepType += "`類型_*(c";
        deepTemplate += "`類型_t`模板_V`<";
    }
    ExactText typeText(deepType), templateText(deepTemplate);
    // Only a returned text is required here; how much of the nesting it shows is left open.
    EXPECT_NE(ConvertExternalNameToReadable(typeText.get()), nullptr);
    EXPECT_NE(ConvertExternalNameToReadable(templateText.get()), nullptr);
    TypeDesc t;
    // The parser expects the type prefix at its start, so the symbol part is skipped. It must give
    // null, as none of the 20,000 parameter lists ends.
    EXPECT_EQ(ParseExternalTypeName(typeText.get() + std::strlen("`C++符號_f!"), t), nullptr);
}

TEST_F(NamesTest, LongDeclaratorsKeepTheirText) {
    // 400,000 pointer levels around a function: every level goes in front of
    // the text built so far, and the function wraps all of it.
    constexpr size_t levels = 400000;
    std::string external = "`C++符號_f!`類型_" + std::string(levels, '*') + "(c)i";
    std::string stars;
    // The printer of external names writes a blank after each star, while TypeToString further
    // down writes the stars without one. The two expected texts are therefore built separately.
    for (size_t i = 0; i < levels; ++i) stars += "* ";
    ExactText text(external);
    EXPECT_EQ(ConvertExternalNameToReadable(text.get()), "int _cdecl (" + stars + "f)(void)");

    TypeDesc type = Fundamental(KindInt);
    type.modifiers.assign(levels, Mod(ModPointer));
    // Pushed last, the function is the innermost modifier, so the type is a chain of pointers to a
    // function and the stars belong inside the parentheses.
    type.modifiers.push_back(Function(CallCdecl, {}));
    std::string s;
    EXPECT_EQ(TypeToString(s, type), "int _cdecl (" + std::string(levels, '*') + ")()");
}

TEST(NameHelpersTest, Log2AndCompareNoCase) {
    // Only exact powers from 1 to 1 << 30 have a result. Zero, a mixed value such as 6, and 1 <<
    // 31 give -1.
    const std::pair<uint32_t, int32_t> logs[] = {{1, 0},  {1024, 10},      {1u << 30, 30},
                                                 {6, -1}, {0, -1},         {1u << 31, -1}};
    for (const auto& l : logs) EXPECT_EQ(Log2OfPowerOfTwo(l.first), l.second) << l.first;
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    // A first text that is a prefix of the second counts as equal, but the other way round the
    // result is 1. Swapping the arguments is thus not the same as negating the result.
    EXPECT_EQ(CompareNoCase("abc", "abcd"), 0);
    EXPECT_EQ(CompareNoCase("abcd", "abc"), 1);
    EXPECT_EQ(CompareNoCase("abc", "abd"), -1);
    // As a signed byte 0xB0 is -80, below 'a' at 97. An unsigned comparison would give 1.
    EXPECT_EQ(CompareNoCase("\xb0", "a"), -1);  // compared as signed bytes
}

}  // namespace
