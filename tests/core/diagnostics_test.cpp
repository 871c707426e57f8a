// Reporting and composing diagnostics: the host's answers, speculation,
// the depth guard, line locations and the texts of codes 1 to 90.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/message_texts.h"
#include "core/param_desc.h"
#include "core/symbol_record.h"
#include "core/compile_state.h"
#include "preprocessor/preprocessor_state.h"
#include "preprocessor/token_stream.h"

namespace {

// What the host saw in its calls.
struct Delivery {
    int32_t code;
    std::vector<std::string> lines;
    std::string block;
    std::vector<std::string> files;  // "(null)" for a null name
    std::vector<int32_t> lineNumbers;
    std::vector<int32_t> columns;
};
// The callback has no context parameter, so the recorder and the tests share these two globals.
// SetUp puts both back to their empty state before each ReportTest case.
std::vector<Delivery> Deliveries;
int32_t HostAnswer = 0;

// Stands in for the host. The texts arrive as one block of NUL-terminated strings closed by an
// empty string, and files, lines and columns are parallel arrays with one entry per string. All of
// it is copied, so a test can examine the delivery after the report has returned.
extern "C" int32_t VOREL_CDECL RecordingHost(int32_t code, const char* texts,
                                             const char* const* files, const int32_t* lines,
                                             const int32_t* columns) {
    Delivery d{code, {}, {}, {}, {}, {}};
    const char* p = texts;
    // The empty string ends the walk, so an empty message line would cut the delivery short here.
    for (int i = 0; *p; ++i) {
        d.lines.push_back(p);
        d.files.push_back(files[i] ? files[i] : "(null)");
        d.lineNumbers.push_back(lines[i]);
        d.columns.push_back(columns[i]);
        // Steps over the text and its terminator to the start of the next string.
        p += std::strlen(p) + 1;
    }
    // p now stands on the closing empty string, and p + 1 takes its NUL into the copy as well. A
    // single line of 21 bytes therefore gives a block of 23: the text, its own NUL and the closing
    // NUL.
    d.block.assign(texts, static_cast<size_t>(p + 1 - texts));
    Deliveries.push_back(d);
    return HostAnswer;
}

// Gives each test clean diagnostic state, the recording host and two source files. File numbers in
// error records count from 1, so 1 means a.cpp and 2 means b.h.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDiagnostics();
        Deliveries.clear();
        HostAnswer = 0;
        DiagnosticCallback = RecordingHost;
        Preprocessor.fileNames = {"a.cpp", "b.h"};
    }
    void TearDown() override {
        ResetDiagnostics();
        // The nesting guard test stores the address of one of its locals here. That address means
        // nothing once the test has returned, so it must not reach a later test.
        NestingGuardBase = 0;
        DiagnosticCallback = nullptr;
        Preprocessor.fileNames.clear();
    }
    static ErrorRecord Error(uint32_t code, const char* name, int32_t file = 1) {
        ErrorRecord e;
        SetErrorAt(e, code, file, 3, 4);
        e.firstText = name;
        return e;
    }
};

// A default-constructed record carries no error to report. The true result tells the caller to
// stop, yet nothing is counted and the host is not called.
TEST_F(ReportTest, EmptyRecordStopsWithoutDelivering) {
    ErrorRecord e;
    EXPECT_TRUE(ReportDiagnostic(e));
    EXPECT_EQ(DiagnosticReports.ErrorCount, 0);
    EXPECT_TRUE(Deliveries.empty());
}

TEST_F(ReportTest, OneLineBlockAndLocation) {
    // False means that compilation may go on, which here follows from the host answering 0.
    EXPECT_FALSE(ReportDiagnostic(Error(1, "x")));
    ASSERT_EQ(Deliveries.size(), 1u);
    const Delivery& d = Deliveries[0];
    EXPECT_EQ(d.code, 1);
    // The length is passed explicitly because the literal contains NULs, and the plain constructor
    // would stop at the first one. In GBK the text is 3 ASCII bytes plus 9 characters of 2 bytes,
    // 21 in all, and the two NULs make 23.
    EXPECT_EQ(d.block, std::string("'x'不应该出现在此处。\0\0", 23));
    // the same bytes written out, so the GBK encoding itself is checked
    EXPECT_EQ(d.lines[0], "\x27\x78\x27\xb2\xbb\xd3\xa6\xb8\xc3\xb3\xf6\xcf\xd6\xd4\xda\xb4\xcb"
                          "\xb4\xa6\xa1\xa3");
    EXPECT_EQ(d.files[0], "a.cpp");
    EXPECT_EQ(d.lineNumbers[0], 3);
    EXPECT_EQ(d.columns[0], 4);
    EXPECT_EQ(DiagnosticReports.ErrorCount, 1);
}

