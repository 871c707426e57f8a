// The diagnostic catalogue: the fixed GBK text of every code, as data.
//
// Each line is a template of literal GBK bytes and field pieces written as a
// '%' and one letter ('%' is never a GBK trail byte, so scanning stays safe):
//   %N  first text through PrintSymbolName     %M  second text through PrintSymbolName
//   %T  first text unchanged                   %R  related symbol's name, printed
//   %D  number as signed decimal               %U  number as unsigned decimal
//   %C  low byte of the number as a character  %P  parameter list of the record's type
// A null second line means a one-line message.
#pragma once
#include <cstddef>
#include <cstdint>

struct MessageText {
    uint16_t code;
    const char* line1;
    const char* line2;
};

// Each block is sorted by code and holds every code of its range.
extern const MessageText MessageTexts1To90[];
extern const size_t MessageTexts1To90Count;
extern const MessageText MessageTexts91To180[];
extern const size_t MessageTexts91To180Count;
extern const MessageText MessageTexts181To274[];
extern const size_t MessageTexts181To274Count;
// Codes above 274 that the compiler adds where the fixed catalogue has no text.
extern const MessageText MessageTextsBeyond274[];
extern const size_t MessageTextsBeyond274Count;

// The catalogue entry of a code, or null for a code without one.
const MessageText* FindMessageText(uint32_t code);
