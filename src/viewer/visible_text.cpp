// Turning a line of file text into the cells of one viewer row.
#include "viewer/visible_text.h"

namespace {

constexpr char32_t symbolForNull = 0x2400;

} // namespace

// index counts characters: nextCellChar moves pos past one character. Characters before first are
// consumed but not kept. Once width cells are reached the loop stops, and the final resize cuts a
// tab that overran. For example, 8 cells plus a 4-wide tab in width 10 gives 10.
std::vector<TCellChar> visibleText(std::string_view text, int first, int count, int width, int tabWidth) {
    std::vector<TCellChar> cells;
    std::size_t pos = 0;
    for (int index = 0; pos < text.size() && index < first + count; ++index) {
        // Tested before nextCellChar moves pos past the character.
        bool tab = text[pos] == '\t';
        bool nul = text[pos] == '\0';
        TCellChar cell = nextCellChar(text, pos);
        if (index < first) continue;
        if (tab) {
            cells.insert(cells.end(), static_cast<std::size_t>(tabWidth), ' ');
        } else {
            cells.push_back(nul ? cellFromUnicode(symbolForNull) : cell);
        }
        if (static_cast<int>(cells.size()) >= width) break;
    }
    if (static_cast<int>(cells.size()) > width) cells.resize(static_cast<std::size_t>(width));
    return cells;
}

bool isWordCell(TCellChar cell) {
    return (cell >= 'a' && cell <= 'z') || (cell >= 'A' && cell <= 'Z') || (cell >= '0' && cell <= '9') ||
           cell == '_';
}
