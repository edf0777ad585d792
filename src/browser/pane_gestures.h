// The key and mouse gestures the list panes share.
#pragma once

#include "tv/events.h"

inline bool isKey(const TEvent& event, uint16_t keyCode) {
    return event.what == evKeyDown && event.keyDown.keyCode == keyCode;
}

// A press of the right button alone; a chord with another button is an ordinary press.
inline bool isRightPress(const TEvent& event) {
    return event.what == evMouseDown && event.mouse.buttons == mbRightButton;
}
