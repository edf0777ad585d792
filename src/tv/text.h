// Screen cells and the text that fills them: UTF-8 strings, CP437 codes and the Unicode shown for each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A cell's character: a CP437 code (0..255), a Unicode code point (256 and up), or a Latin-1 code point that
// CP437 lacks, tagged with cellUnicodeTag so it cannot be taken for a CP437 code.
using TCellChar = uint32_t;
constexpr TCellChar cellUnicodeTag = 0x200000;

struct TScreenCell {
    TCellChar ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const TScreenCell&, const TScreenCell&) = default;
};

// The Unicode character shown for a CP437 code; control codes map to their visible glyphs.
char32_t cp437ToUnicode(uint8_t code);
// The cell character for a Unicode code point: ASCII and CP437's repertoire become CP437 codes.
TCellChar cellFromUnicode(char32_t cp);
// The Unicode character a terminal is sent for a cell: never a control character, never one whose
// width is not a single column.
char32_t cellToUnicode(TCellChar ch);
// The CP437 code of a Unicode character, or -1 when CP437 has none.
int unicodeToCp437(char32_t cp);

// Decodes one character of a string at pos and advances pos. Valid UTF-8 gives its code point as a cell
// character; a byte that does not start valid UTF-8 stands for itself as a CP437 code (so "\xF0" is the
// CP437 menu glyph).
TCellChar nextCellChar(std::string_view s, size_t& pos);
// Appends the UTF-8 form of what a cell shows.
void appendUtf8(std::string& out, char32_t cp);

// Cells a string fills.
int strwidth(std::string_view s);
// Cells a string fills with its '~' hot-key markers left out.
int cstrlen(std::string_view s);