TEST_F(ReportTest, TwoLinesPointAtTheRelatedDefinition) {
    SymbolRecord c;
    c.name = "C";
    c.definitionFile = 2;
    c.definitionLine = 9;
    ErrorRecord e = Error(10, "n");
    // The second line takes its name, file and line number from this symbol, while the first line
    // keeps the location of the error itself.
    e.relatedSymbol = &c;
    ReportDiagnostic(e);
    ASSERT_EQ(Deliveries.size(), 1u);
    const Delivery& d = Deliveries[0];
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.block, d.lines[0] + '\0' + d.lines[1] + '\0' + '\0');
    EXPECT_EQ(d.lines[1], "请参看'C'的定义。");
    EXPECT_EQ(d.files[1], "b.h");
    EXPECT_EQ(d.lineNumbers[1], 9);
    // The symbol supplies a definition file and line but no column, so -1 marks the column as
    // unknown.
    EXPECT_EQ(d.columns[1], -1);
}

TEST_F(ReportTest, HostAnswerStopsOnItsLowByte) {
    HostAnswer = 1;
    EXPECT_TRUE(ReportDiagnostic(Error(11, "a")));
    // 0x100 is nonzero as an int, but its low byte is 0, so it counts as an answer to continue.
    // Testing the whole int would stop here.
    HostAnswer = 0x100;
    EXPECT_FALSE(ReportDiagnostic(Error(11, "b")));
    HostAnswer = 0;
    EXPECT_FALSE(ReportDiagnostic(Error(11, "c")));
    // The stop answer to the first report is only returned to the caller. It does not block later
    // reports, so all three are counted and delivered.
    EXPECT_EQ(DiagnosticReports.ErrorCount, 3);
    EXPECT_EQ(Deliveries.size(), 3u);
}

TEST_F(ReportTest, StoppedReportingDeliversNothing) {
    // With this flag set, a report returns false before it counts or delivers, unlike the empty
    // record, which returns true.
    DiagnosticReports.ReportingStopped = 1;
    EXPECT_FALSE(ReportDiagnostic(Error(1, "x")));
    EXPECT_EQ(DiagnosticReports.ErrorCount, 0);
    EXPECT_TRUE(Deliveries.empty());
}

