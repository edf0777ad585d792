// TScrollBar: drawing, mouse tracking and keys of scroll bars.
#include "tv/scrollbar.h"

#include <algorithm>
#include <cstring>

#include "tv/group.h"
namespace {

// Order as used by drawPos: back arrow, forward arrow, page area, thumb, and the filler drawn when
// the range is empty.
const TScrollChars verticalChars = {0x1E, 0x1F, 0xB1, 0xFE, 0xB2};
const TScrollChars horizontalChars = {0x11, 0x10, 0xB1, 0xFE, 0xB2};

} // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    // The set is picked once, from the shape at construction; a later resize does not change it.
    std::memcpy(chars, isVertical() ? verticalChars : horizontalChars, sizeof(chars));
    growMode = isVertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
}

TPalette& TScrollBar::getPalette() const {
    // Page area, arrows, thumb.
    static TPalette palette("\x04\x05\x05", 3);
    return palette;
}

int TScrollBar::getSize() const {
    // At least 3 cells: two arrows and one cell of track.
    return std::max(3, isVertical() ? size.y : size.x);
}

int TScrollBar::getPos() const {
    const long range = static_cast<long>(maxVal) - minVal;
    if (range == 0) return 1;
    // Rounds to the nearest cell from 1 to getSize()-2. Example: size 12, range 0 to 100, value 50
    // gives (50*9+50)/100 = 5, plus 1, which is 6.
    return static_cast<int>(((static_cast<long>(value) - minVal) * (getSize() - 3) + range / 2) / range) + 1;
}

void TScrollBar::draw() {
    drawPos(getPos());
}

void TScrollBar::drawPos(int pos) {
    TDrawBuffer b;
    // s is the index of the last cell, where the forward arrow goes.
    const int s = getSize() - 1;
    b.moveChar(0, chars[0], mapColor(2), 1);
    // An empty range shows no thumb; the whole track gets the filler.
    if (maxVal == minVal) {
        b.moveChar(1, chars[4], mapColor(1), s - 1);
    } else {
        b.moveChar(1, chars[2], mapColor(1), s - 1);
        b.moveChar(pos, chars[3], mapColor(3), 1);
    }
    b.moveChar(s, chars[1], mapColor(2), 1);
    if (isVertical()) {
        // One cell per row: write the buffer a cell at a time.
        for (int y = 0; y < size.y; ++y)
            writeBuf(0, y, 1, 1, b.data() + y);
    } else {
        writeLine(0, 0, size.x, 1, b);
    }
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
    // The maximum is raised to the minimum and the value clamped into range, so the range is never
    // negative.
    aMax = std::max(aMax, aMin);
    aValue = std::clamp(aValue, aMin, aMax);
    const int oldValue = value;
    const bool changed = aValue != value || aMin != minVal || aMax != maxVal;
    value = aValue;
    minVal = aMin;
    maxVal = aMax;
    pgStep = aPgStep;
    arStep = aArStep;
    if (changed) drawView();
    // The owner hears of the change even when only a new range clamped the value.
    if (oldValue != value) scrollDraw();
}

void TScrollBar::setRange(int aMin, int aMax) {
    setParams(value, aMin, aMax, pgStep, arStep);
}
void TScrollBar::setStep(int aPgStep, int aArStep) {
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}
void TScrollBar::setValue(int aValue) {
    setParams(aValue, minVal, maxVal, pgStep, arStep);
}

