#include "core/symbol_record.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "core/debugger_tables.h"
#include "core/definition_markers.h"
#include "core/internal_names.h"
#include "core/name_lookup.h"
#include "core/param_desc.h"
#include "core/statement_records.h"

const char* const GlobalSpaceName = "`全局空間";
const char* const AnonymousSymbolPrefix = "`無名符號_";
const char* const AnonymousClassPrefix = "`無名類_";

SymbolRecord GlobalSpace;
uint32_t AnonymousNameCounter = 0;
std::map<SymbolRecord*, std::vector<SourcePosition>> ClassesBeingDefined;
// Defined here, before the initialiser below, because ResetGlobalSpace resets it:
// objects of one file are constructed in the order they are defined.
DebuggerState Debugger;

namespace {
// Sets the global space's own fields once the library is loaded.
struct GlobalSpaceInit {
    GlobalSpaceInit() { ResetGlobalSpace(); }
} globalSpaceInit;
}  // namespace

namespace {
// A child list still to be filled during a copy, and the list it copies.
using PendingChildCopy = std::pair<ChildList*, const ChildList*>;
// The work list of the tree copy under way, or null: a child list copied as
// part of a record while it is set leaves itself to that list.
std::vector<PendingChildCopy>* PendingChildCopies = nullptr;
}  // namespace

ChildList::ChildList(const ChildList& source) : std::list<SymbolRecord>() {
    if (PendingChildCopies) PendingChildCopies->emplace_back(this, &source);
    else CopyTrees(*this, source);
}

ChildList& ChildList::operator=(const ChildList& source) {
    // Built apart first: the source may lie inside the tree being replaced.
    ChildList copy;
    CopyTrees(copy, source);
    swap(copy);
    return *this;
}

ChildList::~ChildList() {
    // Every descendant moves into one flat list before its record goes, so each
    // record is destroyed with no children left below it.
    std::list<SymbolRecord> doomed;
    doomed.splice(doomed.end(), *this);
    while (!doomed.empty()) {
        doomed.splice(doomed.end(), doomed.front().children);
        doomed.pop_front();
    }
}

void ChildList::CopyTrees(ChildList& target, const ChildList& source) {
    std::vector<PendingChildCopy> pending{{&target, &source}};
    std::vector<PendingChildCopy>* outer = PendingChildCopies;
    struct Restore {
        std::vector<PendingChildCopy>* outer;
        ~Restore() { PendingChildCopies = outer; }
    } restore{outer};
    PendingChildCopies = &pending;
    while (!pending.empty()) {
        PendingChildCopy next = pending.back();
        pending.pop_back();
        // Each copied record's own child list enters `pending`; list nodes never
        // move, so the entry stays valid until it is filled.
        for (const SymbolRecord& child : *next.second) next.first->push_back(child);
    }
}

std::string MakeAnonymousName(const char* prefix) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%.8X", AnonymousNameCounter++);
    return std::string(prefix) + digits;
}

void ConstructSymbolRecord(SymbolRecord& r) {
    r.name.clear();
    r.bases.clear();
    r.children.clear();
    r.nameMap.clear();
    r.instanceMap.clear();
    ConstructTypeDesc(r.type);
    r.slotPositions.clear();
    r.virtualBaseMap.clear();
    r.enumerators.clear();
    r.recordList.clear();
    r.instancesByName = InstanceNameIndex();
    r.usingDirectives.clear();
    r.friends.clear();
    r.savedTokens.clear();
    r.secondSavedTokens.clear();
    ConstructExprNode(r.valueNode);
    r.pendingBody.reset();
}

void DestroySymbolRecord(SymbolRecord& r) {
    r.pendingBody.reset();
    DestroyExprNode(r.valueNode);
    r.savedTokens.clear();
    r.secondSavedTokens.clear();
    r.friends.clear();
    r.usingDirectives.clear();
    r.recordList.clear();
    r.instancesByName = InstanceNameIndex();
    r.enumerators.clear();
    r.virtualBaseMap.clear();
    r.slotPositions.clear();
    DestroyTypeDesc(r.type);
    r.instanceMap.clear();
    r.nameMap.clear();
    r.children.clear();
    r.bases.clear();
    r.name.clear();
}

