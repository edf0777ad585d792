// One line of cells that a view fills before writing it to the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tv/text.h"

// Two attributes in one word for hot-key text: low byte normal, high byte highlighted (the part between '~').
using TAttrPair = uint16_t;

class TDrawBuffer {
public:
    // Wide enough for any view the terminal can show; writes past the end are dropped.
    static constexpr int maxViewWidth = 1024;

    // count copies of c from indent; c == 0 keeps the characters, attr == 0 keeps the attributes.
    void moveChar(int indent, TCellChar c, uint8_t attr, int count);
    // The text from indent in attr (0 keeps the attributes); returns the cells written. Of the text the first
    // `begin` cells are skipped and at most maxWidth cells are written.
    int moveStr(int indent, std::string_view str, uint8_t attr, int maxWidth = maxViewWidth, int begin = 0);
    // Hot-key text: '~' switches between the low and the high attribute of attrs; returns the cells written.
    int moveCStr(int indent, std::string_view str, TAttrPair attrs);
    // count cells from source, all in attr (0 keeps the attributes).
    void moveBuf(int indent, const TScreenCell* source, uint8_t attr, int count);
    void putChar(int indent, TCellChar c);
    void putAttribute(int indent, uint8_t attr);

    const TScreenCell* data() const { return cells.data(); }
    const TScreenCell& operator[](int i) const { return cells[static_cast<size_t>(i)]; }

private:
    // On the stack: views fill one for every line they draw.
    std::array<TScreenCell, maxViewWidth> cells{};
};
