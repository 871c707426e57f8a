// TypeDesc and TypeModifier: every type the compiler handles is a head
// (category and base) plus a modifier chain read from the declared name outwards.
// Include core/param_desc.h to work with a function modifier's parameter list.
#pragma once
#include <cstdint>
#include <vector>

struct SymbolRecord;
struct ExprNode;
struct ParamDesc;

// The base of a fundamental type.
enum FundamentalKind : uint32_t {
    KindVoid = 1,
    KindBool = 2,
    KindFloat = 3,
    KindDouble = 4,
    KindChar = 5,
    KindUnsignedChar = 6,
    KindShort = 7,
    KindUnsignedShort = 8,
    KindInt = 9,
    KindUnsignedInt = 10,
    KindLong = 11,
    KindUnsignedLong = 12,
};

// What a TypeDesc's base word holds.
enum TypeCategory : uint32_t {
    CategoryNone = 0,              // no type given yet
    CategoryFundamental = 1,       // base = FundamentalKind
    CategoryRecord = 2,            // base = class or enum record
    CategoryTemplateParameter = 3, // base = unbound template type parameter record
    CategoryDependentMember = 4,   // member type named through a template; no base
    CategoryTemplateInstance = 5,  // base = class template record, arguments in the list
    CategoryTemplateName = 6,      // base = template record named in an expression
};

enum ModifierKind : uint32_t {
    ModPointer = 0,
    ModReference = 1,
    ModConst = 2,
    ModVolatile = 3,
    ModFunction = 4,
    ModArray = 5,
    ModBitField = 6,
    ModClassMember = 7,  // a pointer to member is [pointer, class member]
};

// Function modifier argument word: calling convention in the low 16 bits.
constexpr uint32_t CallCdecl = 1;
constexpr uint32_t CallStdcall = 2;
constexpr uint32_t CallConventionMask = 0xFFFF;
constexpr uint32_t ConstMemberFunctionBit = 0x10000;
constexpr int32_t UnknownArrayBound = -1;

// One word read as a number or as a non-owning record pointer, by context.
union RecordOrWord {
    uint32_t word;
    int32_t number;
    SymbolRecord* record;
};

struct TypeModifier {
    uint32_t kind = ModPointer;
    std::vector<ParamDesc> parameters;  // function modifiers only; "." entry last
    // function: convention | ConstMemberFunctionBit; array: count or -1;
    // bit field: width; class member: the class record.
    RecordOrWord argument{0};
    // class-member modifiers: the base classes from an object's class to the member's class
    std::vector<SymbolRecord*> memberPath;

    TypeModifier();
    explicit TypeModifier(uint32_t kind, uint32_t argumentWord = 0);
    TypeModifier(const TypeModifier&);
    TypeModifier(TypeModifier&&) noexcept;
    TypeModifier& operator=(const TypeModifier&);
    TypeModifier& operator=(TypeModifier&&) noexcept;
    ~TypeModifier();
};

struct TypeDesc {
    uint32_t category = CategoryNone;
    RecordOrWord base{0};                 // FundamentalKind or record, by category
    std::vector<ExprNode> templateArgs;   // category 5 only; NodeTypeArgument nodes for type args
    std::vector<TypeModifier> modifiers;  // element 0 is what the declared entity is

    TypeDesc();
    TypeDesc(const TypeDesc&);
    TypeDesc(TypeDesc&&) noexcept;
    TypeDesc& operator=(const TypeDesc&);
    TypeDesc& operator=(TypeDesc&&) noexcept;
    ~TypeDesc();
};

// A fundamental type with no modifiers.
TypeDesc MakeFundamentalType(uint32_t kind);
// A class or enum type with no modifiers.
TypeDesc MakeRecordType(SymbolRecord* record);

// Makes both lists empty; category and base are the caller's to set.
void ConstructTypeDesc(TypeDesc& t);
// Copy-constructs dst from src: head, deep copies of arguments and modifiers.
void CopyTypeDesc(TypeDesc& dst, const TypeDesc& src);
// Assigns every field; both lists take the source's length.
void AssignTypeDesc(TypeDesc& dst, const TypeDesc& src);
// Assigns category, base and template arguments; dst keeps its own modifiers.
void AssignTypeDescHead(TypeDesc& dst, const TypeDesc& src);
// Destroys the modifiers and then the template arguments, leaving both empty.
void DestroyTypeDesc(TypeDesc& t);
// TypeModifier initialiser: empties the parameter list and the member path.
void ClearTwoVectors(TypeModifier& m);
