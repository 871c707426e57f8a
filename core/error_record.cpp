/*
 * Builds and copies diagnostic records that callers fill in steps. Every builder goes through
 * SetErrorAt, which clears both texts, so a text has to be stored after that call. The earlier
 * position, the number and the type are left alone by all the builders, so a reused record keeps
 * them until something else sets them.
 */
#include "core/error_record.h"

#include "core/param_desc.h"
#include "core/symbol_record.h"

void ConstructErrorRecord(ErrorRecord& e) {
    e.firstText.clear();
    e.secondText.clear();
    ConstructTypeDesc(e.type);
}

void DestroyErrorRecord(ErrorRecord& e) {
    DestroyTypeDesc(e.type);
    e.firstText.clear();
    e.secondText.clear();
}

void AssignErrorRecord(ErrorRecord& dst, const ErrorRecord& src) {
    // Nothing needs copying onto itself, and AssignTypeDesc is never handed one object as both
    // sides.
    if (&dst == &src) return;
    dst.code = src.code;
    dst.file = src.file;
    dst.line = src.line;
    dst.column = src.column;
    dst.firstText = src.firstText;
    dst.secondText = src.secondText;
    dst.relatedSymbol = src.relatedSymbol;
    dst.earlierFile = src.earlierFile;
    dst.earlierLine = src.earlierLine;
    dst.number = src.number;
    AssignTypeDesc(dst.type, src.type);
}

// relatedSymbol also survives this call; the three builders below reset it themselves.
void SetErrorAt(ErrorRecord& e, uint32_t code, int32_t file, uint32_t line, uint32_t column) {
    e.code = code;
    e.file = file;
    e.line = line;
    e.column = column;
    e.firstText.clear();
    e.secondText.clear();
}

void SetErrorAtToken(ErrorRecord& e, uint32_t code, const Token& at) {
    SetErrorAt(e, code, at.file, static_cast<uint32_t>(at.line), static_cast<uint32_t>(at.column));
    e.firstText = at.text;
    e.relatedSymbol = nullptr;
}

void SetErrorAtPosition(ErrorRecord& e, uint32_t code, const SourcePosition& at) {
    SetErrorAt(e, code, at.file, static_cast<uint32_t>(at.line), static_cast<uint32_t>(at.column));
    e.relatedSymbol = nullptr;
}

void SetErrorAtDefinition(ErrorRecord& e, uint32_t code, const SymbolRecord& at) {
    SetErrorAt(e, code, at.definitionFile, static_cast<uint32_t>(at.definitionLine),
               static_cast<uint32_t>(-1));
    e.firstText = at.name;
    e.relatedSymbol = nullptr;
}
