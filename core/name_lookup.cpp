#include "core/name_lookup.h"

#include <algorithm>

#include "core/internal_names.h"

std::deque<std::list<SymbolRecord>*> TemplateParameterStack;

namespace {

// The enumerator entry of that name in the scope itself, or null.
const EnumeratorEntry* FindEnumeratorEntry(const SymbolRecord& scope, const char* name) {
    for (const EnumeratorEntry& e : scope.enumerators)
        if (e.name == name) return &e;
    return nullptr;
}

// The scope's enumerator of that name as its enum, with the entry stored.
SymbolRecord* FindEnumeratorIn(const SymbolRecord& scope, const char* name,
                               const EnumeratorEntry** enumerator) {
    const EnumeratorEntry* e = FindEnumeratorEntry(scope, name);
    if (!e) return nullptr;
    if (enumerator) *enumerator = e;
    return e->owningEnum;
}

// The template parameter of that name among the leading parameter records of
// a template's or an instance's child list.
SymbolRecord* FindParameterInList(std::list<SymbolRecord>& children, const char* name) {
    for (SymbolRecord& p : children) {
        if (p.kind != SymTemplateTypeParam && p.kind != SymTemplateValueParam) break;
        if (p.name == name) return &p;
    }
    return nullptr;
}

// The innermost template parameter of that name.
SymbolRecord* FindTemplateParameter(const char* name) {
    if (TemplateParameterStack.empty() || !TemplateParameterStack.back()) return nullptr;
    return FindParameterInList(*TemplateParameterStack.back(), name);
}

// The first using-directive target of the scope that maps the name.
SymbolRecord* FindInUsingTargets(const SymbolRecord& scope, const char* name) {
    for (SymbolRecord* target : scope.usingDirectives)
        if (SymbolRecord* r = target ? FindChildByName(*target, name) : nullptr) return r;
    return nullptr;
}

// The enumerators of each using-directive target, in order: an enum's
// enumerators are members of its namespace, so a directive that brings in the
// namespace's names brings in theirs too.
SymbolRecord* FindEnumeratorInUsingTargets(const SymbolRecord& scope, const char* name,
                                           const EnumeratorEntry** enumerator) {
    for (SymbolRecord* target : scope.usingDirectives)
        if (SymbolRecord* r = target ? FindEnumeratorIn(*target, name, enumerator) : nullptr)
            return r;
    return nullptr;
}

// Name map, then enumerators.
SymbolRecord* FindOwnName(const SymbolRecord& scope, const char* name,
                          const EnumeratorEntry** enumerator) {
    if (SymbolRecord* r = FindChildByName(scope, name)) return r;
    return FindEnumeratorIn(scope, name, enumerator);
}

// One step of the unqualified walk (mode 4) in scope s.
SymbolRecord* FindInWalkScope(SymbolRecord& s, const char* name, bool& classSearched,
                              BasePath* path, uint8_t* ambiguous,
                              const EnumeratorEntry** enumerator, bool& failed) {
    SymbolRecord* r = nullptr;
    if (s.kind == SymClass && !classSearched) {
        classSearched = true;
        r = FindOwnName(s, name, enumerator);
        if (!r) {
            r = FindInBaseClasses(name, &s, path, ambiguous, nullptr, nullptr, enumerator);
            if (*ambiguous) {
                failed = true;
                return nullptr;
            }
        }
    } else if (s.kind == SymClass) {
        // An enclosing class of a nested class: its members are not visible here.
        r = FindEnumeratorIn(s, name, enumerator);
    } else {
        r = FindOwnName(s, name, enumerator);
    }
    if (!r) r = FindInSymbolList(s, name);
    if (!r) r = FindInUsingTargets(s, name);
    if (!r) r = FindEnumeratorInUsingTargets(s, name, enumerator);
    return r;
}

// Mode 4: template parameters, then scope by scope outwards. `hitScope` receives
// the scope of the walk at which the record was found.
SymbolRecord* LookupUnqualifiedName(const char* name, SymbolRecord* scope, BasePath* path,
                                    uint8_t* ambiguous, const EnumeratorEntry** enumerator,
                                    SymbolRecord*& hitScope) {
    hitScope = scope;
    if (SymbolRecord* p = FindTemplateParameter(name)) return p;
    bool startingBlocks = true;
    bool classSearched = false;
    for (SymbolRecord* s = scope; s; s = s->parent) {
        if (!startingBlocks && (s->kind == SymBlock || s->kind == SymVariable)) {
            // The locals of an enclosing function are not visible from a local
            // class; the bound parameters of an enclosing template instance are.
            for (; s && s->kind != SymNamespace && s->kind != SymGlobalSpace; s = s->parent) {
                SymbolRecord* p = s->kind == SymVariable ? FindParameterInList(s->children, name)
                                                         : nullptr;
                if (p) {
                    hitScope = s;
                    return p;
                }
            }
            if (!s) return nullptr;
        }
        if (s->kind != SymBlock) startingBlocks = false;
        bool failed = false;
        SymbolRecord* r =
            FindInWalkScope(*s, name, classSearched, path, ambiguous, enumerator, failed);
        if (failed) return nullptr;
        if (r) {
            hitScope = s;
            return r;
        }
    }
    return nullptr;
}

// The base class of that name among the entries, virtual ones only when asked.
SymbolRecord* FindBaseByName(const SymbolRecord& cls, const char* name) {
    for (const BaseEntry& e : cls.bases)
        if (e.baseClass && e.baseClass->name == name) return e.baseClass;
    return nullptr;
}

// Mode 3: members, the virtual bases (all of them), then the direct bases by name.
SymbolRecord* LookupInitialiserName(const char* name, SymbolRecord* scope) {
    if (SymbolRecord* r = FindChildByName(*scope, name)) return r;
    for (const auto& vb : scope->virtualBaseMap)
        if (vb.first && vb.first->name == name) return vb.first;
    return FindBaseByName(*scope, name);
}

// A constructor's name stands for its class; a template instance's name for the
// template (modes 2 and 6).
SymbolRecord* ClassForConstructorName(SymbolRecord* found, const char* name) {
    SymbolRecord* cls = found->parent;
    if (!cls || cls->kind != SymClass) return found;
    if (cls->name == name) return cls;
    if (GetTemplateBaseName(cls->name) == name && cls->parent) {
        if (SymbolRecord* tmpl = FindChildByName(*cls->parent, name)) return tmpl;
    }
    return found;
}

// Modes 2 and 6.
SymbolRecord* LookupTypeNameFrom(const char* name, SymbolRecord* scope, uint32_t mode,
                                 BasePath* path, uint8_t* ambiguous) {
    SymbolRecord* r = FindTemplateParameter(name);
    if (!r) r = FindChildByName(*scope, name);
    bool isClass = scope->kind == SymClass;
    if (!r && mode == LookupTypeNameInherited && isClass)
        r = FindInBaseClasses(name, scope, path, ambiguous, nullptr, nullptr, nullptr);
    if (!r) r = FindThroughUsingDirectives(name, scope, mode == LookupTypeNameInherited && !isClass);
    return r ? ClassForConstructorName(r, name) : nullptr;
}

// A using-declaration found: puts its class and stored path in front of the path;
// modes 1 and 4 see the member it names.
SymbolRecord* ResolveUsingDeclaration(SymbolRecord* found, uint32_t mode, BasePath* path,
                                      const SymbolRecord* scopeSearched) {
    if (!found || found->kind != SymUsingDeclaration) return found;
    if (path) {
        if (found->parent && found->parent != scopeSearched)
            path->insert(path->begin(), found->parent);
        path->insert(path->begin(), found->recordList.begin(), found->recordList.end());
    }
    if (mode == LookupInherited || mode == LookupUnqualified) return UsingTarget(*found);
    return found;
}

}  // namespace

