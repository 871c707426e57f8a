#include "parser/statements/goto_checks.h"

#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/symbol_record.h"

namespace {

enum class Visit { Descend, Skip, Stop };

// Visits every node below `list` in source order (a node before its
// children) without recursion, so trees of any depth are walked. The visitor
// gets the list holding the node and its index there, and may append to the
// node's children before they are walked. False when the visitor stopped.
template <typename Visitor>
bool WalkStatements(std::vector<ExprNode>& list, Visitor visit) {
    std::vector<std::pair<std::vector<ExprNode>*, size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        std::vector<ExprNode>& owner = *stack.back().first;
        size_t index = stack.back().second++;
        if (index >= owner.size()) {
            stack.pop_back();
            continue;
        }
        Visit v = visit(owner, index);
        if (v == Visit::Stop) return false;
        ExprNode& node = owner[index];
        if (v == Visit::Descend && !node.children.empty()) stack.push_back({&node.children, 0});
    }
    return true;
}

uint32_t LabelNumberOf(const ScopeEvent& labelEvent) {
    return LabelNumber(*labelEvent.value.record);
}

// The first label event of each label number.
std::unordered_map<uint32_t, uint32_t> LabelEventsByNumber(const ScopeEventList& events) {
    std::unordered_map<uint32_t, uint32_t> labels;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == EventLabelDefined && events[i].value.record)
            labels.emplace(LabelNumberOf(events[i]), static_cast<uint32_t>(i));
    return labels;
}

bool IsJump(const ExprNode& n) { return n.kind == StmtJump || n.kind == StmtReturn; }

// The objects a jump from event position `from` to label event `to` leaves or enters.
struct JumpSpan {
    std::set<uint32_t> open;       // defined on the way and still alive at its end
    std::vector<uint32_t> closed;  // alive at its start, their lives ended on the way
};

// Scans the events [first, end): definitions open, ends close.
JumpSpan ScanEvents(const ScopeEventList& events, uint32_t first, uint32_t end) {
    JumpSpan span;
    for (uint32_t i = first; i < end && i < events.size(); ++i) {
        if (events[i].kind == EventObjectDefined) {
            span.open.insert(i);
        } else if (events[i].kind == EventObjectEnded) {
            uint32_t object = events[i].value.word;
            if (!span.open.erase(object)) span.closed.push_back(object);
        }
    }
    return span;
}

// Error 190 at the jump for an initialised object it skips into: true when
// the host said stop.
bool RefuseSkippedInitialisation(const ExprNode& jump, const ScopeEvent& object) {
    if (!object.initialised) return false;
    ErrorRecord error;
    SetErrorAt(error, kInitialisationSkipped, static_cast<int32_t>(jump.file), jump.line,
               jump.column);
    error.relatedSymbol = object.value.record;
    return ReportDiagnostic(error);
}

void AppendMarker(ExprNode& jump, uint32_t object) {
    ExprNode marker;
    marker.kind = StmtDestructionMarker;
    marker.value.u32 = jump.value.u32;
    marker.count.word = object;
    marker.file = jump.file;
    marker.line = jump.line;
    jump.children.push_back(std::move(marker));
}

// Walks backward from the label of event `label` over the label and
// destruction-marker pairs at the ends of the blocks the jump leaves (the
// objects of `closed`, the last ended first), entering blocks from their
// ends; the jump lands on the first label met. Returns that label's event.
uint32_t EarliestLandingLabel(std::vector<ExprNode>& root, uint32_t label,
                              std::vector<uint32_t>& closed) {
    LabelNodePlace place = FindLabelNode(root, label);
    if (place.index >= place.list->size()) return label;
    std::vector<ExprNode>* list = place.list;
    size_t at = place.index;
    while (at > 0) {
        ExprNode& before = (*list)[at - 1];
        if (before.kind == StmtLabel) {
            --at;
            label = before.value.u32;
        } else if (before.kind == StmtBlock) {
            list = &before.children;
            at = list->size();
        } else if (before.kind == StmtDestructionMarker && !closed.empty() &&
                   before.count.word == closed.back() && at >= 2 &&
                   (*list)[at - 2].kind == StmtLabel) {
            closed.pop_back();
            at -= 2;
            label = (*list)[at].value.u32;
        } else {
            break;
        }
    }
    return label;
}

// The skips and clean-up of one jump: false when the host said stop.
bool CheckJump(ExprNode& jump, std::vector<ExprNode>& root, const ScopeEventList& events,
               const std::unordered_map<uint32_t, uint32_t>& labels, bool returnMayUseChain) {
    auto found = labels.find(jump.count.word);
    if (found == labels.end()) return true;
    uint32_t label = found->second;
    const uint32_t position = jump.value.u32;
    if (label > position) {
        JumpSpan span = ScanEvents(events, position, label);
        for (uint32_t object : span.open)
            if (RefuseSkippedInitialisation(jump, events[object])) return false;
        if (jump.kind != StmtReturn || returnMayUseChain) {
            label = EarliestLandingLabel(root, label, span.closed);
            jump.count.word = LabelNumberOf(events[label]);
        }
        for (uint32_t object : span.closed) AppendMarker(jump, object);
        return true;
    }
    JumpSpan span = ScanEvents(events, label + 1, position);
    for (uint32_t object : span.closed)
        if (RefuseSkippedInitialisation(jump, events[object])) return false;
    for (auto it = span.open.rbegin(); it != span.open.rend(); ++it) AppendMarker(jump, *it);
    return true;
}

}  // namespace

bool CheckGotoTargets(std::vector<ExprNode>& statements, ScopeEventList& events) {
    std::unordered_map<std::string, uint32_t> labels;
    for (const ScopeEvent& e : events)
        if (e.kind == EventLabelDefined && e.value.record)
            labels.emplace(e.value.record->name, LabelNumberOf(e));
    return WalkStatements(statements, [&](std::vector<ExprNode>& list, size_t i) {
        ExprNode& n = list[i];
        if (n.kind != StmtJump) return Visit::Descend;
        if (n.text.empty()) return Visit::Skip;
        auto found = labels.find(n.text);
        if (found != labels.end()) {
            n.text.clear();
            n.count.word = found->second;
            return Visit::Skip;
        }
        ErrorRecord error;
        SetErrorAt(error, kUnknownIdentifier, static_cast<int32_t>(n.file), n.line, n.column);
        error.firstText = n.text;
        return ReportDiagnostic(error) ? Visit::Stop : Visit::Skip;
    });
}

LabelNodePlace FindLabelNode(std::vector<ExprNode>& statements, uint32_t eventIndex) {
    LabelNodePlace place{&statements, statements.size()};
    WalkStatements(statements, [&](std::vector<ExprNode>& list, size_t i) {
        if (list[i].kind != StmtLabel) return Visit::Descend;
        if (list[i].value.u32 != eventIndex) return Visit::Skip;
        place = {&list, i};
        return Visit::Stop;
    });
    return place;
}

bool CheckGotoSkipsInitialisation(std::vector<ExprNode>& root, ScopeEventList& events,
                                  bool returnMayUseChain) {
    const std::unordered_map<uint32_t, uint32_t> labels = LabelEventsByNumber(events);
    return WalkStatements(root, [&](std::vector<ExprNode>& list, size_t i) {
        ExprNode& n = list[i];
        if (IsJump(n) && !CheckJump(n, root, events, labels, returnMayUseChain))
            return Visit::Stop;
        if (n.kind != StmtDestructionMarker) return Visit::Descend;
        if (n.count.word < events.size()) n.children = events[n.count.word].destruction;
        SetNodePosition(n, n.file, n.line);
        return Visit::Skip;
    });
}
