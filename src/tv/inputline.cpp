// TInputLine: editing, selection and scrolling of a one-line UTF-8 text.
#include "tv/inputline.h"

#include <algorithm>
#include <cstring>

#include "tv/text.h"

// A negative length becomes 0, and the line starts with a visible cursor.
TInputLine::TInputLine(const TRect& bounds, int aMaxLen) : TView(bounds), maxLen(std::max(0, aMaxLen)) {
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

TPalette& TInputLine::getPalette() const {
    // Passive text, active text, selection, scroll arrows.
    static TPalette palette("\x13\x13\x14\x15", 4);
    return palette;
}

// Continuation bytes have the form 10xxxxxx. Walking back stops at the first byte that is not one,
// which is the start of a character. Position 0 stays 0.
int TInputLine::prevChar(int pos) const {
    // Step back over UTF-8 continuation bytes.
    while (pos > 0) {
        --pos;
        if ((static_cast<unsigned char>(data[static_cast<size_t>(pos)]) & 0xC0) != 0x80) break;
    }
    return pos;
}

// At or past the end the answer is the text size. Otherwise nextCellChar advances over one
// character.
int TInputLine::nextChar(int pos) const {
    if (pos >= static_cast<int>(data.size())) return static_cast<int>(data.size());
    size_t p = static_cast<size_t>(pos);
    nextCellChar(data, p);
    return static_cast<int>(p);
}

// Width in cells, not bytes. An empty or reversed range gives 0.
int TInputLine::cellsBetween(int from, int to) const {
    if (to <= from) return 0;
    return strwidth(std::string_view(data).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

// Column 1 shows firstPos, and each further column advances by one character, whatever that
// character's width. The walk stops at the end of the text.
int TInputLine::positionAt(int column) const {
    int pos = firstPos;
    for (int cells = 1; cells < column && pos < static_cast<int>(data.size()); ++cells)
        pos = nextChar(pos);
    return pos;
}

// The note's cells and one arrow cell are taken from the right, leaving at least 1. Example: width
// 20 and a 2-cell note give 17. Text fills columns 1 to 16, the arrow sits in column 17, and the
// note starts at 18.
int TInputLine::textEnd() const {
    return std::max(1, size.x - 1 - strwidth(noteText));
}

// Scrolling right is possible while the text from firstPos is wider than the end-1 cells it may
// fill.
bool TInputLine::canScroll(int delta) const {
    if (delta < 0) return firstPos > 0;
    return cellsBetween(firstPos, static_cast<int>(data.size())) > textEnd() - 1;
}

// Layout: column 0 holds the left arrow, columns 1 to end-1 the text, column end the right arrow,
// and the note follows. The highlight is clipped to what is visible. A selection starting left of
// firstPos starts at column 1, and it never passes end.
void TInputLine::draw() {
    const uint8_t color = mapColor(getState(sfFocused) ? 2 : 1);
    const int end = textEnd();
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(1, std::string_view(data).substr(static_cast<size_t>(firstPos)), color, end - 1);
    b.moveStr(end + 1, noteText, color, size.x - end - 1);
    if (canScroll(1)) b.moveChar(end, 0x10, mapColor(4), 1);
    if (getState(sfSelected)) {
        if (canScroll(-1)) b.moveChar(0, 0x11, mapColor(4), 1);
        const int from = 1 + cellsBetween(firstPos, std::max(selStart, firstPos));
        const int to = std::min(end, 1 + cellsBetween(firstPos, std::max(selEnd, firstPos)));
        for (int x = from; x < to; ++x)
            b.putAttribute(x, mapColor(3));
    }
    writeLine(0, 0, size.x, 1, b);
    // The cursor column is 1 plus the cells from firstPos to curPos.
    setCursor(1 + cellsBetween(firstPos, curPos), 0);
}

// firstPos first moves back if the cursor is left of it. It then advances one character at a time
// until the text up to the cursor fits in end-1 cells. Example: with end 17 (16 cells) and the
// cursor 20 ASCII cells past firstPos, firstPos moves 4 characters.
void TInputLine::scrollToCursor() {
    firstPos = std::min(firstPos, curPos);
    while (firstPos < curPos && cellsBetween(firstPos, curPos) > textEnd() - 1)
        firstPos = nextChar(firstPos);
}

// A new note changes textEnd, so the text is scrolled again to keep the cursor visible.
void TInputLine::setNote(std::string_view aNote) {
    noteText.assign(aNote);
    scrollToCursor();
    drawView();
}

// The cursor goes to selEnd: the end of the text when enabling, 0 when not. Scrolling restarts
// from the left, then follows the cursor.
void TInputLine::selectAll(bool enable) {
    selStart = 0;
    selEnd = enable ? static_cast<int>(data.size()) : 0;
    curPos = selEnd;
    firstPos = 0;
    scrollToCursor();
    drawView();
}

// Whole characters are kept only while they end within maxLen bytes. With maxLen 4, "aé€" (1, 2
// and 3 bytes) keeps "aé" (3 bytes).
void TInputLine::setText(std::string_view aText) {
    size_t cut = 0;
    while (cut < aText.size()) {
        size_t next = cut;
        nextCellChar(aText, next);
        if (next > static_cast<size_t>(maxLen)) break;
        cut = next;
    }
    data.assign(aText.substr(0, cut));
    selectAll(true);
}

// Writes data.size() bytes and a NUL, so rec needs room for them. dataSize() is maxLen plus 1.
void TInputLine::getData(void* rec) {
    auto* out = static_cast<char*>(rec);
    std::memcpy(out, data.data(), data.size());
    out[data.size()] = '\0';
}

// Reads up to maxLen bytes, stopping at the first NUL, so an unterminated buffer is still bounded.
void TInputLine::setData(void* rec) {
    const auto* in = static_cast<const char*>(rec);
    setText(std::string_view(in, strnlen(in, dataSize() - 1)));
}

void TInputLine::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    // Gaining selection selects all and losing it deselects. Activation while already selected
    // does the same.
    if (aState == sfSelected || (aState == sfActive && getState(sfSelected))) selectAll(enable);
}

// The selection is [selStart, selEnd) in bytes and is empty when selStart >= selEnd. Afterwards it
// is reset to 0, 0.
void TInputLine::deleteSelection() {
    if (selStart >= selEnd) return;
    data.erase(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart));
    curPos = selStart;
    selStart = selEnd = 0;
}

void TInputLine::insertText(std::string_view piece) {
    deleteSelection();
    // Overwrite mode (the block cursor) replaces the character under the cursor.
    const int replaced = getState(sfCursorIns) ? nextChar(curPos) - curPos : 0;
    // The limit is in bytes and counts the replaced character as freed. A piece that does not fit
    // is not inserted at all.
    if (static_cast<int>(data.size()) - replaced + static_cast<int>(piece.size()) > maxLen) return;
    data.replace(static_cast<size_t>(curPos), static_cast<size_t>(replaced), piece);
    curPos += static_cast<int>(piece.size());
}

// The first switch moves the cursor, which keeps or extends the selection. The second switch
// edits, and every edit clears the selection afterwards.
bool TInputLine::handleKey(TEvent& event) {
    const uint16_t key = ctrlToArrow(event.keyDown.keyCode);
    const int oldPos = curPos;
    bool moved = true;
    switch (key) {
    case kbLeft:
        curPos = prevChar(curPos);
        break;
    case kbRight:
        curPos = nextChar(curPos);
        break;
    case kbHome:
        curPos = 0;
        break;
    case kbEnd:
        curPos = static_cast<int>(data.size());
        break;
    default:
        moved = false;
        break;
    }
    if (moved) {
        // Example: selection [2,5) with the cursor at 5, then Shift+Left. oldPos equals selEnd, so
        // anchor is 2; the cursor moves to 4, and the selection becomes [2,4).
        if (event.keyDown.controlKeyState & kbShift) {
            // Extend from the end of the selection that did not move.
            if (selStart >= selEnd)
                anchor = oldPos;
            else if (oldPos == selStart)
                anchor = selEnd;
            else if (oldPos == selEnd)
                anchor = selStart;
            selStart = std::min(anchor, curPos);
            selEnd = std::max(anchor, curPos);
        } else {
            selStart = selEnd = 0;
        }
        return true;
    }
    switch (key) {
    case kbBack:
        if (selStart < selEnd) {
            deleteSelection();
        } else if (curPos > 0) {
            const int start = prevChar(curPos);
            data.erase(static_cast<size_t>(start), static_cast<size_t>(curPos - start));
            curPos = start;
        }
        break;
    case kbDel:
        if (selStart < selEnd)
            deleteSelection();
        else
            data.erase(static_cast<size_t>(curPos), static_cast<size_t>(nextChar(curPos) - curPos));
        break;
    case kbIns:
        setState(sfCursorIns, !getState(sfCursorIns));
        break;
    default:
        // Ctrl-Y is tested on the raw key code, not on the mapped key.
        if (event.keyDown.keyCode == kbCtrlY) {
            data.clear();
            curPos = 0;
        } else if (event.keyDown.codePoint >= 0x20 && event.keyDown.codePoint != 0x7F) {
            std::string piece;
            appendUtf8(piece, event.keyDown.codePoint);
            insertText(piece);
        } else if (event.keyDown.charScan.charCode >= 0x20 && event.keyDown.charScan.charCode < 0x7F) {
            insertText(std::string(1, static_cast<char>(event.keyDown.charScan.charCode)));
        } else {
            // False leaves the event uncleared, so other views still see it.
            return false;
        }
        break;
    }
    selStart = selEnd = 0;
    return true;
}

// A double click selects all. Otherwise the anchor stays at the pressed position, and the loop
// follows moves and auto-repeats while the button is held. Holding past either end scrolls one
// character per event.
void TInputLine::trackMouse(TEvent& event) {
    if (event.mouse.doubleClick) {
        selectAll(true);
        return;
    }
    anchor = positionAt(makeLocal(event.mouse.where).x);
    do {
        const int column = makeLocal(event.mouse.where).x;
        // Holding the mouse past either end scrolls the text.
        if (column < 1 && canScroll(-1))
            firstPos = prevChar(firstPos);
        else if (column >= textEnd() && canScroll(1))
            firstPos = nextChar(firstPos);
        // Clamping keeps the cursor on a text column, even when the mouse is over an arrow or the
        // note.
        curPos = positionAt(std::clamp(column, 1, textEnd()));
        selStart = std::min(anchor, curPos);
        selEnd = std::max(anchor, curPos);
        drawView();
    } while (mouseEvent(event, evMouseMove | evMouseAuto));
}

void TInputLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // Only the selected line edits; other views' events pass through after TView's handling.
    if (!getState(sfSelected)) return;
    if (event.what == evMouseDown) {
        trackMouse(event);
        clearEvent(event);
    } else if (event.what == evKeyDown && handleKey(event)) {
        scrollToCursor();
        drawView();
        clearEvent(event);
    }
}