namespace {
// Whether the name is a template instance's.
bool IsInstanceName(const std::string& name) {
    return name.compare(0, TemplateInstancePrefixLength, TemplateInstancePrefix) == 0;
}

// Puts the child into the chain through `links` that ends at `last`, at the
// place its list order gives it.
void LinkInOrder(SameNameLinks SymbolRecord::*links, SymbolRecord*& last, SymbolRecord& scope,
                 SymbolRecord& child) {
    SymbolRecord* next = nullptr;
    SymbolRecord* previous = last;
    while (previous && previous->sameName.order > child.sameName.order) {
        next = previous;
        previous = (previous->*links).previous;
    }
    SameNameLinks& own = child.*links;
    own.scope = &scope;
    own.previous = previous;
    own.next = next;
    if (previous) (previous->*links).next = &child;
    if (next) (next->*links).previous = &child;
    else last = &child;
}

// Links the child, whose sameName.order is its list place, into its name's
// chain (and its template's, for an instance).
void LinkAtListPlace(SymbolRecord& scope, SymbolRecord& child) {
    LinkInOrder(&SymbolRecord::sameName, scope.nameMap[child.name].last, scope, child);
    if (IsInstanceName(child.name))
        LinkInOrder(&SymbolRecord::sameTemplate,
                    scope.instanceMap[GetTemplateBaseName(child.name)].last, scope, child);
}

// Puts the child, now the last of the scope's list, at the end of its chains.
void LinkAtChainEnd(SymbolRecord& scope, SymbolRecord& child) {
    child.sameName.order = scope.nextChildOrder++;
    LinkAtListPlace(scope, child);
}

// Leaves the child outside every chain.
void ClearChainPlace(SymbolRecord& child) {
    child.sameName.scope = nullptr;
    child.sameName.previous = nullptr;
    child.sameName.next = nullptr;
    child.sameTemplate.scope = nullptr;
    child.sameTemplate.previous = nullptr;
    child.sameTemplate.next = nullptr;
}

// Takes the child out of the chain through `links` whose end `last` holds.
void Unlink(SameNameLinks SymbolRecord::*links, SymbolRecord*& last, SymbolRecord& child) {
    SameNameLinks& own = child.*links;
    if (own.previous) (own.previous->*links).next = own.next;
    if (own.next) (own.next->*links).previous = own.previous;
    if (last == &child) last = own.previous;
    own.scope = nullptr;
    own.previous = nullptr;
    own.next = nullptr;
}

// Takes the child out of its chains in `scope`, keeping the entries' ends right.
void UnlinkFromChain(ChildNameEntry& entry, SymbolRecord& scope, SymbolRecord& child) {
    if (child.sameTemplate.scope == &scope) {
        auto instances = scope.instanceMap.find(GetTemplateBaseName(child.name));
        if (instances != scope.instanceMap.end()) {
            Unlink(&SymbolRecord::sameTemplate, instances->second.last, child);
            if (!instances->second.last) scope.instanceMap.erase(instances);
        }
    }
    if (child.sameName.scope != &scope) return;
    Unlink(&SymbolRecord::sameName, entry.last, child);
}
}  // namespace

SymbolRecord& AppendChildRecord(SymbolRecord& scope, uint32_t kind, const std::string& name) {
    scope.children.emplace_back();
    SymbolRecord& child = scope.children.back();
    child.kind = kind;
    child.name = name;
    child.parent = &scope;
    child.access = scope.defaultAccess;
    LinkAtChainEnd(scope, child);
    return child;
}