void PopTemplateParameterList(uint8_t flag) {
    if (flag && !TemplateParameterStack.empty()) TemplateParameterStack.pop_back();
}

void ResetNameLookup() { TemplateParameterStack.clear(); }

SymbolRecord* LookupName(const char* name, SymbolRecord* scope, uint32_t mode,
                         const EnumeratorEntry** enumerator, BasePath* path, uint8_t* ambiguous) {
    if (enumerator) *enumerator = nullptr;
    uint8_t localFlag = 0;
    if (!ambiguous) ambiguous = &localFlag;
    if (mode == LookupInherited || mode == LookupUnqualified) {
        *ambiguous = 0;
        if (path) path->clear();
    }
    if (!name || !scope) return nullptr;

    SymbolRecord* found = nullptr;
    const SymbolRecord* scopeSearched = scope;
    switch (mode) {
    case LookupInherited:
        found = FindOwnName(*scope, name, enumerator);
        if (!found)
            found = FindInBaseClasses(name, scope, path, ambiguous, nullptr, nullptr, enumerator);
        break;
    case LookupTypeName:
    case LookupTypeNameInherited:
        found = LookupTypeNameFrom(name, scope, mode, path, ambiguous);
        break;
    case LookupInitialiser:
        found = LookupInitialiserName(name, scope);
        break;
    case LookupUnqualified: {
        SymbolRecord* hitScope = nullptr;
        found = LookupUnqualifiedName(name, scope, path, ambiguous, enumerator, hitScope);
        scopeSearched = hitScope;
        break;
    }
    case LookupDirectBase:
        found = FindBaseByName(*scope, name);
        break;
    default:
        found = FindOwnName(*scope, name, enumerator);
        break;
    }
    return ResolveUsingDeclaration(found, mode, path, scopeSearched);
}

