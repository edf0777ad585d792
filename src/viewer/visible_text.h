// The cells that a row of the file viewer shows for one line of text.
#pragma once

#include <string_view>
#include <vector>

#include "tv/text.h"

// From character number `first` of `text` on, at most `count` characters, each tab replaced by
// `tabWidth` spaces, cut to `width` cells. A valid UTF-8 sequence is one character, any other byte one
// character shown as its code-page glyph; control characters come out as visible glyphs (a NUL as the
// symbol for null), never as themselves.
std::vector<TCellChar> visibleText(std::string_view text, int first, int count, int width, int tabWidth);

// True for the ASCII letters, digits and the underscore, the characters a queried word is made of.
bool isWordCell(TCellChar cell);