void EnterChildName(SymbolRecord& scope, SymbolRecord& child) {
    ChildNameEntry& entry = scope.nameMap[child.name];
    if (!entry.first) entry.first = &child;  // an entered child stays
}

namespace {

// Takes `child` out of its scope's name map and overload chain (the list keeps it).
void LeaveNameMap(SymbolRecord& scope, SymbolRecord& child) {
    auto mapped = scope.nameMap.find(child.name);
    if (mapped != scope.nameMap.end()) {
        ChildNameEntry& entry = mapped->second;
        if (entry.first == &child) entry.first = nullptr;
        UnlinkFromChain(entry, scope, child);
        if (!entry.first && !entry.last) scope.nameMap.erase(mapped);
    }
}

}  // namespace

void RemoveChildRecord(SymbolRecord& scope, SymbolRecord& child) {
    LeaveNameMap(scope, child);
    // A record removed is usually one just appended: searched from the end.
    for (auto it = scope.children.end(); it != scope.children.begin();) {
        if (&*--it != &child) continue;
        DestroySymbolRecord(*it);
        scope.children.erase(it);
        return;
    }
}

void RenameChildRecord(SymbolRecord& scope, SymbolRecord& child, const std::string& name) {
    LeaveNameMap(scope, child);
    child.name = name;
    if (child.parent == &scope) LinkAtListPlace(scope, child);
    EnterChildName(scope, child);
}

void MoveChildRecord(SymbolRecord& from, ChildList::iterator child, SymbolRecord& to) {
    SymbolRecord& moved = *child;
    LeaveNameMap(from, moved);
    to.children.splice(to.children.end(), from.children, child);
    moved.parent = &to;
    LinkAtChainEnd(to, moved);
    EnterChildName(to, moved);
}

void RebuildChildNameMap(SymbolRecord& r, bool recursive) {
    // Each map depends only on its own child list, so the records below are
    // taken from a work list in any order.
    std::vector<SymbolRecord*> pending{&r};
    while (!pending.empty()) {
        SymbolRecord& scope = *pending.back();
        pending.pop_back();
        scope.nameMap.clear();
        scope.instanceMap.clear();
        scope.nextChildOrder = 0;
        for (SymbolRecord& child : scope.children) {
            // A copied child still naming its source's parent is no member
            // of this list's chains, as the list walk does not find it there.
            if (child.parent == &scope) LinkAtChainEnd(scope, child);
            else ClearChainPlace(child);
            EnterChildName(scope, child);
            if (recursive) pending.push_back(&child);
        }
    }
}

SymbolRecord* FindChildByName(const SymbolRecord& scope, const std::string& name) {
    auto it = scope.nameMap.find(name);
    return it == scope.nameMap.end() ? nullptr : it->second.first;
}

SymbolRecord* FindChildByName(const SymbolRecord& scope, const char* name) {
    if (!name) return nullptr;
    static std::string key;  // keeps its storage from one lookup to the next
    key.assign(name);
    return FindChildByName(scope, key);
}

SymbolRecord* FindEnumerator(const SymbolRecord& scope, const std::string& name,
                             EnumeratorEntry* entry) {
    for (const EnumeratorEntry& e : scope.enumerators) {
        if (e.name == name) {
            if (entry) *entry = e;
            return e.owningEnum;
        }
    }
    return nullptr;
}

SymbolRecord* FindInSymbolList(const SymbolRecord& r, const std::string& name) {
    for (SymbolRecord* s : r.recordList)
        if (s && s->name == name) return s;
    return nullptr;
}

namespace {
// r's place in its parent's child list; false when it has none there.
bool FindPlaceInParent(const SymbolRecord& r, std::list<SymbolRecord>::iterator& place) {
    if (!r.parent) return false;
    std::list<SymbolRecord>& siblings = r.parent->children;
    for (place = siblings.begin(); place != siblings.end(); ++place)
        if (&*place == &r) return true;
    return false;
}

// The first record after r in its parent's child list that `matches` accepts.
template <typename Match>
SymbolRecord* FindNextSibling(const SymbolRecord& r, Match matches) {
    std::list<SymbolRecord>::iterator it;
    if (!FindPlaceInParent(r, it)) return nullptr;
    for (++it; it != r.parent->children.end(); ++it)
        if (matches(*it)) return &*it;
    return nullptr;
}
}  // namespace

