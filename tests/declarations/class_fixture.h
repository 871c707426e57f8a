// Shared set-up for the class-parser tests: units parsed by a small
// declaration loop (class statements, forward declarations and declarations,
// with the furthest error reported and recovery), diagnostics as the host
// sees them, and records described in one line each.
#pragma once
#include <string>
#include <vector>

#include "core/compile_state.h"
#include "core/name_lookup.h"
#include "declaration_fixture.h"
#include "delivered_diagnostics.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "preprocessor/preprocessor_state.h"

class ClassParserTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        Delivery.clear();
        DiagnosticCallback = RecordDiagnostic;
        savedGuardBase_ = NestingGuardBase;
    }
    void TearDown() override {
        NestingGuardBase = savedGuardBase_;
        DiagnosticCallback = nullptr;
        Preprocessor.fileNames.clear();
        DeclarationTest::TearDown();
    }

    // Feeds `text` as file "unit.cpp".
    void FeedUnit(const std::string& text) {
        Feed(text);
        Preprocessor.fileNames = {"unit.cpp"};
    }

    // The declaration loop of a unit in `scope` until the input ends: the
    // outcome that ended it (-3 at the end of input). The declarations'
    // statements go to `list` when given.
    static ParseOutcome ParseDeclarations(SymbolRecord* scope,
                                          std::vector<ExprNode>* list = nullptr) {
        using Alternative = ParseOutcome (*)(SymbolRecord*, ErrorRecord&);
        const Alternative alternatives[] = {ParseClassDefinitionStatement, ParseClassDeclaration};
        std::vector<ExprNode> statements;
        for (int round = 0; round < 1000000; ++round) {
            ErrorRecord kept, scratch;
            ParseOutcome furthest = 0, r = 1;
            for (Alternative a : alternatives) {
                if ((r = a(scope, scratch)) <= 0) break;
                KeepFurthestError(r, scratch, furthest, kept);
            }
            if (r > 0) {
                r = ParseDeclaration(scope, scratch, list ? list : &statements, nullptr, nullptr,
                                     nullptr, 0);
                if (r > 0) KeepFurthestError(r, scratch, furthest, kept);
            }
            if (r < 0) return r;
            if (r == 0) continue;
            Token t;
            if (!ReadTokenInto(t)) return ParseEnd;
            if (kept.code == 0) SetErrorAtToken(kept, 1, t);
            if (ReportDiagnostic(kept)) return ParseStop;
            if (t.text == "}") continue;
            UnreadTokens(1, &t);
            if ((r = SkipToRecoveryPoint()) < 0) return r;
        }
        ADD_FAILURE() << "the declaration loop did not end";
        return ParseStop;
    }

    ParseOutcome ParseUnit(const std::string& text, SymbolRecord* scope = &GlobalSpace) {
        FeedUnit(text);
        return ParseDeclarations(scope);
    }

    // The codes delivered so far, in order.
    static std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const Delivered& d : Delivery) codes.push_back(d.code);
        return codes;
    }

    // One line per child: name, kind, access and state, and for a class its
    // bases (access, virtual flag, offset or virtual index).
    static std::vector<std::string> Members(const SymbolRecord& scope) {
        std::vector<std::string> out;
        for (const SymbolRecord& r : scope.children) {
            std::string line = PrintedName(r) + " kind " + std::to_string(r.kind) + " access " +
                               std::to_string(r.access) + " state " + std::to_string(r.state);
            for (const BaseEntry& e : r.bases)
                line += std::string(" : ") + (e.isVirtual ? "virtual " : "") +
                        std::to_string(e.access) + " " + e.baseClass->name + "@" +
                        std::to_string(e.offsetOrVirtualIndex);
            out.push_back(line);
        }
        return out;
    }

    static std::string PrintedName(const SymbolRecord& r) {
        std::string name;
        return PrintSymbolName(name, r.name.c_str());
    }

    static SymbolRecord* Child(SymbolRecord& scope, const char* name) {
        return FindChildByName(scope, name);
    }

    // Arms the depth guard from the current stack position.
    void ArmNestingGuard() {
        char here = 0;
        NestingGuardBase = reinterpret_cast<uintptr_t>(&here);
    }

private:
    uintptr_t savedGuardBase_ = 0;
};
