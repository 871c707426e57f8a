// Whole units parsed as the translation unit offers them to the namespace-level
// parsers, with what the host was told, and symbol trees printed as C++.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "declaration_fixture.h"
#include "declarations/unit_loop.h"
#include "core/compile_state.h"
#include "host/number_value.h"
#include "parser/declarations/declaration_services.h"
#include "parser/declarations/declaration_statements.h"
#include "parser/declarations/declaration_tables.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/preprocessor_state.h"

namespace units {

// What the host was given for one diagnostic.
struct Delivered {
    int32_t code;
    std::vector<std::string> lines;
    std::vector<int32_t> lineNumbers;
    std::vector<int32_t> columns;
};
inline std::vector<Delivered> Delivery;
// The host's answer to every diagnostic (nonzero: stop).
inline int32_t HostAnswer = 0;

extern "C" inline int32_t VOREL_CDECL RecordUnitDiagnostic(int32_t code, const char* texts,
                                                           const char* const*,
                                                           const int32_t* lines,
                                                           const int32_t* columns) {
    Delivered d{code, {}, {}, {}};
    int i = 0;
    for (const char* p = texts; *p; p += std::strlen(p) + 1, ++i) {
        d.lines.push_back(p);
        d.lineNumbers.push_back(lines[i]);
        d.columns.push_back(columns[i]);
    }
    Delivery.push_back(d);
    return HostAnswer;
}

// "line:column code: first message line" of each delivery.
inline std::vector<std::string> Reports() {
    std::vector<std::string> out;
    for (const Delivered& d : Delivery)
        out.push_back(std::to_string(d.lineNumbers[0]) + ":" + std::to_string(d.columns[0]) + " " +
                      std::to_string(d.code) + ": " + d.lines[0]);
    return out;
}

// Enumerators of `scope` that belong to `e`, as "A = 0, B = 1".
inline std::string EnumeratorsOf(const SymbolRecord& scope, const SymbolRecord& e) {
    std::string out;
    for (const EnumeratorEntry& x : scope.enumerators) {
        if (x.owningEnum != &e) continue;
        if (!out.empty()) out += ", ";
        out += x.name + " = " + std::to_string(x.value);
    }
    return out;
}

// The scope's members as C++ declarations, one line each, nested bodies
// indented by two spaces; the scope's own using lists come last.
inline void PrintScope(const SymbolRecord& scope, const std::string& indent,
                       std::vector<std::string>& out) {
    for (const SymbolRecord& r : scope.children) {
        switch (r.kind) {
        case SymNamespace:
            out.push_back(indent + "namespace " + r.name + " {");
            PrintScope(r, indent + "  ", out);
            out.push_back(indent + "}");
            break;
        case SymTypedef:
            out.push_back(indent + "typedef " + Declaration(r.type, r.name) + ";");
            break;
        case SymEnum:
            out.push_back(indent + "enum " + r.name +
                          (r.state ? " { " + EnumeratorsOf(scope, r) + " };" : ";"));
            break;
        case SymUsingDeclaration:
            out.push_back(indent + "using " + r.sectionWord.record->parent->name +
                          "::" + r.name + ";");
            break;
        case SymClass: out.push_back(indent + "class " + r.name + ";"); break;
        default:
            out.push_back(indent + ((r.flags & FlagCLinkage) ? "extern \"C\" " : "") +
                          Declaration(r.type, r.name) + ";");
        }
    }
    for (const SymbolRecord* n : scope.usingDirectives)
        out.push_back(indent + "using namespace " + n->name + ";");
    for (const SymbolRecord* m : scope.recordList)
        out.push_back(indent + "using " + (m->parent ? m->parent->name : "") + "::" + m->name +
                      ";");
}

inline std::vector<std::string> Tree(const SymbolRecord& scope = GlobalSpace) {
    std::vector<std::string> out;
    PrintScope(scope, "", out);
    return out;
}

class UnitTest : public DeclarationTest {
protected:
    void SetUp() override {
        DeclarationTest::SetUp();
        ResetAsTheDriverDoes();
        Delivery.clear();
        HostAnswer = 0;
        DiagnosticCallback = RecordUnitDiagnostic;
        NumberValueCallback = HostNumberValue;
    }
    void TearDown() override {
        DiagnosticCallback = nullptr;
        NumberValueCallback = nullptr;
        Preprocessor.fileNames.clear();
        ResetAsTheDriverDoes();
        DeclarationTest::TearDown();
    }

    // Feeds `text` as file "unit.cpp".
    void FeedUnit(const std::string& text) {
        Feed(text);
        Preprocessor.fileNames = {"unit.cpp"};
    }
    // Feeds `text` and runs the unit loop over it.
    ParseOutcome ParseUnit(const std::string& text) {
        FeedUnit(text);
        return RunUnitLoop();
    }
    // A fresh compile of `text`: the tables reset first, as the driver does.
    ParseOutcome Compile(const std::string& text) {
        ResetAsTheDriverDoes();
        Delivery.clear();
        return ParseUnit(text);
    }
};

}  // namespace units