void TScrollBar::scrollDraw() {
    message(owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::scrollStep(int part) {
    // Bit 1 chooses the page step over the arrow step; bit 0 chooses a forward move.
    const int step = (part & 2) ? pgStep : arStep;
    return (part & 1) ? step : -step;
}

int TScrollBar::partAt(TPoint mouse) const {
    // -1 means outside the bar.
    if (!getExtent().contains(mouse)) return -1;
    const int along = isVertical() ? mouse.y : mouse.x;
    const int pos = getPos();
    int part;
    // The thumb wins over any other part, including the end cells.
    if (along == pos) return sbIndicator;
    // Cell 0 is the back arrow, cells before the thumb page back, cells up to getSize()-2 page
    // forward, and the last cell is the forward arrow.
    if (along < 1)
        part = sbLeftArrow;
    else if (along < pos)
        part = sbPageLeft;
    else if (along < getSize() - 1)
        part = sbPageRight;
    else
        part = sbRightArrow;
    // The vertical part codes are the horizontal ones plus 4.
    return isVertical() ? part + 4 : part;
}

void TScrollBar::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        // The owner hears of the click before any value change.
        message(owner, evBroadcast, cmScrollBarClicked, this);
        const int part = partAt(makeLocal(event.mouse.where));
        if (part == sbIndicator) {
            trackThumb(event);
        } else if (part >= 0) {
            // Arrows and page areas repeat while the button is held over the same part.
            do {
                // Scrolling pauses while the mouse is held off the pressed part and resumes when
                // it returns.
                if (partAt(makeLocal(event.mouse.where)) == part) setValue(value + scrollStep(part));
            } while (mouseEvent(event, evMouseAuto | evMouseMove));
        }
        clearEvent(event);
    } else if (event.what == evKeyDown && getState(sfVisible)) {
        handleKey(event);
    }
}

void TScrollBar::trackThumb(TEvent& event) {
    // s is the number of thumb positions minus one, the track without the arrows and one thumb
    // cell.
    const int s = getSize() - 3;
    do {
        const TPoint mouse = makeLocal(event.mouse.where);
        // The inverse of getPos. Example: size 12 gives s = 9; with range 0 to 100, cell 6 gives
        // (5*100+4)/9 = 56, and getPos(56) maps back to 6.
        const int along = std::clamp((isVertical() ? mouse.y : mouse.x), 1, s + 1);
        // The s > 0 check avoids dividing by zero on a 3-cell bar, whose thumb cannot move.
        if (s > 0 && along != getPos()) {
            const long range = static_cast<long>(maxVal) - minVal;
            setValue(static_cast<int>(((along - 1) * range + s / 2) / s + minVal));
        }
    } while (mouseEvent(event, evMouseMove | evMouseAuto));
}

void TScrollBar::handleKey(TEvent& event) {
    int newValue = value;
    const uint16_t key = ctrlToArrow(event.keyDown.keyCode);
    if (isVertical()) {
        switch (key) {
        case kbUp:
            newValue = value + scrollStep(sbUpArrow);
            break;
        case kbDown:
            newValue = value + scrollStep(sbDownArrow);
            break;
        case kbPgUp:
            newValue = value + scrollStep(sbPageUp);
            break;
        case kbPgDn:
            newValue = value + scrollStep(sbPageDown);
            break;
        // Ctrl+PgUp and Ctrl+PgDn jump to the ends.
        case kbCtrlPgUp:
            newValue = minVal;
            break;
        case kbCtrlPgDn:
            newValue = maxVal;
            break;
        default:
            // Other keys leave the event untouched for other views.
            return;
        }
    } else {
        switch (key) {
        case kbLeft:
            newValue = value + scrollStep(sbLeftArrow);
            break;
        case kbRight:
            newValue = value + scrollStep(sbRightArrow);
            break;
        // Ctrl with an arrow pages along a horizontal bar.
        case kbCtrlLeft:
            newValue = value + scrollStep(sbPageLeft);
            break;
        case kbCtrlRight:
            newValue = value + scrollStep(sbPageRight);
            break;
        case kbHome:
            newValue = minVal;
            break;
        case kbEnd:
            newValue = maxVal;
            break;
        default:
            return;
        }
    }
    message(owner, evBroadcast, cmScrollBarClicked, this);
    // setValue clamps, so stepping past either end stops at it.
    setValue(newValue);
    clearEvent(event);
}