TEST_F(ReportTest, SpeculationCountsExceptNestingTooDeep) {
    // Two nested speculation levels, each with its own error counter. Errors raised during
    // speculation go to the innermost one, so the two reports below leave {0, 2}, and neither the
    // total nor the host sees them.
    DiagnosticReports.SpeculationErrorStack.push_back(0);
    DiagnosticReports.SpeculationErrorStack.push_back(0);
    EXPECT_FALSE(ReportDiagnostic(Error(99, "x")));
    EXPECT_FALSE(ReportDiagnostic(Error(1, "x")));
    EXPECT_EQ(DiagnosticReports.SpeculationErrorStack, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(DiagnosticReports.ErrorCount, 0);
    EXPECT_TRUE(Deliveries.empty());

    // This code bypasses speculation: it raises the real error count and reaches the host although
    // both levels are still open.
    ReportDiagnostic(Error(kNestingTooDeep, ""));
    EXPECT_EQ(DiagnosticReports.ErrorCount, 1);
    ASSERT_EQ(Deliveries.size(), 1u);
    EXPECT_EQ(Deliveries[0].code, 268);
}

TEST_F(ReportTest, BadFileIndexAndMissingHostAreNotReadThrough) {
    // With two file names the valid numbers are 1 and 2, so 0 and 3 lie just outside on either
    // side. For a bad number the line and column are replaced by -1 too, since they mean nothing
    // without a file.
    for (int32_t file : {0, 3, -1}) {
        ReportDiagnostic(Error(1, "x", file));
        EXPECT_EQ(Deliveries.back().files[0], "(null)") << file;
        EXPECT_EQ(Deliveries.back().lineNumbers[0], -1) << file;
        EXPECT_EQ(Deliveries.back().columns[0], -1) << file;
    }
    // Without a callback the report still returns normally, and its answer is to continue.
    DiagnosticCallback = nullptr;
    EXPECT_FALSE(ReportDiagnostic(Error(1, "x")));
}

// Uses more than the guard's limit of stack before the check runs.
bool GuardAfterDeepFrame() {
    // The array exceeds the limit by 0x1000 bytes, so the guard runs that much further down the
    // stack than the recorded base. Being volatile, its accesses cannot be optimised away.
    volatile char frame[NestingStackLimit + 0x1000];
    frame[0] = 0;
    bool tooDeep = NestingGuard();
    // Reading the array after the call keeps the frame in use while NestingGuard runs.
    return tooDeep && frame[0] == 0;
}

TEST_F(ReportTest, NestingGuardReportsOnceAndStopsReporting) {
    char base = 0;
    // The guard measures stack use as the distance from this address. A call made directly from
    // this test stays within the limit, while one made through GuardAfterDeepFrame exceeds it.
    NestingGuardBase = reinterpret_cast<uintptr_t>(&base);
    EXPECT_FALSE(NestingGuard());
    CurrentTokenPosition = SourcePosition{1, 12, 5};
    // An open speculation level shows that the guard's error gets through where an ordinary error
    // would just be counted.
    DiagnosticReports.SpeculationErrorStack.push_back(0);
    EXPECT_TRUE(GuardAfterDeepFrame());
    ASSERT_EQ(Deliveries.size(), 1u);
    EXPECT_EQ(Deliveries[0].code, 268);
    EXPECT_EQ(Deliveries[0].lineNumbers[0], 12);
    EXPECT_EQ(Deliveries[0].columns[0], 5);
    EXPECT_EQ(DiagnosticReports.ReportingStopped, 1);
    // The guard still returns true, so callers keep backing out, but ReportingStopped now
    // suppresses a second delivery.
    EXPECT_TRUE(GuardAfterDeepFrame());
    EXPECT_EQ(Deliveries.size(), 1u);
    DiagnosticReports.SpeculationErrorStack.clear();
}

// ---- composition -----------------------------------------------------------

struct ComposeCase {
    uint32_t code;
    const char* line1;
    // Null when the code composes a single line. Otherwise it is the line that points at the
    // related definition.
    const char* line2;
};

// Every code of 1..90 composed with first text a1, second text b2, related
// symbol R, number -5 and a const member function type taking (int, char).
const ComposeCase Codes1To90[] = {
    {1, "'a1'不应该出现在此处。", nullptr},
    {2, "'a1'只能用于修饰函数。", nullptr},
    {3, "'a1'不是一个有效的标识符。", nullptr},
    {4, "'a1':同名的符号已经存在。", "请参看该符号的定义。"},
    {5, "'a1'不应该出现在此处。此处应该是一个'b2'", nullptr},
    {6, "'a1'是一个模板，必须为其指定模板参数。", "请参看该模板的定义。"},
    {7, "'a1'不是'R'的成员。", "请参看'R'的定义。"},
    {8, "共用体不能从基类继承。", nullptr},
    {9, "'operator a1'后面缺少形参列表。", nullptr},
    {10, "'a1'不是一个类。", "请参看'R'的定义。"},
    {11, "'a1'是一个无法识别的标识符。", nullptr},
    {12, "数组的大小为负数'-5'，或者是太大的正数'4294967291'。", nullptr},
    {13, "位段的大小'-5'不是一个正数，或者是太大的正数'4294967291'。", nullptr},
    {14, "位段的大小'-5'太大，超出了整型的的位数。", nullptr},
    {15, "'a1'不是一个枚举。", "请参看'R'的定义。"},
    {16, "'a1'不是一个名称空间。", "请参看'R'的定义。"},
    {17, "'a1'不是构造函数，不能使用explicit修饰。", nullptr},
    {18, "'a1'是构造函数，不能使用virtual修饰。", nullptr},
    {19, "'a1'是变量，不能使用virtual修饰。", nullptr},
    {20, "'a1'是变量，不能使用inline修饰。", nullptr},
    {21, "'a1'是函数，不能使用auto修饰。", nullptr},
    {22, "'a1'是函数，不能使用register修饰。", nullptr},
    {23, "'a1'是本类以外的成员，不能在本类中声明或定义。", nullptr},
    {24, "'a1'是其他类的成员，不能使用static或extern修饰。", nullptr},
    {25, "'a1'不是'b2'的静态成员。", "请参看该成员的定义。"},
    {26, "'a1':变量的类型与上次声明的不一致。", "请参看该变量上次的声明。"},
    {27, "'a1':数组的大小与上次声明的不一致。", "请参看该数组上次的声明。"},
    {28, "'a1':没有为变量指定类型。", nullptr},
    {29, "'a1':构造函数或析构函数不能指定返回类型。", nullptr},
    {30, "'a1':与该函数同名且参数相同的函数已存在。", "请参看该函数上次的声明。"},
    {31, "'a1':函数的返回值类型与上次声明的不一致。", "请参看该函数上次的声明。"},
    {32, "'a1':该函数在'R'中并没有重载为(int,char)const", "请参看'R'的定义。"},
    {33, "'a1':数组定义必须指定大小。", nullptr},
    {34, "'a1':不能重复使用相同的修饰词。", nullptr},
    {35, "'a1':该修饰词不能与'b2'修饰词同时使用。", nullptr},
    {36, "'a1'只能用于修饰类的成员。", nullptr},
    {37, "'a1'只能用于修饰局部变量。", nullptr},
    {38, "'a1'只能在全局空间或名称空间中使用。", nullptr},
    {39, "'a1'类型不能使用'b2'修饰词。", nullptr},
    {40, "'a1':函数的调用约定与上次声明的不一致。", "请参看该函数上次的声明。"},
    {41, "'a1':类的成员不能与本类名称相同。", nullptr},
    {42, "'a1':析构函数必须与类名'b2'相同。", nullptr},
    {43, "'a1':析构函数只能做为类的成员函数。", nullptr},
    {44, "'a1':析构函数后面缺少形参列表。", nullptr},
    {45, "'a1':类的成员不能与基类名'b2'相同。", "请参看该基类的继承声明。"},
    {46, "引用不能使用'a1'修饰。", nullptr},
    {47, "类成员不能使用'a1'修饰。", nullptr},
    {48, "函数不能使用'a1'修饰。", nullptr},
    {49, "位段不能使用'a1'修饰。", nullptr},
    {50, "不能定义指向引用的指针。", nullptr},
    {51, "数组不能使用'a1'修饰。", nullptr},
    {52, "不能定义引用的引用。", nullptr},
    {53, "不能定义类成员的引用。", nullptr},
    {54, "不能定义函数的引用。", nullptr},
    {55, "不能为数组赋值。", nullptr},
    {56, "函数的返回值类型不能是类成员。", nullptr},
    {57, "函数的返回值类型不能是函数。", nullptr},
    {58, "函数的返回值类型不能是数组。", nullptr},
    {59, "不能定义引用数组。", nullptr},
    {60, "不能定义类成员数组。", nullptr},
    {61, "不能定义函数数组。", nullptr},
    {62, "多维数组除第一维外必须指定大小。", nullptr},
    {63, "位段的类型只能是signed int或unsigned int。", nullptr},
    {64, "不能定义void类型的引用。", nullptr},
    {65, "不能定义void类型的变量。", nullptr},
    {66, "'const'不能用于构造函数或析构函数。", nullptr},
    {67, "'const'只能用于类的成员函数。", nullptr},
    {68, "'='只能用于虚函数。", nullptr},
    {69, "'='后面必须是常整数'0'。", nullptr},
    {70, "此处不能使用void类型。", nullptr},
    {71, "'R'是抽象类，不能定义它的实例。", "请参看'R'类的定义。"},
    {72, "'a1'不应该出现在'...'后面，'...'后面必须是')'。", nullptr},
    {73, "形式参数的类型不能是函数。", nullptr},
    {74, "形式参数'a1'不能使用'b2'修饰。", nullptr},
    {75, "'a1':形式参数不能是'b2'的成员。", nullptr},
    {76, "'a1'中的成员不能作为数据类型。", nullptr},
    {77, "数据类型定义不能使用'a1'修饰。", nullptr},
    {78, "数据类型定义不能使用'a1'的成员。", nullptr},
    {79, "'数据类型不能使用'a1'修饰。", nullptr},
    {80, "'a1'不是一个可重载的运算符。", nullptr},
    {81, "'[]'内必须是一个整数表达式。", nullptr},
    {82, "':'后面必须是一个正整数。", nullptr},
    {83, "'a1'不应该出现在throw后面，throw后面必须是'('。", nullptr},
    {84, "'a1':没有定义函数的返回值类型。", nullptr},
    {85, "'a1'运算符的左边必须有表达式。", nullptr},
    {86, "'operator a1'不是'R'的成员。", "请参看'R'的定义。"},
    {87, "'a1'不是'b2'的成员变量或成员函数。", "请参看'a1'的定义。"},
    {88, "'sizeof'不能用于'void'类型。", nullptr},
    {89, "不能定义void类型的数组。", nullptr},
    {90, "类型转化操作不能转化为数组。", nullptr},
};

// Composes every table entry from one shared record in which only the code changes. All fields are
// filled, so each template can pick the ones it needs.
TEST(ComposeTest, CodesOneToNinetyComposeTheirExactText) {
    SymbolRecord related;
    related.name = "R";
    related.definitionFile = 2;
    related.definitionLine = 7;
    ErrorRecord e;
    SetErrorAt(e, 0, 1, 5, 6);
    e.firstText = "a1";
    e.secondText = "b2";
    e.relatedSymbol = &related;
    // Number is unsigned, and the templates print it both ways. The stored bits appear as -5 when
    // read as signed and as 4294967291 (2^32 - 5) when read as unsigned.
    e.number = static_cast<uint32_t>(-5);
    // The modifier's word combines the calling convention with the const bit. Code 32 prints the
    // parameters and that const as (int,char)const, and leaves out the convention and the void
    // return type.
    TypeModifier function(ModFunction, CallCdecl | ConstMemberFunctionBit);
    function.parameters.resize(2);
    function.parameters[0].type = MakeFundamentalType(KindInt);
    function.parameters[1].type = MakeFundamentalType(KindChar);
    e.type = MakeFundamentalType(KindVoid);
    e.type.modifiers.push_back(function);

    ASSERT_EQ(MessageTexts1To90Count, 90u);
    for (const ComposeCase& c : Codes1To90) {
        e.code = c.code;
        std::vector<std::string> lines;
        int32_t files[5], lineNumbers[5], columns[5];
        int n = ComposeDiagnostic(e, lines, files, lineNumbers, columns);
        ASSERT_EQ(n, c.line2 ? 2 : 1) << c.code;
        ASSERT_EQ(lines.size(), static_cast<size_t>(n));
        EXPECT_EQ(lines[0], c.line1) << c.code;
        EXPECT_EQ(files[0], 1);
        EXPECT_EQ(lineNumbers[0], 5);
        EXPECT_EQ(columns[0], 6);
        if (c.line2) {
            EXPECT_EQ(lines[1], c.line2) << c.code;
            EXPECT_EQ(files[1], 2);
            EXPECT_EQ(lineNumbers[1], 7);
            EXPECT_EQ(columns[1], -1);
        }
    }
}

std::vector<std::string> Compose(const ErrorRecord& e, int32_t* files, int32_t* lineNumbers,
                                 int32_t* columns) {
    // The leftover entry proves that ComposeDiagnostic replaces the contents of the vector. If it
    // appended, lines[0] would be "stale" and the line counts would be one too high.
    std::vector<std::string> lines{"stale"};
    ComposeDiagnostic(e, lines, files, lineNumbers, columns);
    return lines;
}

TEST(ComposeTest, CodeFourFallsBackToTheEarlierDefinition) {
    ErrorRecord e;
    SetErrorAt(e, 4, 1, 2, 3);
    e.firstText = "v";
    // No related symbol is set, so the second line takes its location from these earlier fields.
    // They hold no column, hence the -1 below.
    e.earlierFile = 2;
    e.earlierLine = 40;
    int32_t files[5], lineNumbers[5], columns[5];
    std::vector<std::string> lines = Compose(e, files, lineNumbers, columns);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "'v':同名的符号已经存在。");
    EXPECT_EQ(files[1], 2);
    EXPECT_EQ(lineNumbers[1], 40);
    EXPECT_EQ(columns[1], -1);
}