namespace {
// Whether r's overload chain is the one of its parent's list: then the chain
// holds every same-named record of the list in list order.
bool ChainedInParent(const SymbolRecord& r) {
    return r.parent && r.sameName.scope == r.parent;
}
}  // namespace

std::vector<SymbolRecord*> SameNamedRecordsFrom(SymbolRecord& r) {
    std::vector<SymbolRecord*> records{&r};
    if (ChainedInParent(r)) {
        for (SymbolRecord* s = r.sameName.next; s; s = s->sameName.next) records.push_back(s);
        return records;
    }
    std::list<SymbolRecord>::iterator it;
    if (!FindPlaceInParent(r, it)) return records;
    for (++it; it != r.parent->children.end(); ++it)
        if (it->name == r.name) records.push_back(&*it);
    return records;
}

namespace {
// The records of the chain through `links` that ends at `last` and lie after
// the place `after` in the list, in list order.
std::vector<SymbolRecord*> ChainAfter(SameNameLinks SymbolRecord::*links, SymbolRecord* last,
                                      uint32_t after) {
    std::vector<SymbolRecord*> records;
    for (SymbolRecord* s = last; s && s->sameName.order > after; s = (s->*links).previous)
        records.push_back(s);
    std::reverse(records.begin(), records.end());
    return records;
}
}  // namespace

std::vector<SymbolRecord*> TemplateNamedRecordsFrom(SymbolRecord& r) {
    std::vector<SymbolRecord*> records{&r};
    if (ChainedInParent(r)) {
        // The names whose template base name is r's: that name itself (unless it
        // is an instance's) and its template's instances, two chains merged.
        SymbolRecord& scope = *r.parent;
        std::string base = GetTemplateBaseName(
            !r.name.empty() && r.name[0] == '~' ? r.name.substr(1) : r.name);
        std::vector<SymbolRecord*> plain, instances;
        auto named = scope.nameMap.find(base);
        if (!IsInstanceName(base) && named != scope.nameMap.end())
            plain = ChainAfter(&SymbolRecord::sameName, named->second.last, r.sameName.order);
        auto instanced = scope.instanceMap.find(base);
        if (instanced != scope.instanceMap.end())
            instances = ChainAfter(&SymbolRecord::sameTemplate, instanced->second.last,
                                   r.sameName.order);
        std::merge(plain.begin(), plain.end(), instances.begin(), instances.end(),
                   std::back_inserter(records), [](SymbolRecord* a, SymbolRecord* b) {
                       return a->sameName.order < b->sameName.order;
                   });
        return records;
    }
    std::list<SymbolRecord>::iterator it;
    if (!FindPlaceInParent(r, it)) return records;
    for (++it; it != r.parent->children.end(); ++it)
        if (NamesMatchIgnoringTilde(r.name, it->name)) records.push_back(&*it);
    return records;
}

SymbolRecord* FindMemberNodeByName(const SymbolRecord& r) {
    if (ChainedInParent(r)) return r.sameName.next;
    return FindNextSibling(r, [&](const SymbolRecord& s) { return s.name == r.name; });
}

SymbolRecord* FindMemberNodeTemplateName(const SymbolRecord& r) {
    return FindNextSibling(
        r, [&](const SymbolRecord& s) { return NamesMatchIgnoringTilde(r.name, s.name); });
}

