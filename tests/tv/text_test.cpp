// Cell characters: CP437 codes, UTF-8 text, and what a terminal may be sent for them.
#include <gtest/gtest.h>

#include <string>

#include "tv/drawbuffer.h"
#include "tv/text.h"

namespace {

// What a string shows when drawn: the characters a terminal would be sent, as UTF-8.
std::string shown(std::string_view s) {
    std::string out;
    for (size_t pos = 0; pos < s.size();)
        appendUtf8(out, cellToUnicode(nextCellChar(s, pos)));
    return out;
}

} // namespace

TEST(Text, Utf8TextAndCp437BytesShowAsTheyShould) {
    struct Case {
        const char* input;
        const char* shows;
    } cases[] = {
        {"plain", "plain"},
        {"~\xF0~", "~≡~"},                // a lone high byte is its CP437 glyph
        {"caf\xC3\xA9", "café"},          // UTF-8 é, also in CP437
        {"\xC3\xBE", "þ"},                // UTF-8 þ, not in CP437
        {"\xE2\x94\x80", "─"},            // box drawing given as UTF-8
        {"\x01\x07\x1b\x7f", "☺•←⌂"},     // control codes never reach the terminal
        {"\xC2\x85", "\xEF\xBF\xBD"},     // nor do C1 controls
        {"\xE4\xB8\xAD", "\xEF\xBF\xBD"}, // a wide character would break the grid
        {"\xE2\x80\xAE", "\xEF\xBF\xBD"}, // a bidirectional override would reorder it
        {"\xED\xA0\x80", "φáÇ"},          // an encoded surrogate is not UTF-8: three CP437 bytes
        // Widths are the C library's: wide and zero-width characters a hand-made table missed once
        // pushed a window's right frame off its column.
        {"\xE2\x8C\xA9\xE2\x8C\xAA", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // U+2329 U+232A, wide angle brackets
        {"\xF0\x9F\x98\x80", "\xEF\xBF\xBD"},                     // an emoji
        {"e\xCC\x81", "e\xEF\xBF\xBD"},                           // a combining accent
        {"\xCE\xB1\xD0\x96\xE2\x82\xAC", "αЖ€"},                  // single-width letters and signs pass
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.input), c.shows) << c.input;
}

TEST(Text, WidthsCountCellsAndLeaveOutHotKeyMarks) {
    EXPECT_EQ(strwidth("caf\xC3\xA9"), 4);
    EXPECT_EQ(cstrlen("~F~ile"), 4);
    EXPECT_EQ(cstrlen("~\xF0~"), 1);
    TDrawBuffer b;
    b.moveChar(0, ' ', 0x07, 10);
    EXPECT_EQ(b.moveCStr(1, "E~x~it", 0x7470), 4);
    EXPECT_EQ(b[1].attr, 0x70);
    EXPECT_EQ(b[2].attr, 0x74);
    EXPECT_EQ(b[2].ch, static_cast<TCellChar>('x'));
    EXPECT_EQ(b[3].attr, 0x70);
    // Scrolled text: skip 2 cells, write at most 3.
    EXPECT_EQ(b.moveStr(0, "abcdefg", 0, 3, 2), 3);
    EXPECT_EQ(b[0].ch, static_cast<TCellChar>('c'));
    EXPECT_EQ(b[2].ch, static_cast<TCellChar>('e'));
    EXPECT_EQ(b[0].attr, 0x07); // attribute 0 keeps what was there
}
