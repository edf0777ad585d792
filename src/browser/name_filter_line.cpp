// The name filter's line: editing keys go to the input line, the text to the identifier pane.
#include "browser/name_filter_line.h"

#include <string>

#include "browser/identifier_list_box.h"
#include "browser/pane_gestures.h"

namespace {

// Room for any text a user will type for a name.
constexpr int longestFilter = 255;

} // namespace

NameFilterLine::NameFilterLine(const TRect& bounds, IdentifierListBox& aPane)
    : TInputLine(bounds, longestFilter), pane(aPane) {
    // In view only while a filter is on, focusable only while the user edits it: Tab passes it by.
    state &= ~sfVisible;
    options &= ~ofSelectable;
}

void NameFilterLine::handleEvent(TEvent& event) {
    if (getState(sfSelected) && (isKey(event, kbEnter) || isKey(event, kbEsc))) {
        const bool keep = isKey(event, kbEnter);
        clearEvent(event);
        if (keep)
            pane.keepFilter();
        else
            pane.cancelFilter();
        return;
    }
    const std::string before = text();
    TInputLine::handleEvent(event);
    if (text() != before) pane.filterChanged(text());
}

void NameFilterLine::setState(uint16_t aState, bool enable) {
    TInputLine::setState(aState, enable);
    if (aState == sfSelected && !enable) {
        options &= ~ofSelectable;
        pane.filterLineLeft();
    }
}
