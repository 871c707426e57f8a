// Function bodies parsed by the block parser in the scope of a function
// declared by a small unit, with the statement trees and scope events printed
// compactly and what the host was told.
#pragma once
#include <string>
#include <vector>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "declarations/unit_fixture.h"
#include "expressions/parser_fixture.h"
#include "parser/statements/goto_checks.h"
#include "parser/statements/statement_parsers.h"

// The unit every body is compiled in.
inline const char* const StatementPrelude =
    "int a, b, c; double d; char ch;"
    "struct S { int m; }; S s;"
    "typedef int I;"
    "template <class X> class Box { X x; };"
    "void f(int p); int g(); S h();";

// Statements, one level per node:
//   ";" empty, "{...}" block, if(...), switch[cases](...), while(...), do(...),
//   for(...) with their children; "jump L5@2" a jump to label 5 with two scope
//   events before it ("goto name@2" until resolved), its clean-up in "(...)";
//   "return L1@0(value ...)"; "L5" an anonymous label, "end=L5" a named one;
//   "~x@3" the destruction marker of x (with "/n" for n destruction
//   statements); "asm'text'"; expressions as the expression tests print them.
inline std::string Statement(const ExprNode& n, const ScopeEventList& events);

inline std::string Statements(const std::vector<ExprNode>& list, const ScopeEventList& events,
                              const char* separator, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < list.size(); ++i) {
        if (i > from) out += separator;
        out += Statement(list[i], events);
    }
    return out;
}

inline std::string LabelText(const SymbolRecord* label) {
    if (!label) return "L?";
    std::string number = "L" + std::to_string(label->sectionWord.word);
    return label->name.empty() || label->name[0] == '`' ? number : label->name + "=" + number;
}

inline std::string ObjectName(const ScopeEventList& events, uint32_t index) {
    if (index >= events.size() || !events[index].value.record) return "?";
    return events[index].value.record->name;
}

inline std::string Statement(const ExprNode& n, const ScopeEventList& events) {
    auto inner = [&](const char* name) {
        return std::string(name) + "(" + Statements(n.children, events, ", ") + ")";
    };
    auto count = [&] { return "@" + std::to_string(n.value.u32); };
    auto cleanup = [&](size_t from) {
        return n.children.size() > from ? "(" + Statements(n.children, events, ", ", from) + ")"
                                        : std::string();
    };
    switch (n.kind) {
    case StmtEmpty: return ";";
    case StmtBlock: return "{" + Statements(n.children, events, " ") + "}";
    case StmtIf: return inner("if");
    case StmtSwitch: {
        std::string cases;
        for (size_t i = 0; i < n.caseTable.size(); ++i) {
            const CaseEntry& e = n.caseTable[i];
            std::string label = e.label ? "L" + std::to_string(e.label) : "-";
            cases += (i ? " " + std::to_string(e.value) : std::string("default")) + ":" + label;
        }
        return "switch[" + cases + "]" + inner("");
    }
    case StmtWhile: return inner("while");
    case StmtDoWhile: return inner("do");
    case StmtFor: return inner("for");
    case StmtJump:
        return (n.text.empty() ? "jump L" + std::to_string(n.count.word) : "goto " + n.text) +
               count() + cleanup(0);
    case StmtReturn: return "return L" + std::to_string(n.count.word) + count() + cleanup(0);
    case StmtLabel: return LabelText(n.count.record);
    case StmtDestructionMarker:
        return "~" + ObjectName(events, n.count.word) + count() +
               (n.children.empty() ? "" : "/" + std::to_string(n.children.size()));
    case StmtInlineAsm: return "asm'" + n.text + "'";
    case NodeExpression: return Tree(n);
    default: return "kind" + std::to_string(n.kind);
    }
}

// "def x" (with "=" when initialised), "end x", "label L5" per event.
inline std::vector<std::string> EventTexts(const ScopeEventList& events) {
    std::vector<std::string> out;
    for (const ScopeEvent& e : events) {
        switch (e.kind) {
        case EventObjectDefined:
            out.push_back("def " + e.value.record->name + (e.initialised ? "=" : ""));
            break;
        case EventObjectEnded: out.push_back("end " + ObjectName(events, e.value.word)); break;
        default: out.push_back("label " + LabelText(e.value.record));
        }
    }
    return out;
}

class StatementTest : public units::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        savedGuardBase_ = NestingGuardBase;
        ASSERT_EQ(ParseUnit(StatementPrelude), ParseParsed);
        ASSERT_TRUE(units::Delivery.empty());
        // The parameter, as the function-body compiler declares it in the function.
        SymbolRecord& p = trees::Add(*FindChildByName(GlobalSpace, "f"), SymVariable, "p");
        p.type = MakeFundamentalType(KindInt);
    }
    void TearDown() override {
        NestingGuardBase = savedGuardBase_;
        UnitTest::TearDown();
    }

    // Parses `text` as the block of `function`: its label numbers start at 2,
    // after the return label (1), which is placed after the block as the
    // function-body compiler places it. A block that is no block is reported.
    ParseOutcome ParseBody(const std::string& text, const char* function = "f") {
        body.clear();
        events.clear();
        units::Delivery.clear();
        ResetDiagnostics();
        scope = FindChildByName(GlobalSpace, function);
        EXPECT_NE(scope, nullptr);
        ForgetEarlierBodies(*scope);
        FeedUnit(text);
        CurrentCompile.LabelCounter = 0;
        const uint32_t returnLabel = ++CurrentCompile.LabelCounter;
        StatementContext c;
        c.scope = scope;
        c.error = &error;
        c.statements = &body;
        c.events = &events;
        c.returnLabel = returnLabel;
        c.resultSlotOffset = 8;
        ParseOutcome r = ParseCompoundStatement(c);
        if (r > 0 && ReportDiagnostic(error)) r = ParseStop;
        CreateLabelSymbol(body, events, scope, nullptr, returnLabel, 0, 0);
        return r;
    }
    // Drops the labels and blocks an earlier body left in the function.
    static void ForgetEarlierBodies(SymbolRecord& function) {
        for (auto it = function.children.begin(); it != function.children.end();) {
            SymbolRecord& child = *it++;
            if (child.kind == SymLabel || child.kind == SymBlock) RemoveChildRecord(function, child);
        }
    }
    // The goto checks in the order the function-body compiler runs them.
    bool CheckJumps(bool returnMayUseChain = false) {
        if (!CheckGotoTargets(body, events)) return false;
        if (DiagnosticReports.ErrorCount != 0) return true;
        return CheckGotoSkipsInitialisation(body, events, returnMayUseChain);
    }

    // The body's block as printed (the return label after it left out).
    std::string Printed() const { return body.empty() ? "" : Statement(body.front(), events); }
    // The codes delivered, in order.
    static std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const units::Delivered& d : units::Delivery) codes.push_back(d.code);
        return codes;
    }
    void ArmNestingGuard() {
        char here = 0;
        NestingGuardBase = reinterpret_cast<uintptr_t>(&here);
    }

    SymbolRecord* scope = nullptr;
    std::vector<ExprNode> body;
    ScopeEventList events;

private:
    uintptr_t savedGuardBase_ = 0;
};
