// Name lookup: finds the record a name stands for, in one of several modes.
#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "core/symbol_record.h"

// Intermediate classes between a class searched and the class holding a member:
// first the class directly derived from the holder, last a direct base of the
// class searched; empty for a member of the class itself or of a direct base.
using BasePath = std::vector<SymbolRecord*>;

// Chooses among hits found through several direct bases: they must all come
// through one shared virtual base; the one with fewer virtual steps wins, the
// earlier one on a tie.
struct BaseHitChooser {
    SymbolRecord* via = nullptr;          // the direct base the winner came through
    SymbolRecord* virtualBase = nullptr;
    uint32_t virtualSteps = 0;
    BasePath path;

    enum Verdict { Ambiguous, Kept, Taken };
    // Offers a hit through `entry` with the recursion's virtual base, steps and path.
    Verdict Offer(const BaseEntry& entry, SymbolRecord* v, uint32_t steps, BasePath& hitPath);
    // Appends the winner's direct base to its path.
    void Finish() { path.push_back(via); }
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
