// Button drawing, pressing and the default-button protocol.
#include "tv/button.h"

#include <algorithm>
#include <cctype>

#include "tv/group.h"

namespace {

// The right shadow column starts with a lower half block on the top row, so it looks half a row
// lower, and uses full blocks below that; the bottom shadow row uses upper half blocks starting
// one column right.
constexpr TCellChar shadowLower = 0xDC; // lower half block
constexpr TCellChar shadowFull = 0xDB;
constexpr TCellChar shadowUpper = 0xDF; // upper half block

} // namespace

// amDefault starts from the bfDefault flag, and the button starts disabled when its command is
// disabled at construction.
TButton::TButton(const TRect& bounds, std::string_view aTitle, uint16_t aCommand, uint8_t aFlags)
    : TView(bounds), title(aTitle), command(aCommand), flags(aFlags), amDefault(aFlags & bfDefault) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    if (!commandEnabled(aCommand)) state |= sfDisabled;
}

TPalette& TButton::getPalette() const {
    // Normal, default, selected and disabled text; normal, default and selected shortcut; shadow.
    static TPalette palette("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F", 8);
    return palette;
}

// The upper-cased character after the first '~', or 0 when there is no '~' or it is the last
// character; for "~O~K" this gives 'O'.
char TButton::hotKey() const {
    size_t at = title.find('~');
    return at != std::string::npos && at + 1 < title.size()
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(title[at + 1])))
               : 0;
}

void TButton::draw() {
    drawState(false);
}

void TButton::drawState(bool down) {
    TAttrPair colors;
    // Each getColor pair names two 1-based palette entries, text in the low byte and shortcut in
    // the high byte; for example 0x0703 picks selected text (3) and selected shortcut (7), and
    // disabled uses entry 4 for both.
    if (state & sfDisabled)
        colors = getColor(0x0404);
    else if ((state & sfSelected) && (state & sfActive))
        colors = getColor(0x0703);
    else if (amDefault)
        colors = getColor(0x0602);
    else
        colors = getColor(0x0501);
    uint8_t shadow = static_cast<uint8_t>(getColor(8));
    // The last column is kept for the shadow, so only size.x - 1 columns hold the body.
    int bodyWidth = size.x - 1;
    TDrawBuffer b;
    for (int y = 0; y < size.y - 1; ++y) {
        b.moveChar(0, ' ', colors & 0xFF, size.x);
        if (down) {
            b.moveChar(0, ' ', shadow, 1); // pressed: the body shifts right onto its shadow
        } else {
            b.moveChar(bodyWidth, y == 0 ? shadowLower : shadowFull, shadow, 1);
        }
        // The title goes on the middle body row; for example with size.y 4 it is row 1, and with
        // width 10 and a two-character title it starts at column (9 - 2) / 2 = 3, plus 1 when
        // pressed.
        if (y == (size.y - 2) / 2) {
            int width = cstrlen(title);
            int at = (flags & bfLeftJust) ? 1 : (bodyWidth - width) / 2;
            b.moveCStr(std::max(at, 0) + (down ? 1 : 0), title, colors);
        }
        writeLine(0, y, size.x, 1, b);
    }
    // A one-row button has no bottom shadow row.
    if (size.y > 1) {
        b.moveChar(0, ' ', shadow, 1);
        b.moveChar(1, down ? ' ' : shadowUpper, shadow, size.x - 1);
        writeLine(0, size.y - 1, size.x, 1, b);
    }
}

void TButton::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        if (state & sfDisabled) {
            clearEvent(event);
            return;
        }
        // Follow the mouse until the button comes up; only a release over the button presses it.
        TRect clickArea = getExtent();
        // The shadow column is not part of the click area.
        clickArea.b.x--;
        bool down = false;
        // Redraws only when the pointer crosses the click area's edge; the loop ends when
        // mouseEvent returns false.
        do {
            bool inside = clickArea.contains(makeLocal(event.mouse.where));
            if (inside != down) {
                down = inside;
                drawState(down);
            }
        } while (mouseEvent(event, evMouseMove));
        if (down) {
            drawState(false);
            press();
        }
        clearEvent(event);
        return;
    }
    TView::handleEvent(event);
    switch (event.what) {
    case evKeyDown: {
        char c = hotKey();
        uint8_t typed = static_cast<uint8_t>(std::toupper(event.keyDown.charScan.charCode));
        // The Alt code always counts; the plain letter counts only in the owner's post-process
        // phase.
        bool byHotKey =
            c != 0 && (event.keyDown.keyCode == getAltCode(c) ||
                       (owner && owner->phase == TGroup::phPostProcess && typed == static_cast<uint8_t>(c)));
        bool bySpace = (state & sfFocused) && event.keyDown.charScan.charCode == ' ';
        if ((byHotKey || bySpace) && !(state & sfDisabled)) {
            press();
            clearEvent(event);
        }
        break;
    }
    case evBroadcast:
        switch (event.message.command) {
        case cmDefault:
            if (amDefault && !(state & sfDisabled)) {
                press();
                clearEvent(event);
            }
            break;
        // Only buttons built with bfDefault respond: another button grabbing the default turns
        // this one off, and a release turns it back on.
        case cmGrabDefault:
        case cmReleaseDefault:
            if (flags & bfDefault) {
                amDefault = event.message.command == cmReleaseDefault;
                drawView();
            }
            break;
        case cmCommandSetChanged:
            if (bool disabled = !commandEnabled(command); disabled != getState(sfDisabled)) {
                setState(sfDisabled, disabled);
                drawView();
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void TButton::setState(uint16_t aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive)) drawView();
    if (aState & sfFocused) makeDefault(enable);
}

void TButton::makeDefault(bool enable) {
    // A non-default button grabs the default when it gains focus and releases it when it loses
    // focus; bfDefault buttons send nothing.
    if (flags & bfDefault) return;
    message(owner, evBroadcast, static_cast<uint16_t>(enable ? cmGrabDefault : cmReleaseDefault), this);
    amDefault = enable;
    drawView();
}

void TButton::press() {
    // History is recorded before the command goes out, either as a broadcast to the owner or as a
    // queued evCommand, each carrying this button.
    message(owner, evBroadcast, cmRecordHistory, nullptr);
    if (flags & bfBroadcast) {
        message(owner, evBroadcast, command, this);
    } else {
        TEvent e;
        e.what = evCommand;
        e.message.command = command;
        e.message.infoPtr = this;
        putEvent(e);
    }
}
