// The event record that flows from the drivers through the views, and the event queue's mouse switch.
#pragma once

#include <cstdint>

#include "tv/geometry.h"
#include "tv/keys.h"

// clang-format off
enum : uint16_t {
    evNothing = 0x0000,
    evMouseDown = 0x0001, evMouseUp = 0x0002, evMouseMove = 0x0004, evMouseAuto = 0x0008,
    evKeyDown = 0x0010, evMouseWheel = 0x0020, evCommand = 0x0100, evBroadcast = 0x0200,

    // A wheel turn is positional like the other mouse events but reaches only views that ask for it in
    // their eventMask; its direction is in eventFlags (meWheelUp, meWheelDown).
    evMouse = 0x002F, evKeyboard = 0x0010, evMessage = 0xFF00,
};

enum : uint8_t { mbLeftButton = 0x01, mbRightButton = 0x02, mbMiddleButton = 0x04 };
enum : uint16_t { meMouseMoved = 0x01, meDoubleClick = 0x02, meWheelUp = 0x04, meWheelDown = 0x08 };
// clang-format on

struct MouseEventType {
    TPoint where;        // screen cell, global coordinates
    uint16_t eventFlags; // meDoubleClick, meMouseMoved, meWheelUp, meWheelDown
    uint16_t controlKeyState;
    uint8_t buttons;  // mbLeftButton | mbRightButton | mbMiddleButton
    bool doubleClick; // same as eventFlags & meDoubleClick
};

struct CharScanType {
    uint8_t charCode; // low byte of keyCode on this little-endian machine
    uint8_t scanCode;
};

struct KeyDownEvent {
    union {
        uint16_t keyCode;
        CharScanType charScan;
    };
    uint16_t controlKeyState;
    // The character typed, as a Unicode code point; 0 for keys that are not text. charCode holds the same
    // character when it is ASCII, its CP437 code when it has one, else 0.
    char32_t codePoint;
};

struct MessageEvent {
    uint16_t command;
    union {
        void* infoPtr;
        long infoLong;
        int infoInt;
        uint16_t infoWord;
    };
};

struct TEvent {
    uint16_t what;
    union {
        MouseEventType mouse;
        KeyDownEvent keyDown;
        MessageEvent message;
    };

    TEvent() : what(evNothing), message{0, {nullptr}} {}
};

static_assert(sizeof(CharScanType) == sizeof(uint16_t));

class ScreenDriver;

// Mouse handling can be suspended while the screen changes size or mode.
class TEventQueue {
public:
    static void suspend();
    static void resume();
    static bool mouseSuspended() { return suspended; }
    // Clicks closer together than this many milliseconds make a double click.
    static unsigned doubleDelay;
    // While a button is held the drivers repeat evMouseAuto this often.
    static unsigned repeatDelay;

private:
    static bool suspended;
};