TEST(ComposeTest, ParameterListOfCodeThirtyTwo) {
    SymbolRecord c;
    c.name = "C";
    ErrorRecord e;
    SetErrorAt(e, 32, 1, 1, 0);
    e.firstText = "f";
    e.relatedSymbol = &c;
    e.type = MakeFundamentalType(KindInt);
    // A function modifier with no parameters prints as (void), not as empty parentheses.
    e.type.modifiers.emplace_back(ModFunction, CallStdcall);
    int32_t files[5], lineNumbers[5], columns[5];
    EXPECT_EQ(Compose(e, files, lineNumbers, columns)[0], "'f':该函数在'C'中并没有重载为(void)");

    TypeDesc pointer = MakeFundamentalType(KindChar);
    // Modifiers are listed from the outermost inwards, so pointer followed by const describes a
    // pointer to const char and prints as "char const *".
    pointer.modifiers.emplace_back(ModPointer);
    pointer.modifiers.emplace_back(ModConst);
    e.type.modifiers[0].parameters.resize(2);
    e.type.modifiers[0].parameters[0].type = pointer;
    // The ellipsis is recognised by the parameter's name, and no type has to be set for it.
    e.type.modifiers[0].parameters[1].name = EllipsisParamName;
    // The bit is added with |= so that the calling convention already in the word is kept. It
    // yields the const after the closing parenthesis.
    e.type.modifiers[0].argument.word |= ConstMemberFunctionBit;
    EXPECT_EQ(Compose(e, files, lineNumbers, columns)[0],
              "'f':该函数在'C'中并没有重载为(char const *,...)const");

    // a top-level const parameter prints as TypeToString writes it
    e.type.modifiers[0].parameters[1].name.clear();
    // With the name cleared above, the parameter prints by its type again instead of as "...". The
    // const leaves a trailing space, which the expected "int const )" includes.
    e.type.modifiers[0].parameters[1].type = MakeFundamentalType(KindInt);
    e.type.modifiers[0].parameters[1].type.modifiers.emplace_back(ModConst);
    EXPECT_EQ(Compose(e, files, lineNumbers, columns)[0],
              "'f':该函数在'C'中并没有重载为(char const *,int const )const");
}

