// Windows: frame, commands, zoom, moving and sizing.
#include "tv/window.h"

#include "tv/frame.h"
#include "tv/scrollbar.h"

TWindow::TWindow(const TRect& bounds, std::string_view aTitle, int16_t aNumber)
    : TGroup(bounds), zoomRect(bounds), number(aNumber), title(aTitle) {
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
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    if (!(size == maxSize)) {
        zoomRect = getBounds();
        TRect r(0, 0, maxSize.x, maxSize.y);
        locate(r);
    } else {
        locate(zoomRect);
    }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
    TView::sizeLimits(min, max);
    min = minWinSize;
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
