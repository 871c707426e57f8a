#include "core/template_list_memory.h"

#include <map>
#include <utility>

#include "core/diagnostics.h"
#include "core/stage_seam.h"
#include "core/type_desc.h"

namespace {

struct RememberedList {
    SymbolRecord* scope = nullptr;
    ErrorRecord before;  // the error the reading was given
    ErrorRecord after;   // the error as it left it
    std::vector<Token> tokens;  // what it consumed, "<" first
    std::vector<ExprNode> arguments;
    ParseOutcome outcome = 0;
};

using ListPlace = std::pair<const std::vector<Token>*, size_t>;
// Per place, one entry per incoming error it was read with.
std::map<ListPlace, std::vector<RememberedList>> RememberedLists;
SymbolRecord* MemoryScope = nullptr;
bool MemoryHeld = false;

bool SameToken(const Token& a, const Token& b) {
    return a.kind == b.kind && a.text == b.text && a.file == b.file && a.line == b.line &&
           a.column == b.column;
}

// A type with no category and no lists, as a new error record has.
bool PlainType(const TypeDesc& t) {
    return t.category == CategoryNone && t.templateArgs.empty() && t.modifiers.empty();
}

// Equal records; only plain types are compared (a record with another type never matches).
bool SameError(const ErrorRecord& a, const ErrorRecord& b) {
    return a.code == b.code && a.file == b.file && a.line == b.line && a.column == b.column &&
           a.firstText == b.firstText && a.secondText == b.secondText &&
           a.relatedSymbol == b.relatedSymbol && a.earlierFile == b.earlierFile &&
           a.earlierLine == b.earlierLine && a.number == b.number && PlainType(a.type) &&
           PlainType(b.type);
}

// Consumes the remembered tokens when the stream holds them; gives back what
// it read otherwise.
bool ConsumeSameTokens(const std::vector<Token>& tokens, std::vector<Token>& consumed,
                       size_t mark) {
    for (const Token& expected : tokens) {
        Token* t = NextParserToken(consumed);
        if (!t || !SameToken(*t, expected)) {
            GiveBackTokensSince(consumed, mark);
            return false;
        }
    }
    return true;
}

}  // namespace

TemplateListMemory::TemplateListMemory(SymbolRecord* scope) : outermost_(!MemoryHeld) {
    if (!outermost_) return;
    MemoryHeld = true;
    MemoryScope = scope;
}

TemplateListMemory::~TemplateListMemory() {
    if (!outermost_) return;
    MemoryHeld = false;
    MemoryScope = nullptr;
    RememberedLists.clear();
}

bool TakeRememberedList(ListReading& l, ParseOutcome& outcome) {
    if (!MemoryHeld || l.scope != MemoryScope) return false;
    auto found = RememberedLists.find(ListPlace(&l.consumed, l.mark));
    if (found == RememberedLists.end()) return false;
    for (const RememberedList& m : found->second) {
        if (m.scope != l.scope || !SameError(m.before, l.error)) continue;
        if (!ConsumeSameTokens(m.tokens, l.consumed, l.mark)) return false;
        AssignErrorRecord(l.error, m.after);
        l.arguments = m.arguments;
        outcome = m.outcome;
        return true;
    }
    return false;
}

void RememberList(const ListReading& l, const ErrorRecord& before, uint32_t reportsBefore,
                  ParseOutcome outcome) {
    if (!MemoryHeld || l.scope != MemoryScope || DiagnosticReports.ReportsMade != reportsBefore)
        return;
    if ((outcome < 0 && outcome != ParseWrong) || l.consumed.size() <= l.mark) return;
    if (!PlainType(before.type)) return;
    std::vector<RememberedList>& readings = RememberedLists[ListPlace(&l.consumed, l.mark)];
    // a reading with other tokens at this place replaces what was remembered there
    if (!readings.empty() && !SameToken(readings[0].tokens[0], l.consumed[l.mark]))
        readings.clear();
    readings.emplace_back();
    RememberedList& m = readings.back();
    m.scope = l.scope;
    AssignErrorRecord(m.before, before);
    AssignErrorRecord(m.after, l.error);
    m.tokens.assign(l.consumed.begin() + static_cast<std::ptrdiff_t>(l.mark), l.consumed.end());
    m.arguments = l.arguments;
    m.outcome = outcome;
}
