// ErrorRecord: the one diagnostic record every stage fills and reports.
#pragma once
#include <cstdint>
#include <string>

#include "core/token.h"
#include "core/type_desc.h"

struct ErrorRecord {
    uint32_t code = 0;    // 1..274; 0 = no error
    int32_t file = -1;    // file index of the position; -1 = no location
    uint32_t line = 0;
    uint32_t column = 0;
    std::string firstText;
    std::string secondText;
    SymbolRecord* relatedSymbol = nullptr;  // its definition places the note line
    uint32_t earlierFile = 0;  // earlier definition, when there is no related symbol
    uint32_t earlierLine = 0;
    uint32_t number = 0;
    TypeDesc type;             // the function type of the one message that prints one
};

// Empties both texts and the type's lists.
void ConstructErrorRecord(ErrorRecord& e);
void DestroyErrorRecord(ErrorRecord& e);
// Copies every field of src into dst.
void AssignErrorRecord(ErrorRecord& dst, const ErrorRecord& src);
// Sets code and position and clears the texts: the common start of a new error.
void SetErrorAt(ErrorRecord& e, uint32_t code, int32_t file, uint32_t line, uint32_t column);
// SetErrorAt at the token's position with its text as the first text and no
// related symbol: the usual error of a parser meeting a token it cannot use.
void SetErrorAtToken(ErrorRecord& e, uint32_t code, const Token& at);
// SetErrorAt at a position (CurrentTokenPosition, typically), no related symbol.
void SetErrorAtPosition(ErrorRecord& e, uint32_t code, const SourcePosition& at);
// SetErrorAt the record's definition (file and line, no column) with its name
// as the first text and no related symbol.
void SetErrorAtDefinition(ErrorRecord& e, uint32_t code, const SymbolRecord& at);