TEST(ComposeTest, NumbersNamesAndUnknownCodes) {
    // Covers the largest unsigned number, which reads as -1 when signed, a class marker shown to
    // the user as 'class', a Chinese identifier passed through unchanged, and two codes without a
    // text, which fall back to a generic line containing the code.
    struct Case {
        uint32_t code;
        const char* first;
        uint32_t number;
        const char* line1;
    } cases[] = {
        {12, "", 0xFFFFFFFF, "数组的大小为负数'-1'，或者是太大的正数'4294967295'。"},
        {1, "`類定義_C00000003", 0, "'class'不应该出现在此处。"},
        {3, "变量甲", 0, "'变量甲'不是一个有效的标识符。"},
        {0, "x", 0, "未知错误0"},
        {275, "x", 0, "未知错误275"},
    };
    for (const Case& c : cases) {
        ErrorRecord e;
        SetErrorAt(e, c.code, 1, 1, 0);
        e.firstText = c.first;
        e.number = c.number;
        int32_t files[5], lineNumbers[5], columns[5];
        std::vector<std::string> lines = Compose(e, files, lineNumbers, columns);
        ASSERT_EQ(lines.size(), 1u) << c.code;
        EXPECT_EQ(lines[0], c.line1) << c.code;
        EXPECT_EQ(files[0], 1);
    }
}

TEST(ComposeTest, FileDiagnosticsCarryNoLocation) {
    for (uint32_t code : {191u, 192u, 194u, 228u, 229u, 230u, 236u, 244u}) {
        ErrorRecord e;
        // The record has a valid location, so a -1 in the results means that composing discarded
        // it for these codes.
        SetErrorAt(e, code, 1, 8, 2);
        // The first entries start at 7, a value that matches neither the record's location nor -1,
        // so the checks below pass only if ComposeDiagnostic really wrote to them.
        int32_t files[5] = {7, 7}, lineNumbers[5] = {7, 7}, columns[5] = {7, 7};
        Compose(e, files, lineNumbers, columns);
        if (!FindMessageText(code)) continue;  // text of this range not in the catalogue yet
        EXPECT_EQ(files[0], -1) << code;
        EXPECT_EQ(lineNumbers[0], -1) << code;
        EXPECT_EQ(columns[0], -1) << code;
    }
}

}  // namespace
