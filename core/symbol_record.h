// SymbolRecord: every named entity and scope, in one tree rooted at GlobalSpace.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/deep_ptr.h"
#include "core/expr_node.h"
#include "core/function_body_record.h"
#include "core/token.h"
#include "core/type_desc.h"

struct ScopeEvent;

enum SymbolKind : uint32_t {
    SymGlobalSpace = 0,
    SymNamespace = 1,
    SymVariable = 2,          // variable, data member, parameter or function
    SymClass = 3,             // class, struct or union
    SymTypedef = 4,
    SymEnum = 5,
    SymBlock = 6,
    SymUsingDeclaration = 7,  // alias of a class member with its own access
    SymLabel = 8,
    SymClassTemplate = 9,
    SymFunctionTemplate = 10,
    SymTemplateTypeParam = 11,
    SymTemplateValueParam = 12,
    SymFailedInstance = 14,
};

enum AccessKind : uint32_t { AccessPublic = 0, AccessPrivate = 1, AccessProtected = 2 };

// A record's state: declared only, or defined (a class from the moment its body
// is parsed, an enum with its enumerator list, a template once defined).
enum SymbolState : uint32_t { StateDeclared = 0, StateDefined = 1 };

// Flags word bits (the low ones are the declaration specifiers).
constexpr uint32_t FlagExplicit = 0x1;
constexpr uint32_t FlagVirtual = 0x2;
constexpr uint32_t FlagExtern = 0x4;
constexpr uint32_t FlagInline = 0x8;
constexpr uint32_t FlagAuto = 0x10;
constexpr uint32_t FlagRegister = 0x20;
constexpr uint32_t FlagMutable = 0x40;
constexpr uint32_t FlagStatic = 0x80;
constexpr uint32_t FlagCLinkage = 0x100;
constexpr uint32_t FlagPureVirtual = 0x800;
constexpr uint32_t FlagAbstract = 0x1000;
constexpr uint32_t FlagReached = 0x2000;

// One direct base of a class.
struct BaseEntry {
    uint32_t access = AccessPublic;
    SymbolRecord* baseClass = nullptr;
    uint32_t offsetOrVirtualIndex = 0;  // sub-object offset, or index among direct virtual bases
    uint32_t slotIndex = 0;             // first slot of the base's slot-block copy
    int32_t primarySlotIndex = -1;      // first copy when the block is copied twice
    uint32_t virtualBaseIndex = 0;      // start of the base's block of virtual-base entries
    uint8_t isVirtual = 0;
};

// An enumerator, kept in the scope that encloses its enum.
struct EnumeratorEntry {
    std::string name;
    int32_t value = 0;
    SymbolRecord* owningEnum = nullptr;
};

// Placement of one virtual base of a completed class.
struct VirtualBasePlacement {
    uint32_t offset = 0;                // offset of the virtual base in the class
    uint32_t slotPosition = 0;          // its slot-block copy, relative to the first slot
    uint32_t virtualBasePosition = 0;   // its own block, relative to the first entry
};

// What a friend declaration names.
enum FriendKind : uint32_t { FriendClass = 0, FriendFunction = 1 };

// One friend declaration of a class.
struct FriendRecord {
    SymbolRecord* resolved = nullptr;  // null while unresolved
    uint32_t kind = FriendClass;       // FriendKind
    std::string name;                  // emptied once resolved
    SymbolRecord* scope = nullptr;     // where the name is looked up
    TypeModifier functionModifier;     // a function friend's parameters and argument word
};

// The children of a record, by value. Copying and destroying a list walk the
// whole tree below it with work lists of their own rather than recursing once
// per level, so that trees of any depth (the precompiled-header and debug
// loaders can build deeply nested ones) never exhaust the stack.
class ChildList : public std::list<SymbolRecord> {
public:
    ChildList() = default;
    ChildList(const ChildList& source);
    ChildList(ChildList&& source) = default;
    ChildList& operator=(const ChildList& source);
    ChildList& operator=(ChildList&& source) = default;
    ~ChildList();

private:
    // Fills `target` (empty) with copies of the trees of `source`.
    static void CopyTrees(ChildList& target, const ChildList& source);
};