SymbolRecord* FindInBaseClasses(const char* name, SymbolRecord* cls, BasePath* path,
                                uint8_t* ambiguous, SymbolRecord** virtualBase,
                                uint32_t* virtualSteps, const EnumeratorEntry** enumerator) {
    uint8_t localFlag = 0;
    if (!ambiguous) ambiguous = &localFlag;
    *ambiguous = 0;
    if (virtualBase) *virtualBase = nullptr;
    if (virtualSteps) *virtualSteps = 0;
    if (enumerator) *enumerator = nullptr;
    if (!cls) return nullptr;

    const bool withEnumerators = enumerator != nullptr;
    // The direct bases' own names (and enumerators when asked): a second hit is ambiguous.
    BaseGraphSearch search([name, withEnumerators](SymbolRecord& c, BaseSearchAnswer& answer) {
        for (const BaseEntry& e : c.bases) {
            if (!e.baseClass) continue;
            const EnumeratorEntry* entry = nullptr;
            SymbolRecord* r = FindChildByName(*e.baseClass, name);
            if (!r && withEnumerators) r = FindEnumeratorIn(*e.baseClass, name, &entry);
            if (!r) continue;
            if (answer.hit) {
                answer.hit = nullptr;
                answer.ambiguous = true;
                return true;
            }
            answer.hit = r;
            answer.entry = entry;
            if (e.isVirtual) {
                answer.virtualBase = e.baseClass;
                answer.virtualSteps = 1;
            }
        }
        return answer.hit != nullptr;
    });
    const BaseSearchAnswer& answer = search.Search(cls);
    if (virtualBase) *virtualBase = answer.virtualBase;
    if (virtualSteps) *virtualSteps = answer.virtualSteps;
    if (enumerator) *enumerator = answer.entry;
    if (answer.ambiguous) {
        *ambiguous = 1;
        return nullptr;
    }
    if (answer.hit && path) search.AppendPath(cls, *path);
    return answer.hit;
}

const BaseSearchAnswer& BaseGraphSearch::Search(SymbolRecord* cls) {
    static const BaseSearchAnswer nothing;
    auto inserted = answers_.emplace(cls, Entry());
    Entry& known = inserted.first->second;  // stays valid while the map grows
    if (!inserted.second) return known.complete ? known.answer : nothing;
    BaseSearchAnswer& answer = known.answer;
    if (!probe_(*cls, answer)) {
        for (const BaseEntry& e : cls->bases) {
            if (!e.baseClass) continue;
            const BaseSearchAnswer& below = Search(e.baseClass);
            if (!below.ambiguous && (!below.hit || Offer(answer, e, below))) continue;
            answer = BaseSearchAnswer();
            answer.ambiguous = true;
            break;
        }
    }
    known.complete = true;
    return answer;
}

bool BaseGraphSearch::Offer(BaseSearchAnswer& answer, const BaseEntry& entry,
                            const BaseSearchAnswer& below) {
    SymbolRecord* v = below.virtualBase;
    uint32_t steps = below.virtualSteps;
    if (entry.isVirtual) {
        ++steps;
        if (!v) v = entry.baseClass;
    }
    if (answer.via) {
        if (!answer.virtualBase || v != answer.virtualBase) return false;
        if (steps >= answer.virtualSteps) return true;  // the earlier hit stays
    }
    answer.hit = below.hit;
    answer.entry = below.entry;
    answer.via = entry.baseClass;
    answer.virtualBase = v;
    answer.virtualSteps = steps;
    return true;
}

void BaseGraphSearch::AppendPath(const SymbolRecord* cls, BasePath& path) const {
    // The via links lead from cls down towards the holder; the path lists them upwards.
    size_t first = path.size();
    for (auto it = answers_.find(cls); it != answers_.end() && it->second.answer.via;
         it = answers_.find(it->second.answer.via))
        path.push_back(it->second.answer.via);
    std::reverse(path.begin() + static_cast<std::ptrdiff_t>(first), path.end());
}

SymbolRecord* FindThroughUsingDirectives(const char* name, SymbolRecord* scope, bool searchBases) {
    for (SymbolRecord* s = scope; s; s = s->parent) {
        if (SymbolRecord* r = FindInUsingTargets(*s, name)) return r;
        if (SymbolRecord* r = FindInSymbolList(*s, name)) return r;
        if (searchBases && s->kind == SymClass) {
            uint8_t ignored = 0;
            if (SymbolRecord* r =
                    FindInBaseClasses(name, s, nullptr, &ignored, nullptr, nullptr, nullptr))
                return r;
            searchBases = false;
        }
        if (!s->parent) return nullptr;
        if (SymbolRecord* r = FindChildByName(*s->parent, name)) return r;
    }
    return nullptr;
}

std::string GetTemplateBaseName(const std::string& name) {
    const size_t prefixLength = TemplateInstancePrefixLength;
    if (!StartsWith(name.c_str(), TemplateInstancePrefix)) return name;
    size_t end = prefixLength;
    while (end < name.size() && name[end] != '`') {
        // A GBK lead byte takes its trail byte with it, even a trail byte 0x60.
        if (static_cast<unsigned char>(name[end]) >= 0x80 && end + 1 < name.size()) ++end;
        ++end;
    }
    return name.substr(prefixLength, end - prefixLength);
}

bool NamesMatchIgnoringTilde(const std::string& a, const std::string& b) {
    std::string plain = !a.empty() && a[0] == '~' ? a.substr(1) : a;
    return GetTemplateBaseName(plain) == GetTemplateBaseName(b);
}
