// THistory, its popup window and the list in it.
#include "tv/history.h"

#include <algorithm>

#include "tv/history_store.h"
#include "tv/inputline.h"
#include "tv/scrollbar.h"

// The range is the size of the shared list for this id. The horizontal bar can scroll by as much
// as the widest entry exceeds the view, and never below 0.
THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                               int aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), historyId(aHistoryId) {
    setRange(static_cast<ccIndex>(historyCount(historyId)));
    // Entry 0 is the text already in the input line; offer the one before it.
    if (range > 1) focusItem(1);
    if (hScrollBar) hScrollBar->setRange(0, std::max(0, historyWidth() - size.x + 3));
}

TPalette& THistoryViewer::getPalette() const {
    static TPalette palette("\x06\x06\x07\x06\x06", 5);
    return palette;
}

std::string THistoryViewer::getText(ccIndex item, int) {
    return historyStr(historyId, static_cast<size_t>(item));
}

// Measures every entry in cells through strwidth, not in bytes, and walks the whole list on each
// call.
int THistoryViewer::historyWidth() const {
    int width = 0;
    for (size_t i = 0; i < historyCount(historyId); ++i)
        width = std::max(width, strwidth(historyStr(historyId, i)));
    return width;
}

// Accepting and cancelling both end the modal loop. The event is then cleared so that no other
// view acts on it.
void THistoryViewer::handleEvent(TEvent& event) {
    if ((event.what == evMouseDown && event.mouse.doubleClick) ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
        endModal(cmOK);
        clearEvent(event);
    } else if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
               (event.what == evCommand && event.message.command == cmCancel)) {
        endModal(cmCancel);
        clearEvent(event);
    } else {
        TListViewer::handleEvent(event);
    }
}

// The viewer fills the window with one cell taken off each side. Both scroll bars handle the
// keyboard.
THistoryWindow::THistoryWindow(const TRect& bounds, int historyId) : TWindow(bounds, "", wnNoNumber) {
    flags = wfClose;
    TRect r = getExtent();
    r.grow(-1, -1);
    viewer = new THistoryViewer(r, standardScrollBar(sbHorizontal | sbHandleKeyboard),
                                standardScrollBar(sbVertical | sbHandleKeyboard), historyId);
    insert(viewer);
}

TPalette& THistoryWindow::getPalette() const {
    static TPalette palette("\x13\x13\x15\x18\x17\x13\x14", 7);
    return palette;
}

// focused indexes the shared list. Past the end, historyStr answers an empty string.
std::string THistoryWindow::getSelection() {
    return viewer->getText(viewer->focused, 255);
}

// With ofPostProcess, the icon also sees keys the focused input line left alone, which is how Down
// on the line reaches it. The broadcast mask lets it hear cmReleasedFocus and cmRecordHistory.
THistory::THistory(const TRect& bounds, TInputLine* aLink, int aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId) {
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

// With link cleared, handleEvent returns at once, so the icon never touches the input line after
// shutDown.
void THistory::shutDown() {
    link = nullptr;
    TView::shutDown();
}

TPalette& THistory::getPalette() const {
    // Arrow, sides.
    static TPalette palette("\x16\x17", 2);
    return palette;
}

void THistory::draw() {
    TDrawBuffer b;
    b.moveCStr(0, "\xDE~\x19~\xDD", getColor(0x0102));
    writeLine(0, 0, size.x, size.y, b);
}

THistoryWindow* THistory::initHistoryWindow(const TRect& bounds) {
    auto* window = new THistoryWindow(bounds, historyId);
    // The popup takes the input line's help context.
    window->helpCtx = link->helpCtx;
    return window;
}

void THistory::recordHistory(const std::string& s) {
    historyAdd(historyId, s);
}

// Nothing opens unless the input line accepts the focus. The current text is recorded first, so it
// becomes entry 0 and the viewer offers entry 1.
void THistory::openList() {
    if (!link->focus()) return;
    recordHistory(link->text());
    // Below the input line, a little wider, kept inside the owner.
    TRect r = link->getBounds();
    r.a.x--;
    r.b.x++;
    r.b.y += 7;
    r.a.y--;
    r.intersect(owner->getExtent());
    r.b.y--;
    THistoryWindow* window = initHistoryWindow(r);
    // execView returns when the viewer calls endModal. The selection is copied back only on cmOK
    // with a non-empty list, and setText leaves it all selected. The window is owned here and
    // deleted after use.
    const uint16_t result = owner->execView(window);
    if (result == cmOK && window->viewer->range > 0) {
        link->setText(window->getSelection());
        link->drawView();
    }
    delete window;
}

void THistory::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (!link) return;
    // After ctrlToArrow, a Down key counts only while the linked line has the focus. In
    // post-process the icon also sees keys meant for other views.
    if (event.what == evMouseDown ||
        (event.what == evKeyDown && ctrlToArrow(event.keyDown.keyCode) == kbDown &&
         link->getState(sfFocused))) {
        openList();
        clearEvent(event);
    } else if (event.what == evBroadcast &&
               ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
                event.message.command == cmRecordHistory)) {
        recordHistory(link->text());
    }
}
