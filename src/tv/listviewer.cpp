// TListViewer: drawing the rows, moving the focus with keys and mouse, keeping the bars in step.
#include "tv/listviewer.h"

#include <algorithm>

#include "tv/group.h"
#include "tv/program.h"
#include "tv/scrollbar.h"

namespace {
// The mark of an emphasised row on a screen without colours, in the blank before its text: a pointer to
// the right (CP437 0x10).
constexpr TCellChar emphasisMark = 0x10;
} // namespace

// numCols is at least 1, because later code divides the width by it and multiplies the page size
// by it.
TListViewer::TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar), numCols(std::max(1, aNumCols)) {
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast;
    if (vScrollBar) {
        // A single column pages by one row less than the height, so one row stays in view (a
        // height of 10 pages by 9); several columns page by a full screen and step by one column.
        if (numCols == 1)
            vScrollBar->setStep(std::max(1, size.y - 1), 1);
        else
            vScrollBar->setStep(size.y * numCols, size.y);
    }
    if (hScrollBar) hScrollBar->setStep(size.x / numCols, 1);
}

void TListViewer::shutDown() {
    hScrollBar = nullptr;
    vScrollBar = nullptr;
    TView::shutDown();
}

TPalette& TListViewer::getPalette() const {
    // Active text, inactive text, focused item, selected item, column divider, emphasised item.
    static TPalette palette("\x1A\x1A\x1B\x1C\x1D\x20", 6);
    return palette;
}

void TListViewer::changeBounds(const TRect& bounds) {
    TView::changeBounds(bounds);
    // The horizontal page step follows the new column width, and the arrow step is kept.
    if (hScrollBar) hScrollBar->setStep(size.x / numCols, hScrollBar->arStep);
}

void TListViewer::draw() {
    const bool active = getState(sfSelected | sfActive);
    const uint8_t normalColor = mapColor(active ? 1 : 2);
    const uint8_t focusedColor = mapColor(3);
    const uint8_t selectedColor = mapColor(4);
    // Without colours an emphasised row needs a mark as well.
    const bool markEmphasis = TProgram::appPalette != apColor;
    const int indent = hScrollBar ? hScrollBar->value : 0;
    const int colWidth = columnWidth();
    TDrawBuffer b;
    for (int row = 0; row < size.y; ++row) {
        for (int col = 0; col < numCols; ++col) {
            // Items run down each column and then across, from topItem: with a height of 5 and
            // topItem 10, row 2 of column 1 shows item 17.
            const ccIndex item = col * size.y + row + topItem;
            const int x = col * colWidth;
            uint8_t color = normalColor;
            const bool emphasised = item < range && isEmphasised(item);
            // The focus colour and cursor appear only while the viewer is active; otherwise the
            // focused item falls through to isSelected and gets the selected colour.
            if (active && item == focused && range > 0) {
                color = focusedColor;
                setCursor(x + 1, row);
            } else if (item < range && isSelected(item)) {
                color = selectedColor;
            } else if (emphasised) {
                color = mapColor(6);
            }
            b.moveChar(x, ' ', color, colWidth);
            if (item < range) {
                // The text is asked for at the column width plus the horizontal offset, and that
                // offset is passed on to moveStr; the width of colWidth - 1 leaves the column's
                // last cell for the divider.
                b.moveStr(x + 1, getText(item, colWidth + indent), color, colWidth - 1, indent);
                if (emphasised && markEmphasis) b.moveChar(x, emphasisMark, color, 1);
            } else if (row == 0 && col == 0) {
                b.moveStr(x + 1, "<empty>", mapColor(1));
            }
            // The divider is drawn in the last cell of every column, empty cells included.
            b.moveChar(x + colWidth - 1, 0xB3, mapColor(5), 1);
        }
        writeLine(0, row, size.x, 1, b);
    }
}

ccIndex TListViewer::itemAt(TPoint local) const {
    // Reverses the layout of draw: with a height of 5 and a column width of 20, the local point
    // (25,3) gives 3 + 5 + topItem. A point outside the list may give an item out of range, which
    // focusItemNum clamps.
    return local.y + size.y * (local.x / columnWidth()) + topItem;
}

// Scrolls just enough to show the item. With several columns, topItem stays on a column boundary:
// with a height of 5, 2 columns and topItem 0, item 12 gives a topItem of 12-2-5 = 5.
void TListViewer::focusItem(ccIndex item) {
    focused = item;
    const ccIndex perPage = static_cast<ccIndex>(size.y) * numCols;
    if (item < topItem) {
        topItem = numCols == 1 ? item : item - item % size.y;
    } else if (item >= topItem + perPage) {
        topItem = numCols == 1 ? item - size.y + 1 : item - item % size.y - size.y * (numCols - 1);
    }
    topItem = std::max<ccIndex>(topItem, 0);
    drawView();
    if (vScrollBar) vScrollBar->setValue(item);
}

