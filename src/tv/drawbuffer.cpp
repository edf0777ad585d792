// Filling a line of cells from characters, strings and other cells.
#include "tv/drawbuffer.h"

#include <algorithm>

void TDrawBuffer::moveChar(int indent, TCellChar c, uint8_t attr, int count) {
    // Cells are clipped to 0..maxViewWidth. A zero c or attr leaves that half of the cell
    // untouched, so moveChar(0, 0, attr, n) only recolours.
    for (int i = std::max(indent, 0); i < std::min(indent + count, maxViewWidth); ++i) {
        if (c != 0) cells[i].ch = c;
        if (attr != 0) cells[i].attr = attr;
    }
}

int TDrawBuffer::moveStr(int indent, std::string_view str, uint8_t attr, int maxWidth, int begin) {
    int written = 0;
    int seen = 0;
    // The first begin characters are skipped. maxWidth counts characters written, including those
    // clipped off the buffer.
    for (size_t pos = 0; pos < str.size() && written < maxWidth;) {
        TCellChar c = nextCellChar(str, pos);
        if (seen++ < begin) continue;
        int i = indent + written++;
        // Clipped characters are still counted, so the return value is the text's width, not the
        // number of cells changed.
        if (i < 0 || i >= maxViewWidth) continue;
        cells[i].ch = c;
        if (attr != 0) cells[i].attr = attr;
    }
    return written;
}

int TDrawBuffer::moveCStr(int indent, std::string_view str, TAttrPair attrs) {
    bool high = false;
    int written = 0;
    for (size_t pos = 0; pos < str.size();) {
        TCellChar c = nextCellChar(str, pos);
        // Each '~' switches between the low byte and the high byte of attrs and takes no cell. For
        // example, "~O~K" draws O in the high attribute and K in the low one, and returns 2.
        if (c == '~') {
            high = !high;
            continue;
        }
        int i = indent + written++;
        if (i < 0 || i >= maxViewWidth) continue;
        cells[i].ch = c;
        cells[i].attr = static_cast<uint8_t>(high ? attrs >> 8 : attrs & 0xFF);
    }
    return written;
}

void TDrawBuffer::moveBuf(int indent, const TScreenCell* source, uint8_t attr, int count) {
    for (int k = 0; k < count; ++k) {
        int i = indent + k;
        if (i < 0 || i >= maxViewWidth) continue;
        cells[i].ch = source[k].ch;
        // An attr of 0 keeps each source cell's own attribute.
        cells[i].attr = attr != 0 ? attr : source[k].attr;
    }
}

void TDrawBuffer::putChar(int indent, TCellChar c) {
    // Indexes outside the buffer are ignored.
    if (indent >= 0 && indent < maxViewWidth) cells[indent].ch = c;
}

void TDrawBuffer::putAttribute(int indent, uint8_t attr) {
    if (indent >= 0 && indent < maxViewWidth) cells[indent].attr = attr;
}
