// Compound statements with their block scopes, local declarations and the
// destruction of their objects at the "}", and goto labels.
#include <utility>

#include "core/compile_state.h"
#include "core/diagnostic_codes.h"
#include "core/diagnostics.h"
#include "core/name_lookup.h"
#include "core/symbol_record.h"
#include "parser/declarations/declaration_services.h"
#include "parser/statements/statement_helpers.h"
#include "parser/statements/statement_services.h"
#include "preprocessor/token_stream.h"

namespace {

// The anonymous block record of a "{", a child of the scope it opens in.
SymbolRecord& OpenBlockScope(SymbolRecord& scope, const Token& brace) {
    // The brace gives the record its file and line, and the generated name lets the block be
    // entered among the names of the enclosing scope although the source gives it none.
    SymbolRecord& block = AppendChildRecord(scope, SymBlock, MakeAnonymousName(AnonymousSymbolPrefix));
    EnterChildName(scope, block);
    block.defaultAccess = AccessPublic;
    block.definitionFile = brace.file;
    block.definitionLine = brace.line;
    return block;
}

// These small adapters bring parsers with different parameter lists to the one signature that the
// BlockItems table needs. Each passes on the scope and the error record of the context it is
// given, so ParseBlockItem can hand every alternative its own error record.
ParseOutcome ClassDefinitionItem(const StatementContext& c) {
    return ParseClassDefinitionStatement(c.scope, *c.error);
}
ParseOutcome ClassDeclarationItem(const StatementContext& c) {
    return ParseClassDeclaration(c.scope, *c.error);
}
ParseOutcome TemplateItem(const StatementContext& c) {
    return ParseTemplateDeclaration(c.scope, *c.error);
}
ParseOutcome EnumDefinitionItem(const StatementContext& c) {
    return ParseEnumDefinitionStatement(c.scope, *c.error);
}
ParseOutcome EnumDeclarationItem(const StatementContext& c) {
    return ParseEnumDeclaration(c.scope, *c.error);
}
ParseOutcome TypedefItem(const StatementContext& c) { return ParseTypedef(c.scope, *c.error); }
ParseOutcome UsingItem(const StatementContext& c) { return ParseUsing(c.scope, *c.error); }
ParseOutcome TypenameItem(const StatementContext& c) {
    return ParseTypenameDeclaration(c.scope, *c.error);
}
// Locals are declared in the block; their initialisation goes into its
// statements and their destruction into the scope events.
ParseOutcome DeclarationItem(const StatementContext& c) {
    return ParseDeclaration(c.scope, *c.error, c.statements, c.events, nullptr, nullptr, 0);
}
// Outside a switch there is no case table, and the result 1 means "not this item": the label is
// then refused like any other text that matches no alternative.
ParseOutcome CaseItem(const StatementContext& c) {
    return c.caseTable ? ParseCaseLabel(c) : 1;
}
ParseOutcome DefaultItem(const StatementContext& c) {
    return c.caseTable ? ParseDefaultLabel(c) : 1;
}

// The items of a block besides labels and statements, in the order tried.
ParseOutcome (*const BlockItems[])(const StatementContext&) = {
    ClassDefinitionItem, ClassDeclarationItem, TemplateItem, EnumDefinitionItem,
    EnumDeclarationItem, TypedefItem,          UsingItem,    TypenameItem,
    DeclarationItem,     CaseItem,             DefaultItem,
};

// `block.statements` must point at `node.children`: the size taken in `made` separates the block's
// own statements from the nodes EndObjectLives appends. With three statements parsed, `made` is 3
// and the nodes from index 3 on get the position of the "}", where the destruction happens.
void CloseBlock(const StatementContext& block, ExprNode& node, size_t firstEvent,
                const Token& brace) {
    block.scope->usingDirectives.clear();
    block.scope->recordList.clear();
    size_t made = node.children.size();
    EndObjectLives(block, firstEvent);
    for (size_t i = made; i < node.children.size(); ++i) SetTreePosition(node.children[i], brace);
    SetOwnPosition(node, brace);
}

}  // namespace

// Tries the alternatives in turn: 0 means an item was parsed, a negative result ends the parse,
// and a positive one means that nothing matched. The label comes first because it puts its tokens
// back when there is no ":", so the statement parser still sees the whole input.
ParseOutcome ParseBlockItem(const StatementContext& block, ErrorRecord& best) {
    ParseOutcome r = ParseLabelDefinition(block.scope, *block.statements, *block.events);
    if (r <= 0) return r;
    // The statement attempt writes its error straight into `best`, while each later item gets a
    // scratch record, so a failed alternative cannot overwrite an earlier error on its own.
    StatementContext statement = block;
    statement.error = &best;
    ParseOutcome furthest = ParseStatement(statement);
    if (furthest <= 0) return furthest;
    for (auto item : BlockItems) {
        ErrorRecord scratch;
        StatementContext c = block;
        c.error = &scratch;
        r = item(c);
        // A declaration that was recognised but is wrong is settled here.
        if (r == ParseWrong) return ReportStatementError(scratch);
        if (r <= 0) return r;
        KeepFurthestError(r, scratch, furthest, best);
    }
    // Nothing is reported here, because the "}" of a block also matches no item; the caller looks
    // at the next token before it decides whether `best` is a real error.
    return furthest;
}

