// Token kinds: a small number per token that says which reserved word or
// punctuator it is, or which class of text it holds, so that parsers compare
// numbers instead of texts.
//
// Use:
//   - compare `token.kind == KwClass`, `t->kind == PunctOpenParen`; test
//     `token.kind == TokenIdentifier` for "an identifier, not a reserved word";
//   - build a token with MakeToken(text, file, line, column) (core/token.h),
//     which classifies it;
//   - change a token's text with SetTokenText(token, text) so the kind follows.
// The lexer classifies every token it makes. A token whose kind is still
// TokenUnset (made by hand with the kind left alone) is classified when the
// token source delivers it, so a forgotten producer cannot misparse; a token
// whose text is changed in place without SetTokenText keeps its old kind.
// The kind is derived from the text alone: anything that stores tokens may
// drop it and reclassify on loading.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum TokenKind : uint8_t {
    TokenUnset = 0,         // not classified yet
    TokenIdentifier,        // starts like a name and is no reserved word
    TokenNumber,            // starts with a digit, or '.' and a digit
    TokenCharLiteral,       // '...'
    TokenStringLiteral,     // "..."
    TokenDefinitionMarker,  // a class or enum definition marker
    TokenOther,             // anything else (empty text, '$', '@', other markers)

    // Reserved words, in the order of ReservedWords.
    KwAsm, KwCdecl, KwStdcall, KwAuto, KwBool, KwBreak, KwCase, KwCatch, KwChar, KwClass,
    KwConst, KwConstCast, KwContinue, KwDefault, KwDelete, KwDo, KwDouble, KwDynamicCast,
    KwElse, KwEnum, KwExplicit, KwExtern, KwFalse, KwFloat, KwFor, KwFriend, KwGoto, KwIf,
    KwInline, KwInt, KwLong, KwMutable, KwNamespace, KwNew, KwOperator, KwPrivate, KwProtected,
    KwPublic, KwRegister, KwReinterpretCast, KwReturn, KwShort, KwSigned, KwSizeof, KwStatic,
    KwStaticCast, KwStruct, KwSwitch, KwTemplate, KwThis, KwThrow, KwTrue, KwTry, KwTypedef,
    KwTypeid, KwTypename, KwUnion, KwUnsigned, KwUsing, KwVirtual, KwVoid, KwVolatile, KwWhile,

    // Punctuators the lexer produces.
    PunctOpenParen,           // (
    PunctCloseParen,          // )
    PunctOpenBracket,         // [
    PunctCloseBracket,        // ]
    PunctOpenBrace,           // {
    PunctCloseBrace,          // }
    PunctSemicolon,           // ;
    PunctComma,               // ,
    PunctQuestion,            // ?
    PunctTilde,               // ~
    PunctColon,               // :
    PunctScope,               // ::
    PunctDot,                 // .
    PunctDotStar,             // .*
    PunctEllipsis,            // ...
    PunctArrow,               // ->
    PunctArrowStar,           // ->*
    PunctPlus,                // +
    PunctPlusPlus,            // ++
    PunctPlusAssign,          // +=
    PunctMinus,               // -
    PunctMinusMinus,          // --
    PunctMinusAssign,         // -=
    PunctStar,                // *
    PunctStarAssign,          // *=
    PunctSlash,               // /
    PunctSlashAssign,         // /=
    PunctPercent,             // %
    PunctPercentAssign,       // %=
    PunctCaret,               // ^
    PunctCaretAssign,         // ^=
    PunctAmp,                 // &
    PunctAmpAmp,              // &&
    PunctAmpAssign,           // &=
    PunctPipe,                // |
    PunctPipePipe,            // ||
    PunctPipeAssign,          // |=
    PunctExclaim,             // !
    PunctNotEqual,            // !=
    PunctAssign,              // =
    PunctEqual,               // ==
    PunctLess,                // <
    PunctLessEqual,           // <=
    PunctShiftLeft,           // <<
    PunctShiftLeftAssign,     // <<=
    PunctGreater,             // >
    PunctGreaterEqual,        // >=
    PunctShiftRight,          // >>
    PunctShiftRightAssign,    // >>=
    PunctHash,                // #
    PunctHashHash,            // ##

    TokenKindCount
};

// The reserved words, in ASCII order (the order of the Kw kinds), ended by an
// empty string.
extern const char* const ReservedWords[];

// The kind of a token text: one table lookup (no scan over the words).
TokenKind ClassifyTokenText(const char* text, size_t length);
inline TokenKind ClassifyTokenText(const std::string& text) {
    return ClassifyTokenText(text.data(), text.size());
}
// True for the kinds of reserved words.
inline bool IsKeywordKind(TokenKind kind) { return kind >= KwAsm && kind <= KwWhile; }
// The text of a reserved word or punctuator kind; "" for the other kinds.
const char* TokenKindText(TokenKind kind);
