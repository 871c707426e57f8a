// What the core calls in the stages above it. The core includes nothing of a
// higher stage: each function here is defined by the stage its group names,
// whose own header includes this one, so that the core and the stage see one
// declaration (as the precompiled-header reader in compile_state.h is the
// output stage's).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_record.h"
#include "core/expr_node.h"
#include "core/name_lookup.h"
#include "core/parse_outcome.h"
#include "core/statement_records.h"
#include "core/token.h"
#include "core/type_desc.h"

struct SymbolRecord;

// ---- the preprocessor: its token stream, token replay and file names
// (preprocessor/token_stream.h, preprocessor/token_source.h)

// Where the last token delivered to a parser stood.
extern SourcePosition CurrentTokenPosition;
// Reads a token and appends it to `consumed`; returns the appended element
// (valid until the vector changes), or null at end of input or after a
// preprocessing error (which is then reported and stops all reporting).
Token* NextParserToken(std::vector<Token>& consumed);
// The next token, left unread (valid until the stream is read or given tokens
// back); null as NextParserToken's. The current token position moves to it,
// as reading and giving it back would move it.
const Token* PeekParserToken();
// Gives back every token appended to `consumed` since `mark` and erases them;
// returns their number (the positive outcome of a routine that failed), 0 when
// there were none.
ParseOutcome GiveBackTokensSince(std::vector<Token>& consumed, size_t mark);

// What a replay inside a parse saves and restores.
struct SavedTokenReplay {
    const std::vector<Token>* source = nullptr;
    int32_t index = 0;
    std::vector<Token> pushBack;
};
// Saves the current replay and starts replaying `tokens` from its first token
// with nothing given back; the end of `tokens` is the end of input.
SavedTokenReplay BeginTokenReplay(const std::vector<Token>& tokens);
// Continues the saved replay exactly where it stood, or the source files; the
// saved push-back moves back into the replay.
void EndTokenReplay(SavedTokenReplay& saved);

// The paths of the unit's source files, in the order they were opened: file
// index k is entry k-1 (the FileNameList).
const std::vector<std::string>& SourceFileNames();

// ---- the declaration parser (parser/declarations/declaration_services.h)

// 0 equal; 1 different; 2 arrays whose known counts differ; 3 equal apart from
// one leading const or volatile.
uint32_t CompareTypes(const TypeDesc& a, const TypeDesc& b);
// Parses a class body (base clause, members, "}") into `cls`, declared in `scope`;
// `instanceFlag` is set when a template instance's parameter list was pushed.
ParseOutcome ParseClassBody(SymbolRecord* cls, SymbolRecord* scope, uint8_t instanceFlag);

// A class definition (or its definition marker); the class goes to *record.
// `instance` is the template instance being defined, or null.
ParseOutcome ParseClassDefinition(SymbolRecord* scope, ErrorRecord& error, SymbolRecord** record,
                                  std::vector<Token>& consumed, SymbolRecord* instance);

// Parses one simple declaration or function definition in `scope`.
//   statements    receives the declared variables' initialisations; null where
//                 no statements may be made (class bodies, friends, instances)
//   destructions  the enclosing block's scope-event list inside a function, else null
//   friendRecord  filled (nothing entered anywhere) when a friend function is declared
//   instance      the function-template instance whose saved tokens are parsed;
//                 its template parameter list is popped on every way out
//   classBody     1 when the declaration stands directly in a class body
ParseOutcome ParseDeclaration(SymbolRecord* scope, ErrorRecord& error,
                              std::vector<ExprNode>* statements, ScopeEventList* destructions,
                              SymbolRecord* friendRecord, SymbolRecord* instance,
                              uint8_t classBody);

// A type-id (specifiers and an abstract declarator) into `type`.
//   incompleteFlag 1: an object of a class not yet defined is accepted
//   firstBound     receives a new-expression's first array bound, or null
ParseOutcome ReadTypeId(SymbolRecord* scope, ErrorRecord& error, TypeDesc& type,
                        std::vector<Token>& consumed, uint8_t emptyListFlag,
                        uint8_t incompleteFlag, ExprNode* firstBound);

// ---- the expression parser (parser/expressions/expression_services.h)

// Parses one expression into `result` (NodeExpression). `scope` is null in a
// preprocessor condition (no names, types or casts). allowComma 0: "," ends the
// expression; allowGreater 0: ">" ends it. An operator below minPrecedence ends
// it (equal too, unless the minimum is 2 or 3). Tokens read are appended to
// `consumed`. contextOperator is the OperatorCode whose operand this is (0 at
// the top); qualifyingClass is the class whose bases may qualify names here.
ParseOutcome ParseExpression(SymbolRecord* scope, ErrorRecord& error, ExprNode& result,
                             uint8_t allowComma, uint8_t allowGreater, int32_t minPrecedence,
                             std::vector<Token>& consumed, uint32_t contextOperator,
                             SymbolRecord* qualifyingClass);

// How an operand is converted to a target type.
enum ConversionMode : uint32_t {
    ConvertImplicit = 0,
    ConvertCStyle = 1,
    ConvertStatic = 2,
    ConvertDynamic = 3,
    ConvertConst = 4,
    ConvertReinterpret = 5,
    ConvertToBaseAlongPath = 6,  // as C-style, no access or abstract-class test; cast marked
    ConvertRetype = 7,           // always a C-style cast node, whatever the types
    ConvertImplicitNoConst = 8,  // implicit without the const-correctness tests
};

// True when converted; false leaves the node as it was before the refusing step.
// `path`, when given, is the base path of a class conversion (mode 6).
bool ConvertOperand(ExprNode& node, const TypeDesc& target, BasePath* path, uint32_t mode,
                    SymbolRecord* scope);