// A record's place in the overload chain of the scope whose child list holds
// it: the same-named children of that list, in list order. Only
// AppendChildRecord, RemoveChildRecord and RebuildChildNameMap set it; a copied
// record starts outside any chain, and assigning a record keeps the target's
// place (a listed record's name does not change).
struct SameNameLinks {
    SymbolRecord* scope = nullptr;     // the scope of the chain; null outside any chain
    SymbolRecord* previous = nullptr;  // the same-named child before, null for the first
    SymbolRecord* next = nullptr;      // the same-named child after, null for the last
    uint32_t order = 0;                // grows along the list: compares places in it
    SameNameLinks() = default;
    SameNameLinks(const SameNameLinks&) {}
    SameNameLinks& operator=(const SameNameLinks&) { return *this; }
};

// The name map's entry for one name among a scope's children.
struct ChildNameEntry {
    SymbolRecord* first = nullptr;  // the first child entered under the name; null when none
    SymbolRecord* last = nullptr;   // the end of the name's overload chain; null when none
};

// A template's instances (its recordList) by name: where the first instance of
// each name stands in the list, for the first `indexed` entries. Filled on
// demand by FindTemplateInstance and emptied with the list.
struct InstanceNameIndex {
    std::unordered_map<std::string, size_t> firstPosition;
    size_t indexed = 0;
};

struct SymbolRecord {
    uint32_t kind = SymGlobalSpace;
    uint32_t access = AccessPublic;
    uint32_t defaultAccess = AccessPublic;
    std::string name;
    int32_t definitionFile = -1;
    int32_t definitionLine = -1;
    uint32_t state = StateDeclared;    // SymbolState
    SymbolRecord* parent = nullptr;
    std::vector<BaseEntry> bases;
    // Children by value in declaration order; a std::list so they never move.
    // A copied record's children keep their parent pointers and its name map
    // still points at the source's children until RebuildChildNameMap, which
    // also comes before anything is appended to a list replaced wholesale.
    ChildList children;
    std::unordered_map<std::string, ChildNameEntry> nameMap;  // by child name
    SameNameLinks sameName;            // the place among the parent's same-named children
    // The template instances among the children, by template base name: each
    // entry ends a chain through their sameTemplate links, in list order.
    std::unordered_map<std::string, ChildNameEntry> instanceMap;
    SameNameLinks sameTemplate;        // the place among the parent's instances of one template
    uint32_t nextChildOrder = 0;       // the order the next child linked at the end takes
    int32_t address = -1;              // size, offset or code position by kind; -1 unplaced
    uint32_t secondWord = 0;           // by kind: CodeSize, BitFieldMask, BitFieldFreeBits
    uint32_t unionFlag = 0;
    TypeDesc type;
    uint32_t flags = 0;
    uint32_t firstSlot = 0;
    uint32_t slotCount = 0;
    std::vector<uint32_t> slotPositions;
    uint32_t firstVirtualBaseEntry = 0;
    uint32_t virtualBaseEntryCount = 0;
    uint8_t hasVirtualBases = 0;
    uint32_t sizeWithoutVirtualBases = 0;
    std::map<SymbolRecord*, VirtualBasePlacement> virtualBaseMap;
    std::vector<EnumeratorEntry> enumerators;
    // by kind: StorageSection, LabelNumber, UsingTarget, InstanceTemplate,
    // DeducibleFlag, DeducingParameter
    RecordOrWord sectionWord{0};
    std::vector<SymbolRecord*> recordList;
    InstanceNameIndex instancesByName;  // a template's recordList by name
    std::vector<SymbolRecord*> usingDirectives;
    std::vector<FriendRecord> friends;
    std::vector<Token> savedTokens;
    std::vector<Token> secondSavedTokens;  // DefaultArgumentTokens
    ExprNode valueNode;
    DeepPtr<FunctionBodyRecord> pendingBody;
};