// Ends the objects defined directly in this block, the last defined first. Events before
// `firstEvent` belong to the surroundings, and the parent test leaves out objects of nested
// blocks, which were ended at their own "}". With objects defined at events 5 and 7, `objects` is
// {5, 7}, and 7 is ended before 5.
void EndObjectLives(const StatementContext& block, size_t firstEvent) {
    ScopeEventList& events = *block.events;
    // Positions are collected before anything is appended: the loop below makes `events` grow,
    // which may move its elements but leaves their indices valid.
    std::vector<uint32_t> objects;
    for (size_t i = firstEvent; i < events.size(); ++i)
        if (events[i].kind == EventObjectDefined && events[i].value.record &&
            events[i].value.record->parent == block.scope)
            objects.push_back(static_cast<uint32_t>(i));
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        PlaceLabel(block, *block.statements, ++CurrentCompile.LabelCounter);
        ExprNode marker = MakeStatementNode(StmtDestructionMarker);
        // The size is read just before the matching EventObjectEnded is pushed, so it is that
        // event's index. If `events` holds 9 entries when object 7 ends, the marker stores 9 and
        // 7, and event 9 refers back to 7.
        marker.value.u32 = static_cast<uint32_t>(events.size());
        marker.count.word = *it;
        block.statements->push_back(std::move(marker));
        ScopeEvent ended;
        ended.kind = EventObjectEnded;
        ended.value.word = *it;
        events.push_back(std::move(ended));
    }
}

// "{" { label | statement | declaration | case-label | default-label } "}"
ParseOutcome ParseCompoundStatement(const StatementContext& c) {
    if (NestingGuard()) return ParseEnd;
    Token brace;
    ParseOutcome r = ReadLeadingToken(*c.error, PunctOpenBrace, brace);
    if (r != ParseParsed) return r;

    // The copy redirects only scope and statements. The case table stays that of the surroundings,
    // so a "case" inside a nested block still reaches its switch, and the event list is shared
    // with the outer blocks.
    StatementContext block = c;
    block.scope = &OpenBlockScope(*c.scope, brace);
    c.statements->push_back(MakeStatementNode(StmtBlock));
    // This reference points into the caller's vector, so nothing may be appended to
    // `*c.statements` until CloseBlock is done; the items go into `node.children` instead.
    ExprNode& node = c.statements->back();
    node.value.symbol = block.scope;
    block.statements = &node.children;
    const size_t firstEvent = c.events->size();

    for (;;) {
        ErrorRecord best;
        r = ParseBlockItem(block, best);
        if (r < 0) return r;
        if (r == 0) continue;
        // Only now, with every item refused, is the "}" looked for. If it is there, `best` is
        // dropped unreported.
        Token next;
        if (!ReadTokenInto(next)) return ParseEnd;
        if (next.kind == PunctCloseBrace) {
            CloseBlock(block, node, firstEvent, next);
            return ParseParsed;
        }
        if (ReportDiagnostic(best)) return ParseStop;
        // The offending token goes back first, so that the search for a recovery point starts with
        // it and cannot miss it.
        UnreadTokens(1, &next);
        if (SkipToRecoveryPoint() != ParseParsed) return ParseEnd;
    }
}

// identifier ":"
ParseOutcome ParseLabelDefinition(SymbolRecord* scope, std::vector<ExprNode>& statements,
                                  ScopeEventList& events) {
    // Two tokens of lookahead decide: for "x = 1;" both "x" and "=" are put back in their order
    // and the result is 1, leaving the input as it was for the next alternative.
    Token pair[2];
    if (!ReadTokenInto(pair[0])) return ParseEnd;
    if (pair[0].kind != TokenIdentifier) {
        UnreadTokens(1, &pair[0]);
        return 1;
    }
    if (!ReadTokenInto(pair[1])) return ParseEnd;
    if (pair[1].kind != PunctColon) {
        UnreadTokens(2, pair);
        return 1;
    }
    const Token& name = pair[0];
    // Labels belong to the function: they share its names with the parameters
    // and the function-level locals.
    SymbolRecord* function = scope;
    while (function->parent && function->kind != SymVariable) function = function->parent;
    // A duplicate keeps the first symbol and creates no second one. Unless reporting stops the
    // parse, the label counts as parsed, since its two tokens are already consumed.
    if (SymbolRecord* found = LookupOwnName(name.text.c_str(), function)) {
        ErrorRecord error;
        SetErrorAtToken(error, kDuplicateSymbol, name);
        error.relatedSymbol = found;
        return ReportDiagnostic(error) ? ParseStop : ParseParsed;
    }
    // User labels and the labels placed by EndObjectLives draw from the same counter, so their
    // numbers do not collide.
    CreateLabelSymbol(statements, events, function, name.text.c_str(),
                      ++CurrentCompile.LabelCounter, name.file, name.line);
    return ParseParsed;
}
