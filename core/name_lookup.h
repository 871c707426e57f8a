// Name lookup: finds the record a name stands for, in one of several modes.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/symbol_record.h"

// Intermediate classes between a class searched and the class holding a member:
// first the class directly derived from the holder, last a direct base of the
// class searched; empty for a member of the class itself or of a direct base.
using BasePath = std::vector<SymbolRecord*>;

// What a search below one class found: the record, or the ambiguity; the direct
// base a deeper hit came through (null when the class's own direct bases gave
// it); the virtual base passed and the number of virtual steps.
struct BaseSearchAnswer {
    SymbolRecord* hit = nullptr;
    bool ambiguous = false;
    SymbolRecord* via = nullptr;
    SymbolRecord* virtualBase = nullptr;
    uint32_t virtualSteps = 0;
    const EnumeratorEntry* entry = nullptr;
};

// A search through the base graph below a class. Each class is answered once
// per search, so a virtual base shared by many paths is searched once. Where
// several direct bases give hits, they must all come through one shared virtual
// base; the one with fewer virtual steps wins, the earlier one on a tie.
class BaseGraphSearch {
public:
    // Answers a class from its own direct bases. True when that settles it (a
    // hit, an ambiguity, nothing to search); false to search each base below.
    using Probe = std::function<bool(SymbolRecord& cls, BaseSearchAnswer& answer)>;

    explicit BaseGraphSearch(Probe probe) : probe_(std::move(probe)) {}
    // The answer for cls; a class met again while its own bases are being searched
    // (a cycle in malformed input) finds nothing there.
    const BaseSearchAnswer& Search(SymbolRecord* cls);
    // Appends the intermediate classes of the hit found below cls, in BasePath
    // order (from the class derived from the holder to a direct base of cls).
    void AppendPath(const SymbolRecord* cls, BasePath& path) const;

private:
    // Takes a hit found below the direct base `entry`; false when it makes the
    // answer ambiguous.
    static bool Offer(BaseSearchAnswer& answer, const BaseEntry& entry,
                      const BaseSearchAnswer& below);

    struct Entry {
        BaseSearchAnswer answer;
        bool complete = false;  // false while the class's bases are being searched
    };
    Probe probe_;
    std::unordered_map<const SymbolRecord*, Entry> answers_;
};

// The lookup modes.
enum LookupMode : uint32_t {
    LookupMembers = 0,         // the scope's own names and enumerators
    LookupInherited = 1,       // as 0, then the base classes
    LookupTypeName = 2,        // template parameters, the scope, outwards through using-directives
    LookupInitialiser = 3,     // a constructor initialiser: members, virtual bases, direct bases
    LookupUnqualified = 4,     // template parameters, then scope by scope outwards
    LookupDirectBase = 5,      // a direct base class by name
    LookupTypeNameInherited = 6,  // as 2, and the bases of the nearest class
};

// Template parameter scopes being parsed: pointers to templates' child lists,
// whose leading children are the parameters. Only the top is searched.
extern std::deque<std::list<SymbolRecord>*> TemplateParameterStack;

// Pops the top parameter list when `flag` is set and the stack is not empty.
void PopTemplateParameterList(uint8_t flag);
// Empties the template parameter stack.
void ResetNameLookup();

// Finds `name` from `scope` in `mode`. An enumerator gives its enum, with the entry
// stored in *enumerator; a member found in a base fills `path`; an ambiguous base
// lookup sets *ambiguous (required in modes 1, 4 and 6) and gives null.
SymbolRecord* LookupName(const char* name, SymbolRecord* scope, uint32_t mode,
                         const EnumeratorEntry** enumerator, BasePath* path, uint8_t* ambiguous);
// LookupName in the scope's own names and enumerators alone (mode 0), with
// nothing reported besides the record.
inline SymbolRecord* LookupOwnName(const char* name, SymbolRecord* scope) {
    return LookupName(name, scope, LookupMembers, nullptr, nullptr, nullptr);
}

// Searches the bases of `cls` for `name`; two hits not shared through one virtual
// base are ambiguous. Reports the virtual base passed and how many virtual steps.
SymbolRecord* FindInBaseClasses(const char* name, SymbolRecord* cls, BasePath* path,
                                uint8_t* ambiguous, SymbolRecord** virtualBase,
                                uint32_t* virtualSteps, const EnumeratorEntry** enumerator);

// Walks outwards from `scope` through using-directives, using-declarations and the
// enclosing scopes' names; with `searchBases`, also the bases of the first class met.
SymbolRecord* FindThroughUsingDirectives(const char* name, SymbolRecord* scope, bool searchBases);

// The template's name inside a template-instance name; any other name unchanged.
std::string GetTemplateBaseName(const std::string& name);

// a without one leading "~" and b have the same template base name.
bool NamesMatchIgnoringTilde(const std::string& a, const std::string& b);
