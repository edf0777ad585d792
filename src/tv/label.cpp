// TLabel: drawing and the hot key.
#include "tv/label.h"

#include <cctype>

#include "tv/group.h"

// Only the first '~' counts, and a '~' as the last character gives 0; "E~x~it" gives 'X'.
char hotKey(std::string_view text) {
    const auto tilde = text.find('~');
    if (tilde == std::string_view::npos || tilde + 1 >= text.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[tilde + 1])));
}

TLabel::TLabel(const TRect& bounds, std::string_view aText, TView* aLink)
    : TView(bounds), text(aText), link(aLink) {
    // Pre- and post-processing let the label see keys that are meant for other views, which the
    // Alt and plain-letter checks in handleEvent need; the broadcasts carry focus changes of the
    // link.
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

// The link is cleared first, so from here on handleEvent neither focuses nor reads the linked
// view.
void TLabel::shutDown() {
    link = nullptr;
    TView::shutDown();
}

TPalette& TLabel::getPalette() const {
    // Normal text, highlighted text, normal hot letter, highlighted hot letter.
    static TPalette palette("\x07\x08\x09\x09", 4);
    return palette;
}

void TLabel::draw() {
    // With light set, the low byte 2 picks the highlighted text entry and the high byte 4 picks
    // the highlighted hot letter; otherwise entries 1 and 3 are used.
    const TAttrPair color = light ? getColor(0x0402) : getColor(0x0301);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(color & 0xFF), size.x);
    b.moveCStr(1, text, color);
    writeLine(0, 0, size.x, 1, b);
}

void TLabel::focusLink(TEvent& event) {
    if (link && (link->options & ofSelectable)) link->focus();
    clearEvent(event);
}

void TLabel::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        focusLink(event);
    } else if (event.what == evKeyDown) {
        const char c = hotKey(text);
        if (c == 0) return;
        const bool altKey = getAltCode(c) == event.keyDown.keyCode;
        // The plain letter counts only in the post-process phase and only when the label has an
        // owner; it is matched case-blind against the upper-case hot letter.
        const bool plainKey = owner && owner->phase == TGroup::phPostProcess &&
                              std::toupper(event.keyDown.charScan.charCode) == c;
        if (altKey || plainKey) focusLink(event);
    } else if (event.what == evBroadcast && link &&
               (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
        // Every focus broadcast re-reads the link's focus flag, so a label lights when its control
        // gains focus and goes dark when the control loses it.
        light = (link->state & sfFocused) != 0;
        drawView();
    }
}
