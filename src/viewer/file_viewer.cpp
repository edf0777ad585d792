// The file viewer: the source at the current reference with its line marked, a text cursor, word
// queries to the window, and the help text.
#include "viewer/file_viewer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tv/group.h"
#include "tv/scrollbar.h"
#include "viewer/help_text.h"
#include "viewer/source_text_cache.h"
#include "viewer/visible_text.h"
#include "xref/model.h"

namespace {

constexpr int helpTabWidth = 2;
// Palette indexes of this view.
constexpr uint8_t normalColor = 1;
constexpr uint8_t markedColor = 2;

} // namespace

// The cursor starts in the middle row, which is where gotoLine puts the marked line. applyLimit
// keeps the current vertical range but shows both bars from the start.
FileViewer::FileViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, HelpMode& help)
    : TScroller(bounds, aHScrollBar, aVScrollBar), help(help) {
    growMode = gfGrowHiX | gfGrowHiY;
    options |= ofFramed;
    cursorY = size.y / 2;
    setCursor(cursorX, cursorY);
    applyLimit(limit.y);
}

TPalette& FileViewer::getPalette() const {
    // Normal text as an input line's text, the marked line as a label, in the window's palette.
    static TPalette palette("\x13\x07", 2);
    return palette;
}

// The scroller's own state change runs first and may hide the bars; applyLimit afterwards shows
// them again.
void FileViewer::setState(std::uint16_t aState, bool enable) {
    TScroller::setState(aState, enable);
    applyLimit(limit.y);
}

// The bars stay visible even while the window is inactive, unlike a plain scroller's.
void FileViewer::applyLimit(int rows) {
    setLimit(limit.x, rows);
    if (hScrollBar != nullptr) hScrollBar->show();
    if (vScrollBar != nullptr) vScrollBar->show();
}

// limit.x is set here because applyLimit passes the current horizontal limit unchanged to
// setLimit.
void FileViewer::showFile(const SourceFileEntry* entry) {
    if (entry == nullptr) return;
    currentFile = entry;
    cache.select(*entry);
    limit.x = horizontalRange;
    applyLimit(static_cast<int>(entry->lineStarts.getCount() / 2));
    help.on = false;
}

// With currentFile null, visibleLines answers null, so the next draw leaves every row blank.
void FileViewer::forgetFile() {
    currentFile = nullptr;
    markedLine = -1;
    applyLimit(0);
    drawView();
}

void FileViewer::gotoLine(std::uint32_t line) {
    markedLine = line;
    std::uint32_t half = static_cast<std::uint32_t>(size.y / 2);
    scrollTo(0, line < half ? 0 : static_cast<int>(line - half));
    drawView();
}

const LineList* FileViewer::visibleLines() {
    if (currentFile == nullptr) return nullptr;
    cache.loadWindow(static_cast<std::uint32_t>(delta.y), static_cast<std::uint32_t>(size.y));
    return cache.currentLines();
}

// count is in characters, not cells. With delta.x 90 and 30 columns, at most 10 characters are
// shown, so nothing past column 100 appears.
std::vector<TCellChar> FileViewer::visibleLine(std::string_view text, int lineTabWidth) const {
    int count = std::min(size.x, horizontalRange - delta.x);
    return visibleText(text, delta.x, count, size.x, lineTabWidth);
}

// Cells past the returned ones keep the blank fill that the caller put in the buffer.
void FileViewer::drawRow(TDrawBuffer& buffer, std::string_view text, int lineTabWidth, uint8_t attr) const {
    std::vector<TCellChar> cells = visibleLine(text, lineTabWidth);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        buffer.putChar(static_cast<int>(i), cells[i]);
        buffer.putAttribute(static_cast<int>(i), attr);
    }
}

// Each row is filled with blanks first, so rows past the loaded lines stay empty. markedLine -1
// never equals a row's line.
void FileViewer::draw() {
    if (help.on) {
        drawHelp();
        return;
    }
    const LineList* lines = visibleLines();
    uint8_t normal = mapColor(normalColor);
    uint8_t marked = mapColor(markedColor);
    for (int row = 0; row < size.y; ++row) {
        TDrawBuffer buffer;
        buffer.moveChar(0, ' ', normal, size.x);
        if (lines != nullptr && row < lines->getCount())
            drawRow(buffer, lines->text(row), tabWidth, delta.y + row == markedLine ? marked : normal);
        writeLine(0, row, size.x, 1, buffer);
    }
    setCursor(cursorX, cursorY);
}

