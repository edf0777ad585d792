// Frame drawing and its mouse handling.
#include "tv/frame.h"

#include <algorithm>
#include <string>

#include "tv/window.h"

namespace {

// CP437 line drawing: corners and lines of the single and the double frame.
struct FrameGlyphs {
    TCellChar topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr FrameGlyphs singleFrame{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameGlyphs doubleFrame{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr TCellChar closeIcon = 0xFE;  // small square
constexpr TCellChar zoomIcon = 0x18;   // up arrow
constexpr TCellChar unzoomIcon = 0x12; // up-down arrow

} // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast;
}

TPalette& TFrame::getPalette() const {
    // Passive frame, passive title, active frame, active title, icons.
    static TPalette palette("\x01\x01\x02\x02\x03", 5);
    return palette;
}

TWindow* TFrame::window() const {
    return dynamic_cast<TWindow*>(owner);
}

void TFrame::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging)) drawView();
}

void TFrame::draw() {
    TWindow* w = window();
    bool active = state & sfActive;
    bool dragging = state & sfDragging;
    const FrameGlyphs& g = active && !dragging ? doubleFrame : singleFrame;
    uint8_t frameAttr = static_cast<uint8_t>(getColor(active ? 3 : 1));
    uint8_t titleAttr = static_cast<uint8_t>(getColor(active ? 4 : 2));
    uint8_t iconAttr = static_cast<uint8_t>(getColor(dragging ? 3 : 5));
    uint8_t flags = w ? w->flags : 0;
    TDrawBuffer b;

    // Top line: close box, title, number, zoom box.
    b.moveChar(0, g.horizontal, frameAttr, size.x);
    b.putChar(0, g.topLeft);
    b.putChar(size.x - 1, g.topRight);
    int right = size.x - 2; // last free column of the top line
    if (active && w && (flags & wfClose) && size.x >= 8) {
        b.moveStr(2, "[ ]", frameAttr);
        b.moveChar(3, closeIcon, iconAttr, 1);
    }
    if (active && w && (flags & wfZoom) && size.x >= 12) {
        b.moveStr(size.x - 5, "[ ]", frameAttr);
        b.moveChar(size.x - 4, w->isZoomed() ? unzoomIcon : zoomIcon, iconAttr, 1);
        right = size.x - 6;
    }
    if (w && w->number != wnNoNumber && w->number < 10 && right > 2) {
        // Numbers 1..9 are reached with Alt-1..Alt-9.
        b.moveChar(right - 1, static_cast<TCellChar>('0' + w->number), frameAttr, 1);
        right -= 3;
    }
    if (w) {
        // The title sits between the close box and the number, centred where it can be.
        constexpr int leftmost = 5;
        int room = right - leftmost - 1;
        std::string title = w->getTitle(std::max(room, 0));
        int width = std::min(strwidth(title), room);
        if (width > 0) {
            int at = std::max(std::min((size.x - width) / 2 - 1, right - width - 1), leftmost);
            b.moveChar(at, ' ', titleAttr, 1);
            b.moveStr(at + 1, title, titleAttr, width);
            b.moveChar(at + 1 + width, ' ', titleAttr, 1);
        }
    }
    writeLine(0, 0, size.x, 1, b);

    b.moveChar(0, ' ', frameAttr, size.x);
    b.putChar(0, g.vertical);
    b.putChar(size.x - 1, g.vertical);
    // The inside is cleared too: views of the window cover what they need of it.
    if (size.y > 2) writeLine(0, 1, size.x, size.y - 2, b);

    b.moveChar(0, g.horizontal, frameAttr, size.x);
    b.putChar(0, g.bottomLeft);
    b.putChar(size.x - 1, g.bottomRight);
    if (active && !dragging && w && (flags & wfGrow) && size.x >= 4) {
        // The resize grip: single lines in the icon colour.
        b.moveChar(size.x - 2, singleFrame.horizontal, iconAttr, 1);
        b.moveChar(size.x - 1, singleFrame.bottomRight, iconAttr, 1);
    }
    if (size.y > 1) writeLine(0, size.y - 1, size.x, 1, b);
}

bool TFrame::trackBox(TEvent& event, int x1, int x2) {
    while (mouseEvent(event, evMouseMove | evMouseAuto)) {
    }
    TPoint p = makeLocal(event.mouse.where);
    return event.what == evMouseUp && p.y == 0 && p.x >= x1 && p.x <= x2;
}

void TFrame::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    TWindow* w = window();
    if (!w || event.what != evMouseDown) return;
    TPoint p = makeLocal(event.mouse.where);
    uint8_t flags = w->flags;
    if (p.y == 0) {
        if ((flags & wfClose) && (state & sfActive) && p.x >= 2 && p.x <= 4) {
            bool close = trackBox(event, 2, 4);
            clearEvent(event);
            if (close) {
                // Queued, not sent: closing destroys this frame.
                event.what = evCommand;
                event.message.command = cmClose;
                event.message.infoPtr = w;
                putEvent(event);
                clearEvent(event);
            }
            return;
        }
        if ((flags & wfZoom) && (state & sfActive) && p.x >= size.x - 5 && p.x <= size.x - 3) {
            if (trackBox(event, size.x - 5, size.x - 3)) message(w, evCommand, cmZoom, w);
            clearEvent(event);
            return;
        }
        if ((flags & wfZoom) && event.mouse.doubleClick) {
            message(w, evCommand, cmZoom, w);
            clearEvent(event);
            return;
        }
        if (flags & wfMove) {
            w->dragWindow(event, dmDragMove);
            clearEvent(event);
        }
    } else if ((flags & wfGrow) && (state & sfActive) && p.y == size.y - 1 && p.x >= size.x - 2) {
        w->dragWindow(event, dmDragGrow);
        clearEvent(event);
    }
}