// Clamps to the list, so with a range of 8 an item of 15 focuses 7; an empty list and an unchanged
// focus do nothing.
void TListViewer::focusItemNum(ccIndex item) {
    if (range <= 0) return;
    item = std::clamp<ccIndex>(item, 0, range - 1);
    if (item != focused) focusItem(item);
}

std::string TListViewer::getText(ccIndex, int) {
    return {};
}

bool TListViewer::isEmphasised(ccIndex) {
    return false;
}

bool TListViewer::isSelected(ccIndex item) {
    return item == focused;
}

void TListViewer::selectItem(ccIndex) {
    message(owner, evBroadcast, cmListItemSelected, this);
}

// A negative count becomes 0, and the focus is clamped into the new range (0 when the list is
// empty). topItem is pulled back so the focus is not above the view, and the bar runs from 0 to
// range - 1.
void TListViewer::setRange(ccIndex aRange) {
    range = std::max<ccIndex>(aRange, 0);
    focused = std::clamp<ccIndex>(focused, 0, std::max<ccIndex>(range - 1, 0));
    if (topItem > focused) topItem = focused;
    if (vScrollBar)
        vScrollBar->setParams(focused, 0, std::max<ccIndex>(range - 1, 0), vScrollBar->pgStep,
                              vScrollBar->arStep);
    drawView();
}

void TListViewer::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive)) drawView();
}

void TListViewer::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
    case evMouseDown:
        // A double click acts on the focused item rather than the item under the mouse, and only
        // when the focus is within range.
        if (event.mouse.doubleClick && range > focused) {
            selectItem(focused);
            clearEvent(event);
        } else if (event.mouse.eventFlags & (meWheelUp | meWheelDown)) {
            focusItemNum(focused + ((event.mouse.eventFlags & meWheelUp) ? -1 : 1));
            clearEvent(event);
        } else if (event.mouse.buttons != 0) {
            trackMouse(event);
        }
        break;
    case evKeyDown:
        handleKey(event);
        break;
    case evBroadcast:
        // Broadcasts are ignored while the viewer is not selectable, is disabled, or the message
        // has no sender.
        if (!(options & ofSelectable) || getState(sfDisabled) || event.message.infoPtr == nullptr) break;
        if (event.message.command == cmScrollBarClicked &&
            (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
            select();
        } else if (event.message.command == cmScrollBarChanged) {
            if (event.message.infoPtr == vScrollBar)
                focusItemNum(vScrollBar->value);
            else if (event.message.infoPtr == hScrollBar)
                drawView();
        }
        break;
    default:
        break;
    }
}

void TListViewer::trackMouse(TEvent& event) {
    // Dragging past the top or bottom edge scrolls one item for every few auto-repeats.
    int autoCount = 0;
    // newItem is set before the loop, so while the mouse is outside the view the last item is kept
    // between repeats.
    ccIndex newItem = itemAt(makeLocal(event.mouse.where));
    do {
        const TPoint mouse = makeLocal(event.mouse.where);
        if (mouseInView(event.mouse.where)) {
            newItem = itemAt(mouse);
        } else if (event.what == evMouseAuto && ++autoCount % 4 == 0) {
            if (mouse.y < 0)
                newItem = focused - 1;
            else if (mouse.y >= size.y)
                newItem = focused + 1;
        }
        focusItemNum(newItem);
    } while (mouseEvent(event, evMouseMove | evMouseAuto));
    // The double-click flag is read from the event that ended the drag loop.
    if (event.mouse.doubleClick && range > focused) selectItem(focused);
    clearEvent(event);
}

void TListViewer::handleKey(TEvent& event) {
    const ccIndex perPage = static_cast<ccIndex>(size.y) * numCols;
    ccIndex newItem;
    // Space selects the focused item; newItem stays equal to focused, so focusItemNum does
    // nothing, but the key is still cleared.
    if (event.keyDown.charScan.charCode == ' ' && focused < range) {
        selectItem(focused);
        newItem = focused;
    } else {
        switch (ctrlToArrow(event.keyDown.keyCode)) {
        case kbUp:
            newItem = focused - 1;
            break;
        case kbDown:
            newItem = focused + 1;
            break;
        case kbRight:
            // In a single column, Left and Right return without clearing the event, so other views
            // can still handle them.
            if (numCols == 1) return;
            newItem = focused + size.y;
            break;
        case kbLeft:
            if (numCols == 1) return;
            newItem = focused - size.y;
            break;
        case kbPgDn:
            newItem = focused + perPage;
            break;
        case kbPgUp:
            newItem = focused - perPage;
            break;
        case kbHome:
            // Home and End go to the first and last cells of the page, not of the list; only
            // Ctrl-PgUp and Ctrl-PgDn reach the ends.
            newItem = topItem;
            break;
        case kbEnd:
            newItem = topItem + perPage - 1;
            break;
        case kbCtrlPgDn:
            newItem = range - 1;
            break;
        case kbCtrlPgUp:
            newItem = 0;
            break;
        default:
            return;
        }
    }
    // Any target past either end, such as PgDn near the bottom, is clamped to the list before the
    // focus moves.
    focusItemNum(newItem);
    clearEvent(event);
}
