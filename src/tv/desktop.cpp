// The desktop and its background pattern.
#include "tv/desktop.h"

TBackground::TBackground(const TRect& bounds, TCellChar aPattern) : TView(bounds), pattern(aPattern) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
    TDrawBuffer b;
    b.moveChar(0, pattern, getColor(1) & 0xFF, size.x);
    writeLine(0, 0, size.x, size.y, b);
}

TPalette& TBackground::getPalette() const {
    static TPalette palette("\x01", 1);
    return palette;
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    background = initBackground(getExtent());
    if (background) insert(background);
}

TBackground* TDeskTop::initBackground(TRect r) {
    return new TBackground(r, defaultBkgrnd);
}

void TDeskTop::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
    case cmNext:
        // The window behind comes to the front.
        if (valid(cmReleasedFocus)) selectNext(false);
        break;
    case cmPrev:
        // The front window goes to the back, just in front of the background.
        if (valid(cmReleasedFocus) && current) current->putInFrontOf(background);
        break;
    default:
        return;
    }
    clearEvent(event);
}
