// TScroller: following scroll bars and keeping the bar ranges in step with the view's size.
#include "tv/scroller.h"

#include "tv/scrollbar.h"

// The bars are not owned here; evBroadcast lets handleEvent hear their cmScrollBarChanged.
TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
    options |= ofSelectable;
    eventMask |= evBroadcast;
}

// The pointers are cleared before TView::shutDown, so nothing the scroller does from then on
// touches the bars.
void TScroller::shutDown() {
    hScrollBar = nullptr;
    vScrollBar = nullptr;
    TView::shutDown();
}

TPalette& TScroller::getPalette() const {
    // Normal text, selected text.
    static TPalette palette("\x06\x07", 2);
    return palette;
}

// setLimit recomputes the bar ranges for the new size; under the lock its redraw becomes a flag,
// which is dropped for the single drawView below.
void TScroller::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    ++drawLock;
    setLimit(limit.x, limit.y);
    --drawLock;
    drawFlag = false;
    drawView();
}

void TScroller::checkDraw() {
    if (drawLock == 0 && drawFlag) {
        drawFlag = false;
        drawView();
    }
}

void TScroller::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar) &&
        event.message.infoPtr != nullptr)
        scrollDraw();
}

// Shifting the cursor by the old delta minus the new one keeps it on the same text: delta y going
// from 0 to 5 moves a cursor at row 7 to row 2.
void TScroller::scrollDraw() {
    TPoint d{hScrollBar ? hScrollBar->value : 0, vScrollBar ? vScrollBar->value : 0};
    if (d == delta) return;
    setCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
    delta = d;
    if (drawLock != 0)
        drawFlag = true;
    else
        drawView();
}

// Under the lock, scrollDraw only sets drawFlag, so both bar changes cost one draw.
void TScroller::scrollTo(int x, int y) {
    ++drawLock;
    if (hScrollBar) hScrollBar->setValue(x);
    if (vScrollBar) vScrollBar->setValue(y);
    // The bars' broadcasts reach us only through an owner; do not rely on one.
    scrollDraw();
    --drawLock;
    checkDraw();
}

void TScroller::setLimit(int x, int y) {
    limit = {x, y};
    ++drawLock;
    // Limit.x 100 in a 40-wide view gives the range 0..60 with a page of 39. A smaller limit gives
    // a negative maximum, which setParams raises to the minimum.
    if (hScrollBar) hScrollBar->setParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar) vScrollBar->setParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    scrollDraw();
    --drawLock;
    checkDraw();
}

void TScroller::showSBar(TScrollBar* bar) {
    if (!bar) return;
    if (getState(sfActive | sfSelected))
        bar->show();
    else
        bar->hide();
}

void TScroller::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfActive | sfSelected)) {
        showSBar(hScrollBar);
        showSBar(vScrollBar);
    }
}
