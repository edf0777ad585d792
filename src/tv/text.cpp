// CP437 and UTF-8 conversions for screen cells.
#include "tv/text.h"

#include <algorithm>
#include <array>
#include <locale.h>
#include <utility>
#include <wchar.h>

namespace {

// Unicode of every CP437 code; 0x00..0x1F and 0x7F are the glyphs the PC showed for control codes.
constexpr char16_t cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18
    0x20,   0x21,   0x22,   0x23,   0x24,   0x25,   0x26,   0x27,   0x28, 0x29, 0x2A, 0x2B,   0x2C,   0x2D,
    0x2E,   0x2F,   0x30,   0x31,   0x32,   0x33,   0x34,   0x35,   0x36, 0x37, 0x38, 0x39,   0x3A,   0x3B,
    0x3C,   0x3D,   0x3E,   0x3F,   0x40,   0x41,   0x42,   0x43,   0x44, 0x45, 0x46, 0x47,   0x48,   0x49,
    0x4A,   0x4B,   0x4C,   0x4D,   0x4E,   0x4F,   0x50,   0x51,   0x52, 0x53, 0x54, 0x55,   0x56,   0x57,
    0x58,   0x59,   0x5A,   0x5B,   0x5C,   0x5D,   0x5E,   0x5F,   0x60, 0x61, 0x62, 0x63,   0x64,   0x65,
    0x66,   0x67,   0x68,   0x69,   0x6A,   0x6B,   0x6C,   0x6D,   0x6E, 0x6F, 0x70, 0x71,   0x72,   0x73,
    0x74,   0x75,   0x76,   0x77,   0x78,   0x79,   0x7A,   0x7B,   0x7C, 0x7D, 0x7E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,                 // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

// (Unicode, CP437) pairs for the codes 0x80..0xFF, sorted by Unicode for the reverse look-up.
const std::array<std::pair<char32_t, uint8_t>, 128>& reverseTable() {
    static const auto table = [] {
        std::array<std::pair<char32_t, uint8_t>, 128> t{};
        for (int i = 0; i < 128; ++i)
            t[i] = {cp437[128 + i], static_cast<uint8_t>(128 + i)};
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// Length of the UTF-8 sequence a lead byte starts, or 0 when it starts none.
int sequenceLength(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// The columns a terminal gives a character, from the C library under a UTF-8 character type of its own,
// so the answer does not depend on the program's locale; -1 when the library knows no width for it.
int terminalColumns(char32_t cp) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!utf8) return -1;
    locale_t previous = uselocale(utf8);
    int columns = wcwidth(static_cast<wchar_t>(cp));
    uselocale(previous);
    return columns;
}

} // namespace

char32_t cp437ToUnicode(uint8_t code) {
    return cp437[code];
}

int unicodeToCp437(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    const auto& t = reverseTable();
    auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, uint8_t>{cp, 0});
    return it != t.end() && it->first == cp ? it->second : -1;
}

TCellChar cellFromUnicode(char32_t cp) {
    int code = unicodeToCp437(cp);
    if (code >= 0) return static_cast<TCellChar>(code);
    return cp < 0x100 ? (cp | cellUnicodeTag) : cp;
}

char32_t cellToUnicode(TCellChar ch) {
    if (ch < 0x100) return cp437[ch];
    char32_t cp = ch & ~cellUnicodeTag;
    // C1 controls, surrogates, out-of-range values and characters wider or narrower than one cell
    // would break the terminal or the grid.
    if (cp < 0xA0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return terminalColumns(cp) == 1 ? cp : 0xFFFD;
}

TCellChar nextCellChar(std::string_view s, size_t& pos) {
    unsigned char b = static_cast<unsigned char>(s[pos]);
    int len = sequenceLength(b);
    if (b < 0x80 || len == 0 || pos + static_cast<size_t>(len) > s.size()) {
        ++pos;
        return b;
    }
    char32_t cp = b & (0xFF >> (len + 1));
    for (int i = 1; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8: the lead byte stands for itself.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
        ++pos;
        return b;
    }
    pos += static_cast<size_t>(len);
    return cellFromUnicode(cp);
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int strwidth(std::string_view s) {
    int n = 0;
    for (size_t pos = 0; pos < s.size(); ++n)
        nextCellChar(s, pos);
    return n;
}

int cstrlen(std::string_view s) {
    int n = 0;
    for (size_t pos = 0; pos < s.size();)
        if (nextCellChar(s, pos) != '~') ++n;
    return n;
}