// The second word's readings, by kind: the code size of a function or block,
// the bit mask of a bit-field member inside its 32-bit word, and for a class
// while its members are placed the free bits of the current bit-field unit.
inline uint32_t& CodeSize(SymbolRecord& r) { return r.secondWord; }
inline uint32_t CodeSize(const SymbolRecord& r) { return r.secondWord; }
inline uint32_t& BitFieldMask(SymbolRecord& r) { return r.secondWord; }
inline uint32_t BitFieldMask(const SymbolRecord& r) { return r.secondWord; }
inline uint32_t& BitFieldFreeBits(SymbolRecord& cls) { return cls.secondWord; }

// The section word's readings, by kind: a variable's or function's section
// (a SectionNumber; 0 while it has none), a label's label number, a
// using-declaration's target member, a class instance's template (null for an
// ordinary class), a function template's deducible flag, and a template
// parameter's deducing parameter: the index of the first function parameter
// whose type mentions it, NoDeducingParameter when none does.
constexpr int32_t NoDeducingParameter = -1;
inline uint32_t& StorageSection(SymbolRecord& r) { return r.sectionWord.word; }
inline uint32_t StorageSection(const SymbolRecord& r) { return r.sectionWord.word; }
inline uint32_t& LabelNumber(SymbolRecord& label) { return label.sectionWord.word; }
inline uint32_t LabelNumber(const SymbolRecord& label) { return label.sectionWord.word; }
inline SymbolRecord*& UsingTarget(SymbolRecord& alias) { return alias.sectionWord.record; }
inline SymbolRecord* UsingTarget(const SymbolRecord& alias) { return alias.sectionWord.record; }
inline SymbolRecord*& InstanceTemplate(SymbolRecord& cls) { return cls.sectionWord.record; }
inline SymbolRecord* InstanceTemplate(const SymbolRecord& cls) { return cls.sectionWord.record; }
inline uint32_t& DeducibleFlag(SymbolRecord& templ) { return templ.sectionWord.word; }
inline uint32_t DeducibleFlag(const SymbolRecord& templ) { return templ.sectionWord.word; }
inline int32_t& DeducingParameter(SymbolRecord& p) { return p.sectionWord.number; }
inline int32_t DeducingParameter(const SymbolRecord& p) { return p.sectionWord.number; }

// A template parameter's default: the tokens after "=" through the "," or ">"
// that ended it; empty when it has none.
inline std::vector<Token>& DefaultArgumentTokens(SymbolRecord& p) { return p.secondSavedTokens; }
inline const std::vector<Token>& DefaultArgumentTokens(const SymbolRecord& p) {
    return p.secondSavedTokens;
}

// The root of every symbol tree: SymGlobalSpace, named "`全局空間", no parent.
extern SymbolRecord GlobalSpace;
extern const char* const GlobalSpaceName;

// Numbers every "%.8X" anonymous internal name; never reset between compiles.
extern uint32_t AnonymousNameCounter;
// prefix + the counter as eight upper-case hex digits; advances the counter.
std::string MakeAnonymousName(const char* prefix);
extern const char* const AnonymousSymbolPrefix;  // "`無名符號_"
extern const char* const AnonymousClassPrefix;   // "`無名類_": a class defined without a name

// Classes whose bodies are being parsed, with the positions recorded against each.
extern std::map<SymbolRecord*, std::vector<SourcePosition>> ClassesBeingDefined;

// A caller's handle on a ClassesBeingDefined entry.
struct ClassRegistration {
    SymbolRecord* entry = nullptr;
    bool set = false;
};