SymbolRecord* FindTemplateInstance(SymbolRecord& templ, const std::string& name) {
    const std::vector<SymbolRecord*>& instances = templ.recordList;
    InstanceNameIndex& index = templ.instancesByName;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (index.indexed > instances.size()) index = InstanceNameIndex();
        for (; index.indexed < instances.size(); ++index.indexed)
            index.firstPosition.emplace(instances[index.indexed]->name, index.indexed);
        auto found = index.firstPosition.find(name);
        if (found == index.firstPosition.end()) return nullptr;
        if (instances[found->second]->name == name) return instances[found->second];
        index = InstanceNameIndex();  // an instance was renamed since it was indexed
    }
    return nullptr;
}

SymbolRecord* FindChildRecordInList(const SymbolRecord& cls) {
    for (const SymbolRecord& child : cls.children)
        if (!child.name.empty() && child.name[0] == '~') return const_cast<SymbolRecord*>(&child);
    return nullptr;
}

SymbolRecord* CreateLabelSymbol(std::vector<ExprNode>& statements,
                                std::vector<ScopeEvent>& scopeEvents, SymbolRecord* scope,
                                const char* name, uint32_t labelNumber, int32_t file,
                                int32_t line) {
    // Labels belong to the enclosing function, not to the block they stand in.
    SymbolRecord* function = scope;
    while (function && function->kind != SymVariable) function = function->parent;
    if (!function) function = scope;
    if (!function) return nullptr;

    std::string labelName = name ? std::string(name) : MakeAnonymousName(AnonymousSymbolPrefix);
    SymbolRecord& label = AppendChildRecord(*function, SymLabel, labelName);
    EnterChildName(*function, label);
    label.access = function->defaultAccess;
    label.definitionFile = file;
    label.definitionLine = line;
    label.address = -1;  // known only once the code is assembled
    LabelNumber(label) = labelNumber;

    ExprNode node;
    node.kind = StmtLabel;
    node.value.u32 = static_cast<uint32_t>(scopeEvents.size());
    node.count.record = &label;
    statements.push_back(std::move(node));

    ScopeEvent event;
    event.kind = EventLabelDefined;
    event.value.record = &label;
    scopeEvents.push_back(std::move(event));
    return &label;
}

void EnterClassRegistration(SymbolRecord* cls, ClassRegistration& handle) {
    ClassesBeingDefined.emplace(cls, std::vector<SourcePosition>());
    handle.entry = cls;
    handle.set = true;
}

void LeaveClassRegistration(ClassRegistration& handle) {
    if (handle.set) ClassesBeingDefined.erase(handle.entry);
    handle.set = false;
    handle.entry = nullptr;
}

void DestroyDeclRecord(FriendRecord& f) {
    ClearTwoVectors(f.functionModifier);
    f.name.clear();
}

int32_t FindIndexOfValue(const std::vector<uint32_t>& values, uint32_t value) {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return static_cast<int32_t>(i);
    return -1;
}

int32_t FindIndexOfValueRef(const std::vector<uint32_t>& values, const uint32_t* value) {
    return value ? FindIndexOfValue(values, *value) : -1;
}

void ClearChildRecords(SymbolRecord& scope) {
    scope.children.clear();
    scope.nameMap.clear();
    scope.instanceMap.clear();
    scope.nextChildOrder = 0;
}

void ResetGlobalSpace() {
    ClearChildRecords(GlobalSpace);
    GlobalSpace.enumerators.clear();
    GlobalSpace.recordList.clear();
    GlobalSpace.usingDirectives.clear();
    GlobalSpace.friends.clear();
    GlobalSpace.kind = SymGlobalSpace;
    GlobalSpace.name = GlobalSpaceName;
    GlobalSpace.definitionFile = -1;
    GlobalSpace.definitionLine = -1;
    GlobalSpace.parent = nullptr;
    // A C-linkage block left open by an unfinished compile must not reach the next one.
    GlobalSpace.flags = 0;
    Debugger = {};
}

void ResetCoreTables() {
    ResetGlobalSpace();
    ClassesBeingDefined.clear();
    ResetNameLookup();
    ResetDefinitionMarkers();
}
