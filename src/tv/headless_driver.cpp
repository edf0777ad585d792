// The in-memory terminal used by tests.
#include "tv/headless_driver.h"

#include <algorithm>

#include "tv/group.h"

// The driver that was installed before is saved before setDriver runs. The destructor puts it back
// only if this driver is still the installed one.
HeadlessDriver::HeadlessDriver(int cols, int rows, uint16_t colorMode)
    : previous(TScreen::driver), terminal{cols, rows}, colors(colorMode) {
    TScreen::setDriver(this);
}

HeadlessDriver::~HeadlessDriver() {
    if (TScreen::driver == this) TScreen::driver = previous;
}

// Idle steps run only when no events are queued, and at most one runs per call. A step that posts
// events has them returned by this same call. The timeout is ignored, so the call never waits.
bool HeadlessDriver::pollEvent(TEvent& event, int) {
    if (queue.empty() && !idleSteps.empty()) {
        auto step = std::move(idleSteps.front());
        idleSteps.pop_front();
        step();
    }
    if (queue.empty()) return false;
    event = queue.front();
    queue.pop_front();
    return true;
}

// Reports a resize once and clears the flag, so each resizeTerminal is seen by a single caller.
bool HeadlessDriver::consumeResize() {
    bool r = resized;
    resized = false;
    return r;
}

void HeadlessDriver::postEvent(const TEvent& event) {
    queue.push_back(event);
}

void HeadlessDriver::postKey(uint16_t keyCode, uint16_t controlKeyState) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    e.keyDown.controlKeyState = controlKeyState;
    // Only the low byte is read as a character. Control bytes below 0x20 and 0x7F get codePoint 0,
    // so they arrive as keys and not as typed text. For example, a key code whose low byte is 0x0D
    // gets codePoint 0.
    uint8_t c = keyCode & 0xFF;
    e.keyDown.codePoint = c >= 0x20 && c != 0x7F ? cp437ToUnicode(c) : 0;
    postEvent(e);
}

void HeadlessDriver::postText(std::string_view utf8) {
    for (size_t pos = 0; pos < utf8.size();) {
        TCellChar ch = nextCellChar(utf8, pos);
        TEvent e;
        e.what = evKeyDown;
        // ASCII goes through keyCodeOf. Cells from 0x80 to 0xFF keep their own value as the key
        // code. Wider characters get key code 0 and are carried only by codePoint.
        if (ch < 0x80) {
            e.keyDown.keyCode = keyCodeOf(static_cast<char>(ch));
        } else {
            e.keyDown.keyCode = ch < 0x100 ? static_cast<uint16_t>(ch) : 0;
        }
        e.keyDown.controlKeyState = 0;
        e.keyDown.codePoint = cellToUnicode(ch);
        postEvent(e);
    }
}

void HeadlessDriver::postMouse(uint16_t what, TPoint where, uint8_t buttons, bool doubleClick) {
    TEvent e;
    e.what = what;
    e.mouse.where = where;
    // A release never reports buttons held, whatever buttons was passed.
    e.mouse.buttons = what == evMouseUp ? 0 : buttons;
    e.mouse.doubleClick = doubleClick;
    e.mouse.eventFlags =
        static_cast<uint16_t>((doubleClick ? meDoubleClick : 0) | (what == evMouseMove ? meMouseMoved : 0));
    e.mouse.controlKeyState = 0;
    postEvent(e);
}

void HeadlessDriver::postClick(TPoint where, uint8_t buttons) {
    postMouse(evMouseDown, where, buttons);
    postMouse(evMouseUp, where, buttons);
}

// The first click is a plain press and release. The second press carries doubleClick, as if two
// fast presses had come at one cell.
void HeadlessDriver::postDoubleClick(TPoint where) {
    postClick(where);
    postMouse(evMouseDown, where, mbLeftButton, true);
    postMouse(evMouseUp, where, mbLeftButton);
}

void HeadlessDriver::postDrag(TPoint from, TPoint to) {
    postMouse(evMouseDown, from);
    TPoint p = from;
    // Each step moves one cell toward to on each axis that still differs, so the path runs
    // diagonally first. From (0,0) to (3,1) the moves land at (1,1), (2,1) and (3,1). When from
    // equals to, no move is posted.
    while (!(p == to)) {
        p.x += (to.x > p.x) - (to.x < p.x);
        p.y += (to.y > p.y) - (to.y < p.y);
        postMouse(evMouseMove, p);
    }
    postMouse(evMouseUp, to);
}

void HeadlessDriver::postCommand(uint16_t command, void* infoPtr) {
    TEvent e;
    e.what = evCommand;
    e.message.command = command;
    e.message.infoPtr = infoPtr;
    postEvent(e);
}

void HeadlessDriver::postBroadcast(uint16_t command, void* infoPtr) {
    TEvent e;
    e.what = evBroadcast;
    e.message.command = command;
    e.message.infoPtr = infoPtr;
    postEvent(e);
}

// Only the size and the flag change here; consumeResize passes the change on.
void HeadlessDriver::resizeTerminal(int cols, int rows) {
    terminal = {cols, rows};
    resized = true;
}

// An evNothing from getEvent ends the loop only once inputExhausted finds no queued events and no
// idle steps. Otherwise the loop asks again, so pollEvent can run the next idle step.
void HeadlessDriver::pump(TGroup& root) {
    for (;;) {
        TEvent event;
        root.getEvent(event);
        if (event.what == evNothing) {
            if (inputExhausted()) return;
            continue;
        }
        root.handleEvent(event);
    }
}

std::string HeadlessDriver::text(int x, int y, int count) const {
    std::string out;
    const TScreenBuffer& b = TScreen::buffer;
    // A row outside the buffer gives an empty string. Columns are clipped to the buffer width, so
    // text(-2, y, 5) reads cells 0 to 2.
    if (y < 0 || y >= b.height()) return out;
    for (int i = std::max(x, 0); i < std::min(x + count, b.width()); ++i)
        appendUtf8(out, cellToUnicode(b.at(i, y).ch));
    return out;
}

std::string HeadlessDriver::rowText(int y) const {
    return text(0, y, TScreen::buffer.width());
}

// One attribute byte per cell across the whole row; a row outside the buffer gives an empty
// vector.
std::vector<uint8_t> HeadlessDriver::rowAttrs(int y) const {
    std::vector<uint8_t> out;
    const TScreenBuffer& b = TScreen::buffer;
    if (y < 0 || y >= b.height()) return out;
    for (int x = 0; x < b.width(); ++x)
        out.push_back(b.at(x, y).attr);
    return out;
}

uint8_t HeadlessDriver::attrAt(int x, int y) const {
    return TScreen::buffer.at(x, y).attr;
}

std::string HeadlessDriver::screenText() const {
    std::string out;
    for (int y = 0; y < TScreen::buffer.height(); ++y)
        out += rowText(y) + '\n';
    return out;
}