void FileViewer::drawHelp() {
    uint8_t normal = mapColor(normalColor);
    for (int row = 0; row < size.y; ++row) {
        TDrawBuffer buffer;
        buffer.moveChar(0, ' ', normal, size.x);
        std::size_t line = static_cast<std::size_t>(delta.y + row);
        if (line < helpLines.size()) drawRow(buffer, helpLines[line], helpTabWidth, normal);
        writeLine(0, row, size.x, 1, buffer);
    }
    setCursor(cursorX, cursorY);
}

// help is shared, so every viewer draws the help text on its next draw until some viewer shows a
// file.
void FileViewer::showHelp() {
    help.on = true;
    applyLimit(static_cast<int>(helpLines.size()));
    scrollTo(0, 0);
    drawView();
}

// The word is taken from the cells as shown, after tab expansion and horizontal scroll, so x is a
// view column. A word cut off at the left edge or at the horizontal range is sent cut.
void FileViewer::queryWord(int x, int y, bool remember) {
    const LineList* lines = visibleLines();
    if (lines == nullptr || y < 0 || y >= lines->getCount() || x < 0) return;
    std::vector<TCellChar> cells = visibleLine(lines->text(y), tabWidth);
    if (static_cast<int>(cells.size()) <= x || !isWordCell(cells[static_cast<std::size_t>(x)])) return;
    std::size_t begin = static_cast<std::size_t>(x);
    std::size_t end = begin + 1;
    while (begin > 0 && isWordCell(cells[begin - 1]))
        --begin;
    while (end < cells.size() && isWordCell(cells[end]))
        ++end;
    // Word cells are ASCII, one byte each.
    std::string word;
    for (std::size_t i = begin; i < end; ++i)
        word.push_back(static_cast<char>(cells[i]));
    message(owner, evBroadcast, remember ? cmFindAndRemember : cmFindIdentifier, &word);
}

void FileViewer::placeCursor(int x, int y) {
    cursorX = x;
    cursorY = y;
    setCursor(cursorX, cursorY);
}

// Answers true when the key moved the cursor and is done with; keys it leaves go on to the scroller and
// to the post-process scroll bars, which scroll the text under the cursor.
bool FileViewer::handleKey(std::uint16_t keyCode) {
    switch (keyCode) {
    case kbEnter:
        queryWord(cursorX, cursorY, false);
        return false;
    case kbUp:
        // At the top row the key is left to the scroll bars, which scroll the text instead.
        if (cursorY < 1) return false;
        placeCursor(cursorX, cursorY - 1);
        return true;
    case kbDown:
        if (cursorY >= size.y - 1) return false;
        placeCursor(cursorX, cursorY + 1);
        return true;
    case kbLeft:
        if (cursorX <= 0) return false;
        placeCursor(cursorX - 1, cursorY);
        return true;
    case kbRight:
        if (cursorX >= size.x - 1) return false;
        placeCursor(cursorX + 1, cursorY);
        return true;
    // The cursor moves to column 0, and the key still goes on to the scroller.
    case kbHome:
        placeCursor(0, cursorY);
        return false;
    case kbEnd:
        // The cursor goes just past the line's last shown cell, at most the last column: a row
        // showing 12 cells puts it at column 12. The key counts as handled even on a row with no
        // line.
        if (const LineList* lines = visibleLines(); lines != nullptr && cursorY < lines->getCount()) {
            int length = static_cast<int>(visibleLine(lines->text(cursorY), tabWidth).size());
            placeCursor(std::min(size.x - 1, length), cursorY);
        }
        return true;
    default:
        return false;
    }
}

void FileViewer::handleEvent(TEvent& event) {
    // A wheel turn arrives as a press with no button: it scrolls and queries nothing.
    if (event.what == evMouseDown && event.mouse.buttons != 0 && mouseInView(event.mouse.where)) {
        TPoint where = makeLocal(event.mouse.where);
        // Any button state other than the left button alone also asks for the place to be
        // remembered. The event is not cleared, so the scroller still gets it.
        queryWord(where.x, where.y, event.mouse.buttons != mbLeftButton);
    }
    // cmHelp is taken as a command or a broadcast, and the event then goes on to the scroller too.
    if ((event.what == evCommand || event.what == evBroadcast) && event.message.command == cmHelp) showHelp();
    if (event.what == evKeyDown && handleKey(event.keyDown.keyCode)) {
        clearEvent(event);
        return;
    }
    TScroller::handleEvent(event);
}