// Empties every list and map; scalar fields are the creator's to set.
void ConstructSymbolRecord(SymbolRecord& r);
// Frees the pending body, the value node, the lists and the whole subtree.
void DestroySymbolRecord(SymbolRecord& r);
// Appends a child to `scope` with the scope's default access and parent set, at
// the end of its name's overload chain; FindChildByName does not see it before
// EnterChildName.
SymbolRecord& AppendChildRecord(SymbolRecord& scope, uint32_t kind, const std::string& name);
// Enters child under its name unless a child is already entered under it.
void EnterChildName(SymbolRecord& scope, SymbolRecord& child);
// Destroys the child and takes it out of the scope's list, chain and name map.
void RemoveChildRecord(SymbolRecord& scope, SymbolRecord& child);
// Gives a child of the scope a new name: it leaves the old name's map entry and
// chain, joins the new name's chain at its list place and is entered under the
// name unless the name is mapped already.
void RenameChildRecord(SymbolRecord& scope, SymbolRecord& child, const std::string& name);
// Moves `child` from `from`'s list to the end of `to`'s: it leaves `from`'s
// name map and overload chain and joins `to`'s (entered under its name unless
// the name is mapped already).
void MoveChildRecord(SymbolRecord& from, ChildList::iterator child, SymbolRecord& to);
// Rebuilds the name map and the overload chains from the child list (below too
// when recursive). Only children whose parent is the scope join a chain.
void RebuildChildNameMap(SymbolRecord& r, bool recursive);
SymbolRecord* FindChildByName(const SymbolRecord& scope, const std::string& name);
// The same for a null-terminated name, without making a string of it each time.
SymbolRecord* FindChildByName(const SymbolRecord& scope, const char* name);
// The first enumerator of that name in the scope: copies it to `entry` when given
// and returns its enum; null when none.
SymbolRecord* FindEnumerator(const SymbolRecord& scope, const std::string& name,
                             EnumeratorEntry* entry);
SymbolRecord* FindInSymbolList(const SymbolRecord& r, const std::string& name);
// The next record after r in its parent's child list with the same name (walks
// overloads): one step along r's overload chain, or a walk of the list for a
// record outside its parent's chains.
SymbolRecord* FindMemberNodeByName(const SymbolRecord& r);
// r and every later record of r's name in its parent's child list, in list order
// (r alone when it has no place there); along the chain, in time proportional
// to the overload set.
std::vector<SymbolRecord*> SameNamedRecordsFrom(SymbolRecord& r);
// As SameNamedRecordsFrom, for the later records whose names match r's under
// NamesMatchIgnoringTilde: along the chains of the base name and of its
// template's instances, in time proportional to them.
std::vector<SymbolRecord*> TemplateNamedRecordsFrom(SymbolRecord& r);
// The first of the template's instances (its recordList) named `name`, null when
// none; in constant time per call while the list only grows at its end (a list
// that shrank or was renamed in place is indexed anew).
SymbolRecord* FindTemplateInstance(SymbolRecord& templ, const std::string& name);
// The next record after r in its parent's child list whose name matches r's under
// NamesMatchIgnoringTilde (walks the instances of one template name).
SymbolRecord* FindMemberNodeTemplateName(const SymbolRecord& r);
// The class's destructor: its first child whose name begins with "~".
SymbolRecord* FindChildRecordInList(const SymbolRecord& cls);
// Creates a label record in the enclosing function and its StmtLabel statement.
SymbolRecord* CreateLabelSymbol(std::vector<ExprNode>& statements,
                                std::vector<ScopeEvent>& scopeEvents,
                                SymbolRecord* scope, const char* name, uint32_t labelNumber,
                                int32_t file, int32_t line);
void EnterClassRegistration(SymbolRecord* cls, ClassRegistration& handle);
void LeaveClassRegistration(ClassRegistration& handle);
// The FriendRecord destructor: frees its lists and name.
void DestroyDeclRecord(FriendRecord& f);
int32_t FindIndexOfValue(const std::vector<uint32_t>& values, uint32_t value);
int32_t FindIndexOfValueRef(const std::vector<uint32_t>& values, const uint32_t* value);

// Destroys the scope's children and empties its name maps.
void ClearChildRecords(SymbolRecord& scope);
// Clears the global space's subtree and restores its name and position; the
// debugger's state, whose tables point into the subtree, is reset with it.
void ResetGlobalSpace();
// Resets the core's global tables (the symbol tree, the class registrations and
// the template parameter stack, the definition markers).
void ResetCoreTables();
