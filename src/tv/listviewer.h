// TListViewer: rows of items in one or more columns, with a focused item, keys, mouse and a scroll bar.
#pragma once

#include <string>

#include "tv/collections.h"
#include "tv/view.h"

class TScrollBar;

// Items 0..range-1 are laid out down the columns: item topItem + column * size.y + row. The vertical bar's
// value is the focused item; the horizontal bar's value is the number of characters the text is scrolled.
// Derived lists give the text through getText and may extend focusItem (every focus change made by keys,
// mouse or bar goes through it) and handleEvent.
class TListViewer : public TView {
public:
    TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;
    void shutDown() override;

    // Moves the focus to item (no range check) and scrolls it into view.
    virtual void focusItem(ccIndex item);
    // Clamps item to the range, then focusItem when it differs from the focused one.
    virtual void focusItemNum(ccIndex item);
    // The text of an item; the viewer shows at most maxLen characters of it.
    virtual std::string getText(ccIndex item, int maxLen);
    virtual bool isSelected(ccIndex item);
    // Cells of an item's text that a column shows: the column less its leading blank and its divider.
    int textWidth() const { return columnWidth() - 2; }
    // An emphasised item is drawn in its own colour (palette entry 6) when it is neither focused nor
    // selected; on a screen without colours it also carries a mark in the blank before its text.
    virtual bool isEmphasised(ccIndex item);
    // Broadcasts cmListItemSelected (info: this list) to the owner.
    virtual void selectItem(ccIndex item);
    void setRange(ccIndex aRange);

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    int numCols;
    ccIndex topItem = 0;
    ccIndex focused = 0;
    ccIndex range = 0;

private:
    int columnWidth() const { return size.x / numCols + 1; }
    ccIndex itemAt(TPoint local) const;
    void trackMouse(TEvent& event);
    void handleKey(TEvent& event);
};
