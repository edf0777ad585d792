// Word-wrapped, optionally centred static text.
#include "tv/statictext.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char centreMark = '\x03';

// Splits one paragraph into lines of at most width cells, breaking after blanks where it can.
std::vector<std::string> wrap(std::string_view paragraph, int width) {
    std::vector<std::string> lines;
    // A width of zero or less gives no lines; draw turns that into one empty line.
    if (width <= 0) return lines;
    while (true) {
        // Byte offsets of the cells of what is left.
        std::vector<size_t> starts;
        // nextCellChar steps over a whole UTF-8 sequence, so the offsets count cells, not bytes.
        for (size_t pos = 0; pos < paragraph.size();) {
            starts.push_back(pos);
            nextCellChar(paragraph, pos);
        }
        if (static_cast<int>(starts.size()) <= width) {
            lines.emplace_back(paragraph);
            return lines;
        }
        // cut is the byte offset of the first cell that does not fit, and the line breaks at the
        // last blank at or before it. "hello world" at width 8 gives cut 8 and blank 5, so the
        // lines are "hello" and "world". A blank at offset 0 would give an empty line, so the word
        // is cut instead.
        size_t cut = starts[static_cast<size_t>(width)];
        size_t blank = paragraph.rfind(' ', cut);
        size_t end = blank != std::string_view::npos && blank > 0 ? blank : cut;
        lines.emplace_back(paragraph.substr(0, end));
        size_t rest = end;
        // Blanks after the break are skipped; if nothing else is left, wrapping ends.
        while (rest < paragraph.size() && paragraph[rest] == ' ')
            ++rest;
        paragraph.remove_prefix(rest);
        if (paragraph.empty()) return lines;
    }
}

} // namespace

TStaticText::TStaticText(const TRect& bounds, std::string_view aText) : TView(bounds), text(aText) {
    growMode |= gfGrowHiX;
}

TPalette& TStaticText::getPalette() const {
    static TPalette palette("\x06", 1);
    return palette;
}

void TStaticText::draw() {
    uint8_t color = static_cast<uint8_t>(getColor(1));
    std::string s = getText();
    std::vector<std::pair<std::string, bool>> lines; // text, centred
    size_t start = 0;
    // The <= test lets text ending in '\n' produce one more empty paragraph, and lets empty text
    // produce one empty line.
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        std::string_view paragraph(s.data() + start, end - start);
        bool centred = !paragraph.empty() && paragraph.front() == centreMark;
        if (centred) paragraph.remove_prefix(1);
        auto wrapped = wrap(paragraph, size.x);
        if (wrapped.empty()) wrapped.emplace_back();
        for (auto& line : wrapped)
            lines.emplace_back(std::move(line), centred);
        start = end + 1;
    }
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', color, size.x);
        if (y < static_cast<int>(lines.size())) {
            const auto& [line, centred] = lines[static_cast<size_t>(y)];
            // A centred line starts half the spare width in: a 7-cell line in a 20-wide view
            // starts at column 6.
            int at = centred ? (size.x - strwidth(line)) / 2 : 0;
            b.moveStr(std::max(at, 0), line, color, size.x);
        }
        writeLine(0, y, size.x, 1, b);
    }
}
