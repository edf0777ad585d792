// Windows: frame, commands, zoom, moving and sizing.
#include "tv/window.h"

#include <algorithm>

#include "tv/frame.h"
#include "tv/scrollbar.h"

TWindow::TWindow(const TRect& bounds, std::string_view aTitle, int16_t aNumber)
    : TGroup(bounds), zoomRect(bounds), number(aNumber), title(aTitle), ownBounds(bounds) {
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    frame = (createFrame ? createFrame : &TWindow::initFrame)(getExtent());
    if (frame) insert(frame);
}

TWindow::~TWindow() {
    // Leaving the owner while still a window lets the window commands follow the selection.
    if (owner) owner->remove(this);
}

TFrame* TWindow::initFrame(TRect r) {
    return new TFrame(r);
}

TPalette& TWindow::getPalette() const {
    // Frame passive, frame active, frame icons, scroll bar page, scroll bar controls, scroller normal text,
    // scroller selected text, reserved; each window colour takes its eight entries of the application.
    static TPalette palettes[] = {
        TPalette("\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 8),
        TPalette("\x10\x11\x12\x13\x14\x15\x16\x17", 8),
        TPalette("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F", 8),
    };
    return palettes[palette <= wpGrayWindow ? palette : 0];
}

std::string TWindow::getTitle(int) {
    return title;
}

void TWindow::close() {
    if (!valid(cmClose)) return;
    frame = nullptr;
    delete this;
}

void TWindow::zoom() {
    if (!isZoomed()) {
        zoomRect = ownBounds;
        TPoint minSize, maxSize;
        sizeLimits(minSize, maxSize);
        TRect r(0, 0, maxSize.x, maxSize.y);
        locate(r);
    } else {
        // The bounds from before the zoom become the window's own again, even where they do not fit now.
        ownBounds = zoomRect;
        ownBoundsOwnerSize = owner ? owner->size : TPoint{-1, -1};
        TRect r = fittedToOwner(zoomRect);
        fitting = true;
        locate(r);
        fitting = false;
    }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
    TView::sizeLimits(min, max);
    min = minWinSize;
}

TPoint TWindow::ownerSizeForOwnBounds() const {
    if (ownBoundsOwnerSize.x >= 0) return ownBoundsOwnerSize;
    return owner ? owner->size : TPoint{0, 0};
}

bool TWindow::isZoomed() {
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    TPoint ownerSize = ownerSizeForOwnBounds();
    return ownBounds == TRect(0, 0, std::max(minSize.x, ownerSize.x), std::max(minSize.y, ownerSize.y));
}

TRect TWindow::fittedToOwner(TRect bounds) {
    // A window that cannot be sized (a dialog) keeps its size: what it holds was laid out for it.
    if (flags & wfGrow) bounds = withinSizeLimits(bounds);
    if (!owner) return bounds;
    TPoint s = bounds.b - bounds.a;
    TPoint room = owner->size;
    TPoint at = bounds.a;
    if (options & ofCenterX) at.x = (room.x - s.x) / 2;
    if (options & ofCenterY) at.y = (room.y - s.y) / 2;
    at.x = std::max(0, std::min(at.x, room.x - s.x));
    at.y = std::max(0, std::min(at.y, room.y - s.y));
    return TRect(at, at + s);
}

void TWindow::calcBounds(TRect& bounds, TPoint delta) {
    // The owner already has its new size; before it, it had the size the own bounds were given in, or
    // (never laid out yet) the size before this change.
    if (ownBoundsOwnerSize.x < 0) ownBoundsOwnerSize = owner->size - delta;
    if ((flags & wfZoom) && isZoomed())
        bounds = fittedToOwner(TRect(0, 0, owner->size.x, owner->size.y));
    else
        bounds = fittedToOwner(followOwnerGrowth(ownBounds, owner->size - ownBoundsOwnerSize));
    fitting = true;
}

void TWindow::changeBounds(const TRect& bounds) {
    if (!fitting) {
        ownBounds = bounds;
        ownBoundsOwnerSize = owner ? owner->size : TPoint{-1, -1};
    }
    fitting = false;
    TGroup::changeBounds(bounds);
}

void TWindow::dragWindow(TEvent& event, uint8_t mode) {
    if (!owner) return;
    TRect limits = owner->getExtent();
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    dragView(event, static_cast<uint8_t>(dragMode | mode), limits, minSize, maxSize);
}

TScrollBar* TWindow::standardScrollBar(uint16_t aOptions) {
    TRect r = getExtent();
    if (aOptions & sbVertical)
        r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
    else
        r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    auto* bar = new TScrollBar(r);
    insert(bar);
    if (aOptions & sbHandleKeyboard) bar->options |= ofPostProcess;
    return bar;
}

void TWindow::setState(uint16_t aState, bool enable) {
    TGroup::setState(aState, enable);
    if (!(aState & sfSelected)) return;
    setState(sfActive, enable);
    TCommandSet windowCommands;
    windowCommands += cmNext;
    windowCommands += cmPrev;
    if (flags & (wfGrow | wfMove)) windowCommands += cmResize;
    if (flags & wfClose) windowCommands += cmClose;
    if (flags & wfZoom) windowCommands += cmZoom;
    if (enable)
        enableCommands(windowCommands);
    else
        disableCommands(windowCommands);
}

void TWindow::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    if (event.what == evCommand) {
        bool forMe = !event.message.infoPtr || event.message.infoPtr == this;
        switch (event.message.command) {
        case cmResize:
            if (flags & (wfMove | wfGrow)) {
                dragWindow(event, flags & (wfMove | wfGrow));
                clearEvent(event);
            }
            break;
        case cmClose:
            if ((flags & wfClose) && forMe) {
                clearEvent(event);
                if (state & sfModal) {
                    // A modal window ends its loop as Cancel would.
                    TEvent cancel;
                    cancel.what = evCommand;
                    cancel.message.command = cmCancel;
                    cancel.message.infoPtr = nullptr;
                    putEvent(cancel);
                } else {
                    close(); // may destroy this: nothing after it may touch members
                }
            }
            break;
        case cmZoom:
            if ((flags & wfZoom) && forMe) {
                zoom();
                clearEvent(event);
            }
            break;
        default:
            break;
        }
    } else if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == kbTab) {
            focusNext(false);
            clearEvent(event);
        } else if (event.keyDown.keyCode == kbShiftTab) {
            focusNext(true);
            clearEvent(event);
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               event.message.infoInt == number && (options & ofSelectable)) {
        select();
        clearEvent(event);
    }
}
