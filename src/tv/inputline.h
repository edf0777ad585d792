// TInputLine: a one-line text editor for dialogs, with selection, insert/overwrite and horizontal scrolling.
#pragma once

#include <string>
#include <string_view>

#include "tv/view.h"

// The text is UTF-8; the cursor and the selection are byte positions that always fall between whole
// characters. maxLen bounds the text in bytes. Receiving the focus selects the whole text, so that typing
// replaces it. Keys: characters, Left/Right (Shift extends the selection), Home, End, Backspace, Del, Ins
// (insert/overwrite), Ctrl-Y (clear). A note (a count, a unit) may stand at the right end, outside the
// edited part.
class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, int aMaxLen);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;

    const std::string& text() const { return data; }
    // Replaces the text (cut to maxLen at a character boundary) with the cursor at its end, all selected.
    void setText(std::string_view aText);
    void selectAll(bool enable);
    // Shows aNote at the right end of the line; the text scrolls in the cells left of it.
    void setNote(std::string_view aNote);
    const std::string& note() const { return noteText; }

    // Dialog data: a NUL-terminated char buffer of dataSize() bytes.
    size_t dataSize() override { return static_cast<size_t>(maxLen) + 1; }
    void getData(void* rec) override;
    void setData(void* rec) override;

    std::string data;
    int maxLen;
    int curPos = 0;
    int firstPos = 0;
    int selStart = 0;
    int selEnd = 0;

private:
    // The column of the right scroll arrow, after the last column that shows text.
    int textEnd() const;
    bool canScroll(int delta) const;
    // Byte position of the character before or after pos.
    int prevChar(int pos) const;
    int nextChar(int pos) const;
    // Cells that the text from firstPos up to pos fills.
    int cellsBetween(int from, int to) const;
    // Byte position shown in a column of the view (0 is the left arrow column).
    int positionAt(int column) const;
    void deleteSelection();
    void insertText(std::string_view piece);
    // Keeps the cursor in view after it moved.
    void scrollToCursor();
    bool handleKey(TEvent& event);
    void trackMouse(TEvent& event);
    int anchor = 0;
    std::string noteText;
};
