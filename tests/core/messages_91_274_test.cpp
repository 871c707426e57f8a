// The catalogue of codes 91 to 274 composed from one representative record
// per code: exact GBK bytes of each line and where each line points.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/message_texts.h"
#include "core/symbol_record.h"

namespace {

// Every case uses internal names that the readable-name printer rewrites, so
// each expected line shows which field was printed and whether it went
// through the printer: the first text prints as "struct" (or stays as it is
// for file names and directive words), the second as "enum", the related
// symbol's name as "new".
const char* const FirstText = "`類定義_S7";
const char* const SecondText = "`枚舉定義_4";
// Some fixed texts contain the word "new" themselves, as in codes 91 and 143 to 145. Those rows
// are composed without a related symbol, so there the word cannot come from this name.
const char* const RelatedName = "`默認new函數";
// Signed -143, unsigned 4294967153, low byte 'q'.
const uint32_t Number = 0xFFFFFF71u;

// The five location numbers, 2, 30, 7, 3 and 12, all differ, and none is 0 or -1. A value that
// lands in the wrong slot, or a slot that is not written, therefore fails its check.
const int32_t RecordFile = 2;
const uint32_t RecordLine = 30;
const uint32_t RecordColumn = 7;
// The related symbol has a file and a line but no column, which is why a second line is expected
// to report column -1.
const int32_t RelatedFile = 3;
const int32_t RelatedLine = 12;

// One row of expected output. The test turns the code into a record with RepresentativeRecord and
// compares the composed lines with the two texts.
struct CatalogueCase {
    uint32_t code;
    // The two reasons do not always go together: code 222 prints the name but has one line, and
    // code 173 reads the symbol only for the place of its second line. When this is false the
    // record carries a null symbol.
    bool needsRelated;  // prints the related name or has a second line
    // Compared byte for byte, so the literal must reach the program as the GBK bytes the composer
    // produces; a change of encoding would break rows whose wording is right.
    const char* line1;
    const char* line2;  // null: one line
};

// One row per code, 184 in all. The same number field appears in three forms: code 139 prints its
// low byte as a character, code 162 the signed value and code 153 the unsigned one. Codes 238, 272
// and 274 also show the first text unchanged, although it is neither a file name nor a directive
// word there.
const CatalogueCase Cases[] = {
    {91, false, "'new'不能用于'void'类型。", nullptr},
    {92, false, "函数不能作为数据类型。", nullptr},
    {93, false, "'('前面必须是函数、函数指针或函数类。", nullptr},
    {94, false, "'.'前面必须是一个类。", nullptr},
    {95, false, "'->'前面必须是一个类或类的指针。", nullptr},
    {96, false, "类型名不能做为表达式。", nullptr},
    {97, false, "'struct'的左边必须是左值表达式。", nullptr},
    {98, false, "不能为const对象赋值。", nullptr},
    {99, false, "'struct'运算符的运算数据类型不匹配。", nullptr},
    {100, false, "'struct':正要构造的变量不能做为构造函数的实参。", nullptr},
    {101, false, "'struct'运算符的左边不能有表达式。", nullptr},
    {102, false, "'?'的前面必须是一个bool类型的表达式。", nullptr},
    {103, false, "'struct'运算符的运算数必须是bool类型的表达式。", nullptr},
    {104, false, "'struct'运算符的运算数必须是整数。", nullptr},
    {105, false, "'&'运算符的右边必须是左值表达式。", nullptr},
    {106, false, "void指针或函数指针不能进行加减运算。", nullptr},
    {107, false, "'struct'运算符的右边必须是指针。", nullptr},
    {108, false, "整数除法的除数为0。", nullptr},
    {109, false, "'delete'右边不能是函数指针。", nullptr},
    {110, false, "'delete'右边不能是const或volatile对象的指针。", nullptr},
    {111, false, "'sizeof'右边不能是函数。", nullptr},
    {112, false, "C风格类型转化操作无法转化指定的类型。", nullptr},
    {113, false, "'[]'运算符的左边必须是数组或指针。", nullptr},
    {114, false, "'[]'内必须是一个整数表达式。", nullptr},
    {115, false, "'struct'运算符只能用于左值表达式。", nullptr},
    {116, false, "'struct'运算符不能用于const对象。", nullptr},
    {117, false, "'struct'类型转化操作无法转化指定的类型。", nullptr},
    {118, false, "'[]'运算符的左边不能是void类型的指针。", nullptr},
    {119, false, "'[]'运算符的左边不能是函数指针。", nullptr},
    {120, false, "类成员表达式只能出现在'.'或'->'之后。", nullptr},
    {121, false, "'sizeof'不能用于位段。", nullptr},
    {122, false, "'struct':没有重载该运算符。", nullptr},
    {123, false, "'this'只能在类的非静态成员函数中使用。", nullptr},
    {124, false, "'struct':在静态成员函数中不能引用非静态成员。", nullptr},
    {125, false, "'struct'不是一个有效的数字。", nullptr},
    {126, false, "'.'或'->'后面必须是类的成员。", nullptr},
    {127, false, "'struct':没有相应的重载函数与指定的实参相匹配。", nullptr},
    {128, false, "'struct':有多个重载函数与指定的实参相匹配。", nullptr},
    {129, false, "构造对象的参数不正确。", nullptr},
    {130, true, "'new'类没有相应的构造函数与指定的实参相匹配。", "请参看该类的定义。"},
    {131, true, "'new'类有多个构造函数与指定的实参相匹配。", "请参看该类的定义。"},
    {132, true, "'new'类没有重载()运算符。", "请参看该类的定义。"},
    {133, false, "'struct':没有相应的重载运算符与指定的实参相匹配。", nullptr},
    {134, false, "'struct':有多个重载运算符与指定的实参相匹配。", nullptr},
    {135, false, "'struct':不能调用const对象的非const成员函数。", nullptr},
    {136, false, "'struct':函数指针的实参与形参不匹配。", nullptr},
    {137, false, "'struct':构造函数的唯一参数不能是要构造的类型。", nullptr},
    {138, false, "'struct':析构函数不能有任何参数。", nullptr},
    {139, false, "'\\q'不是一个有效的转义符。", nullptr},
    {140, false, "'\\x'后面至少必须有一位十六进制数。", nullptr},
    {141, false, "ASCII码值'4294967153'超出了范围。", nullptr},
    {142, false, "单引号内只允许有一个字符。", nullptr},
    {143, false, "'new'不能用于引用类型。", nullptr},
    {144, false, "'new'不能用于位段类型。", nullptr},
    {145, false, "'new'不能用于不定长数组。", nullptr},
    {146, false, "临时变量不能定义为引用。", nullptr},
    {147, false, "临时变量不能定义为数组。", nullptr},
    {148, true, "'struct'不是'new'的直接基类或成员。", "请参看'new'的定义。"},
    {149, false, "'struct':基类被重复构造。", nullptr},
    {150, false, "'struct':成员被重复构造。", nullptr},
    {151, true, "'operator ->'必须返回一个结构体指针。", "请参看'operator ->'的定义。"},
    {152, false, "C风格类型转化的左边不能有表达式。", nullptr},
    {153, false, "第4294967153个参数的默认实参类型与形参不匹配。", nullptr},
    {154, false, "第4294967153个参数没有指定默认实参。", nullptr},
    {155, false, "'struct':此处不能引用类的非静态成员。", nullptr},
    {156, false, "'enum':不能访问类的非公有成员。", nullptr},
    {157, false, "'if'后面的括弧内必须是一个bool型的表达式。", nullptr},
    {158, false, "'while'后面的括弧内必须是一个bool型的表达式。", nullptr},
    {159, false, "'for'后面括弧内的第二条语句必须是一个bool型的表达式。", nullptr},
    {160, false, "'switch'后面的括弧内必须是一个int型的表达式。", nullptr},
    {161, false, "'case'后面必须是一个int型常数。", nullptr},
    {162, false, "'-143':相同的case条件值已经存在。", nullptr},
    {163, false, "不能有多个'default'标签。", nullptr},
    {164, false, "枚举值必须是一个int型常数。", nullptr},
    {165, false, "'enum'是一个尚未定义的类。", nullptr},
    {166, false, "指针不能指向位段。", nullptr},
    {167, false, "不能对位段取地址。", nullptr},
    {168, false, "'struct':多个基类中都有该符号。", nullptr},
    {169, true, "'new'的多个基类都重载了'enum'运算符。", "请参看该类的定义。"},
    {170, true, "'struct'不是'enum'的非静态成员变量。", "请参看该成员的定义。"},
    {171, false, "'struct':变量不能做为友元。", nullptr},
    {172, false, "友元函数不能使用'struct'修饰。", nullptr},
    {173, true, "'struct':虚函数的返回值类型或调用约定与基类中声明的不一致。", "请参看该虚函数在基类中的声明。"},
    {174, false, "'struct':不能显式调用类的构造函数或析构函数。", nullptr},
    {175, false, "'struct'是类的成员，不能使用extern修饰。", nullptr},
    {176, false, "'struct'是构造函数，不能使用static修饰。", nullptr},
    {177, false, "'struct'是析构函数，不能使用static修饰。", nullptr},
    {178, true, "'new'类的构造函数不是公有函数，无法构造对象。", "请参看该构造函数的定义。"},
    {179, true, "'new'类的析构函数不是公有函数，无法析构对象。", "请参看该析构函数的定义。"},
    {180, false, "引用必须初始化。", nullptr},
    {181, false, "类成员指针不能进行加减运算。", nullptr},
    {182, false, "'struct'是数组，必须使用{}列表初始化。", nullptr},
    {183, false, "'struct':数组的长度不够容纳指定的字符串。", nullptr},
    {184, false, "const对象必须初始化。", nullptr},
    {185, false, "函数必须返回一个值。", nullptr},
    {186, false, "函数不能返回数值。", nullptr},
    {187, false, "函数的返回值类型不匹配。", nullptr},
    {188, false, "不能定义位段的引用。", nullptr},
    {189, false, "'struct':该基类被重复声明。", nullptr},
    {190, true, "变量'new'的初始化被goto语句跳过。", "请参看变量'new'的定义。"},
    {191, false, "不能写入临时文件。", nullptr},
    {192, false, "不能读取临时文件。", nullptr},
    {193, false, "文件不应该在此处结束。", nullptr},
    {194, false, "不能写入目标文件'`類定義_S7'。", nullptr},
    {195, true, "'struct':与该函数同名的C风格函数已存在。", "请参看该函数上次的声明。"},
    {196, true, "只能有一个'main'函数。", "请参看上一个'main'函数的声明。"},
    {197, false, "'main'函数必须使用_cdecl调用约定。", nullptr},
    {198, true, "'struct'函数的第4294967153个参数被重复指定默认值。", "请参看该函数上次的声明。"},
    {199, false, "汇编错误:struct。", nullptr},
    {200, false, "'struct':共用体成员不能有构造语句或析构语句。", nullptr},
    {201, false, "使用'_stdcall'调用约定的函数不能有'...'参数。", nullptr},
    {202, true, "'new'类没有默认构造函数。", "请参看该类的定义。"},
    {203, false, "'[]'运算符的左边不能是未定义类型的指针。", nullptr},
    {204, false, "'delete'右边不能是未定义类的指针。", nullptr},
    {205, false, "未定义类的指针不能进行加减运算。", nullptr},
    {206, false, "在类中重载的'struct'运算符必须是静态函数。", nullptr},
    {207, false, "'struct'是抽象类。函数不能返回抽象类。", nullptr},
    {208, false, "'struct'运算符必须是类的非静态成员函数。", nullptr},
    {209, false, "'struct'运算符参数个数太多。", nullptr},
    {210, false, "'struct'运算符参数个数太少。", nullptr},
    {211, false, "'struct'运算符的第4294967153个参数必须是自定义类型。", nullptr},
    {212, false, "'struct':重载运算符至少要有一个参数是自定义类型。", nullptr},
    {213, false, "'->'运算符必须返回一个自定义类指针。", nullptr},
    {214, false, "'struct'运算符不能有'...'参数。", nullptr},
    {215, false, "'struct'运算符的返回类型必须是'enum'类型。", nullptr},
    {216, false, "'struct'运算符的第4294967153个参数必须是'enum'类型。", nullptr},
    {217, false, "类型转化运算符必须是类的非静态成员函数。", nullptr},
    {218, false, "类型转化运算符不能有任何参数。", nullptr},
    {219, false, "不能为类型转化运算符指定返回值。", nullptr},
    {220, false, "'struct':模板参数只能是基本数据类型或指针类型。", nullptr},
    {221, true, "'new'模板的第4294967153个实参与形参不匹配。", "请参看该模板的定义。"},
    {222, true, "'new'模板的第4294967153个实参必须是常数表达式。", nullptr},
    {223, true, "'new'模板的实参个数不足。", "请参看该模板的定义。"},
    {224, true, "'new'模板的实参个数太多。", "请参看该模板的定义。"},
    {225, false, "'struct':析构函数不能为模板函数。", nullptr},
    {226, false, "'struct':模板必须是类或函数。", nullptr},
    {227, false, "'struct':当前编译器版本不支持动态类型和异常处理。", nullptr},
    {228, false, "不能打开源文件'`類定義_S7'进行读取。", nullptr},
    {229, false, "不能打开目标文件'`類定義_S7'进行读写。", nullptr},
    {230, false, "不能打开临时文件进行读写。", nullptr},
    {231, false, "内嵌汇编数据定义不能超过32个字节。", nullptr},
    {232, false, "内嵌汇编数据定义不能使用标签偏移。", nullptr},
    {233, false, "文件中有无效字符。ASC码:4294967153。", nullptr},
    {234, false, "字符串没有结束。", nullptr},
    {235, false, "转义符'\\'后面不能是汉字。", nullptr},
    {236, false, "不能读取源文件'`類定義_S7'。", nullptr},
    {237, false, "续行符'\\'后面不能有任何内容。", nullptr},
    {238, false, "自定义错误:`類定義_S7", nullptr},
    {239, false, "'`類定義_S7'不是一个有效的预处理命令。", nullptr},
    {240, false, "'#include'后面没有文件名。", nullptr},
    {241, false, "'#include'后面的文件名必须写在双引号或尖括号内。", nullptr},
    {242, false, "文件名不能为空字符串。", nullptr},
    {243, false, "找不到包含文件'`類定義_S7'。", nullptr},
    {244, false, "不能打开包含文件'`類定義_S7'进行读取。", nullptr},
    {245, false, "文件嵌套包含的层数超过128层。", nullptr},
    {246, false, "文件名后面不能再有其他内容。", nullptr},
    {247, false, "'struct'后面缺少标识符。", nullptr},
    {248, false, "没有与'('相对应的')'。", nullptr},
    {249, false, "'struct':同名的参数已经存在。", nullptr},
    {250, false, "为宏'struct'提供的实参个数太多。", nullptr},
    {251, false, "为宏'struct'提供的实参个数太少。", nullptr},
    {252, false, "'struct'是一个带参数的宏，必须为其提供实参。", nullptr},
    {253, false, "'struct'是保留符号，不能做为宏名。", nullptr},
    {254, false, "标识符后面不能再有其他内容。", nullptr},
    {255, false, "缺少'#endif'。", nullptr},
    {256, false, "'#struct'后面不能再有其他内容。", nullptr},
    {257, false, "没有与'#struct'相对应的'#if'。", nullptr},
    {258, false, "'#struct'后面缺少条件表达式。", nullptr},
    {259, false, "表达式尚未结束。", nullptr},
    {260, false, "'[]'运算符的左边不能是类成员指针。", nullptr},
    {261, false, "'delete'右边不能是类成员指针。", nullptr},
    {262, false, "只能在全局空间中使用extern \"C\"。", nullptr},
    {263, false, "'`類定義_S7'是预编译头文件，必须位于其他语句的前面。", nullptr},
    {264, false, "不能打开预编译头文件'`類定義_S7'进行读取。", nullptr},
    {265, false, "不能读取预编译头文件'`類定義_S7'。", nullptr},
    {266, false, "'`類定義_S7'不是一个有效的预编译头文件。", nullptr},
    {267, false, "不能识别预编译头文件'`類定義_S7'的版本。", nullptr},
    {268, false, "语法嵌套的层次太多。", nullptr},
    {269, true, "'new'类有多个默认构造函数。", "请参看该类的定义。"},
    {270, false, "基类修饰词重复或冲突。", nullptr},
    {271, true, "'new'虚基类的虚函数在多个派生类中有不同的实现。", "请参看该虚函数的另一处定义。"},
    {272, false, "'`類定義_S7':析构函数不能为纯虚函数。", nullptr},
    {273, true, "'new':不能调用纯虚函数。", "请参看该虚函数的定义。"},
    {274, false, "'operator `類定義_S7'不能做为类型别名。", nullptr},
};

// Codes whose errors concern files rather than a place in the source.
const std::set<uint32_t> NoLocationCodes = {191, 192, 194, 228, 229, 230, 236, 244};

// Gathers what ComposeDiagnostic returns and writes. Index i of the three arrays belongs to
// lines[i], and the count tells how many entries have meaning.
struct Composed {
    int count = 0;
    std::vector<std::string> lines;
    // The zeros match no expected location, so an entry that the composer leaves untouched shows
    // up as a failure.
    int32_t files[5] = {0, 0, 0, 0, 0};
    int32_t lineNumbers[5] = {0, 0, 0, 0, 0};
    int32_t columns[5] = {0, 0, 0, 0, 0};
};

Composed Compose(const ErrorRecord& e) {
    Composed c;
    // The arrays are handed over as bare pointers, so the composer cannot see their length of
    // five. The tests here expect two lines at most.
    c.count = ComposeDiagnostic(e, c.lines, c.files, c.lineNumbers, c.columns);
    return c;
}

// A record with every text and number field filled and an int(void) function
// type; the related symbol only when asked for, so that codes that do not
// read it are composed without one.
ErrorRecord RepresentativeRecord(uint32_t code, SymbolRecord* related) {
    ErrorRecord e;
    // Sets the code and the place. The remaining fields are assigned afterwards, so they hold
    // whatever this call writes.
    SetErrorAt(e, code, RecordFile, RecordLine, RecordColumn);
    e.firstText = FirstText;
    e.secondText = SecondText;
    e.number = Number;
    // Only the pointer is stored, so the symbol must stay alive until the record has been
    // composed. Null is allowed and used for codes that need no symbol.
    e.relatedSymbol = related;
    e.type = MakeFundamentalType(KindInt);
    e.type.modifiers.emplace_back(ModFunction, 1);
    return e;
}

// Returned by value so that each test owns its symbol. The caller must keep it in a variable,
// because the records point to it.
SymbolRecord RelatedSymbol() {
    SymbolRecord s;
    s.name = RelatedName;
    // The place of definition is where the second line of a message is expected to point.
    s.definitionFile = RelatedFile;
    s.definitionLine = RelatedLine;
    return s;
}

TEST(MessageCatalogue, EveryCodeFrom91To274ComposesItsExactTextAndLocations) {
    // 274 - 91 + 1 = 184 rows. Adding a code to this range means adding a row here, or the test
    // stops before it composes anything.
    ASSERT_EQ(sizeof(Cases) / sizeof(Cases[0]), 274u - 91u + 1u);
    SymbolRecord related = RelatedSymbol();
    for (const CatalogueCase& k : Cases) {
        // Names the code in any failure inside this pass of the loop, since the checks themselves
        // show only texts and numbers.
        SCOPED_TRACE("code " + std::to_string(k.code));
        // Rows that do not need the symbol get null, which proves that composing them does not
        // depend on one.
        Composed c = Compose(RepresentativeRecord(k.code, k.needsRelated ? &related : nullptr));
        int expectedCount = k.line2 ? 2 : 1;
        // A fatal check, because the code below indexes the lines. A wrong count ends the whole
        // test here, so later rows are not compared.
        ASSERT_EQ(c.count, expectedCount);
        ASSERT_EQ(c.lines.size(), static_cast<size_t>(expectedCount));
        EXPECT_EQ(c.lines[0], k.line1);
        // All three numbers are -1 for these codes although the record holds a full location. The
        // set is narrower than "anything about files": code 243, an include file not found, keeps
        // its place in the source, while code 244, one that cannot be opened, has none.
        if (NoLocationCodes.count(k.code)) {
            EXPECT_EQ(c.files[0], -1);
            EXPECT_EQ(c.lineNumbers[0], -1);
            EXPECT_EQ(c.columns[0], -1);
        } else {
            EXPECT_EQ(c.files[0], RecordFile);
            // The record's line and column are unsigned and the composed ones signed, so the cast
            // lets the comparison work on one type.
            EXPECT_EQ(c.lineNumbers[0], static_cast<int32_t>(RecordLine));
            EXPECT_EQ(c.columns[0], static_cast<int32_t>(RecordColumn));
        }
        // The second line takes its file and line from the related symbol, not from the record: 3
        // and 12 instead of 2 and 30.
        if (k.line2) {
            EXPECT_EQ(c.lines[1], k.line2);
            EXPECT_EQ(c.files[1], RelatedFile);
            EXPECT_EQ(c.lineNumbers[1], RelatedLine);
            EXPECT_EQ(c.columns[1], -1);
        }
    }
}

// Plain fields as the lexer and the preprocessor hand them over.
TEST(MessageCatalogue, NumbersCharactersAndRawTextsPrintAsGiven) {
    // Holds just the fields these codes read. The related symbol, second text and type of the
    // record keep their defaults.
    struct RawCase {
        uint32_t code;
        const char* firstText;
        uint32_t number;
        const char* line1;
    };
    // The rows test how one number is read: 0x71 is 113, the letter q, and 0x81 prints as 129.
    // 0xFFFFFFFF becomes 4294967295 for code 141 but -1 for code 162. The path with backslashes
    // and a space must come out unchanged.
    const RawCase raw[] = {
        {139, "", 0x71, "'\\q'不是一个有效的转义符。"},
        {141, "", 0xFFFFFFFFu, "ASCII码值'4294967295'超出了范围。"},
        {153, "", 2, "第2个参数的默认实参类型与形参不匹配。"},
        {162, "", 0xFFFFFFFFu, "'-1':相同的case条件值已经存在。"},
        {162, "", 0, "'0':相同的case条件值已经存在。"},
        {233, "", 0x81, "文件中有无效字符。ASC码:129。"},
        {238, "abc", 0, "自定义错误:abc"},
        {239, "pragmx", 0, "'pragmx'不是一个有效的预处理命令。"},
        {228, "C:\\src\\a b.cpp", 0, "不能打开源文件'C:\\src\\a b.cpp'进行读取。"},
    };
    for (const RawCase& k : raw) {
        SCOPED_TRACE("code " + std::to_string(k.code));
        ErrorRecord e;
        SetErrorAt(e, k.code, RecordFile, RecordLine, RecordColumn);
        e.firstText = k.firstText;
        e.number = k.number;
        Composed c = Compose(e);
        // Stops before lines[0] is read if the composer gave no line.
        ASSERT_EQ(c.count, 1);
        EXPECT_EQ(c.lines[0], k.line1);
    }
}

TEST(MessageCatalogue, CodesOutsideTheCatalogueGiveTheUnknownErrorLine) {
    struct UnknownCase {
        uint32_t code;
        const char* line1;
    };
    // The values just outside the range on both sides, 0 and 275, and the largest one, which shows
    // that the code is printed as a signed number: 0xFFFFFFFF becomes -1.
    const UnknownCase unknown[] = {
        {0, "未知错误0"},
        {275, "未知错误275"},
        {0xFFFFFFFFu, "未知错误-1"},
    };
    for (const UnknownCase& k : unknown) {
        SCOPED_TRACE("code " + std::to_string(k.code));
        // The table lookup reports an unknown code with null; the composer then has to supply the
        // fallback line itself.
        EXPECT_EQ(FindMessageText(k.code), nullptr);
        Composed c = Compose(RepresentativeRecord(k.code, nullptr));
        ASSERT_EQ(c.count, 1);
        ASSERT_EQ(c.lines.size(), 1u);
        EXPECT_EQ(c.lines[0], k.line1);
        // An unknown code keeps the location of its record, unlike the file codes whose numbers
        // are replaced with -1.
        EXPECT_EQ(c.files[0], RecordFile);
        EXPECT_EQ(c.lineNumbers[0], static_cast<int32_t>(RecordLine));
        EXPECT_EQ(c.columns[0], static_cast<int32_t>(RecordColumn));
    }
}

// Every code has its entry, and every code composes into nonempty lines with
// no field piece left over.
TEST(MessageCatalogue, EveryCodeFrom1To274HasAnEntryAndComposes) {
    // Handed to all the codes in this test, because for 1 to 90 no table here says which of them
    // read it.
    SymbolRecord related = RelatedSymbol();
    for (uint32_t code = 1; code <= 274; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const MessageText* text = FindMessageText(code);
        // Fatal, since the entry is read through this pointer on the next line and again after
        // composing.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->code, code);
        Composed c = Compose(RepresentativeRecord(code, &related));
        ASSERT_GE(c.count, 1);
        ASSERT_LE(c.count, 2);
        ASSERT_EQ(c.lines.size(), static_cast<size_t>(c.count));
        // The entry decides the number of lines: a null line2 means one line, anything else two.
        EXPECT_EQ(c.count, text->line2 ? 2 : 1);
        for (const std::string& line : c.lines) {
            EXPECT_FALSE(line.empty());
            // A percent sign starts a field piece in the templates. None of the representative
            // texts contains one, so any that is left in a line is a piece that was not replaced.
            EXPECT_EQ(line.find('%'), std::string::npos) << line;
        }
    }
}

// Each block holds every code of its range once, in order, and its templates
// use only the field pieces the composer knows.
void CheckBlock(const MessageText* block, size_t count, uint32_t first, uint32_t last) {
    // For 91 to 180 this is 90 entries and for 181 to 274 it is 94, which together make the 184
    // codes. A failure here returns from this helper only; the caller goes on to the next block.
    ASSERT_EQ(count, last - first + 1);
    for (size_t i = 0; i < count; ++i) {
        const MessageText& m = block[i];
        SCOPED_TRACE("code " + std::to_string(m.code));
        // Tying the code to its index proves order, absence of gaps and absence of duplicates in
        // one check: entry 0 of the first block must be 91 and entry 89 must be 180.
        EXPECT_EQ(m.code, first + i);
        // Must come before the next check, which reads the first character through this pointer.
        ASSERT_NE(m.line1, nullptr);
        EXPECT_NE(m.line1[0], '\0');
        if (m.line2) {
            EXPECT_NE(m.line2[0], '\0');
        }
        // Both templates go through the same scan; a null line2 is skipped.
        for (const char* line : {m.line1, m.line2}) {
            if (!line) continue;
            // Moves past the percent sign and its letter to the next piece. Searching byte by byte
            // works in GBK text, because the second byte of a character is 0x40 or higher and so
            // cannot be 0x25, the percent sign.
            for (const char* p = line; (p = std::strchr(p, '%')) != nullptr; p += 2) {
                // The test for the end of the text has to come first. strchr also finds the
                // terminating zero of its list, so a percent sign at the very end would otherwise
                // count as known and the step of two would run past the string.
                if (p[1] == '\0' || !std::strchr("NMTRDUC", p[1])) {
                    ADD_FAILURE() << "unknown field piece in " << line;
                    // Leaves the scan of this line, because after a piece without a letter a step
                    // of two would go beyond the terminator.
                    break;
                }
            }
        }
    }
}

TEST(MessageCatalogue, BlocksHoldTheirRangeInOrderWithKnownPieces) {
    // The two ranges meet at 180 and 181, so together they cover the same codes as the table of
    // expected lines above.
    CheckBlock(MessageTexts91To180, MessageTexts91To180Count, 91, 180);
    CheckBlock(MessageTexts181To274, MessageTexts181To274Count, 181, 274);
}

}  // namespace
