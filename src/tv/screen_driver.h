// The small interface between the framework and a terminal (or an in-memory screen in tests).
#pragma once

#include <cstdint>

#include "tv/events.h"
#include "tv/geometry.h"

class TScreenBuffer;

class ScreenDriver {
public:
    virtual ~ScreenDriver() = default;

    // Size of the terminal in cells.
    virtual TPoint size() const = 0;
    // What the terminal can show: smCO80 (colours), smBW80 or smMono.
    virtual uint16_t colorMode() const = 0;
    // Makes the terminal show the buffer and its cursor.
    virtual void flush(const TScreenBuffer& screen) = 0;
    // Waits up to timeoutMs (0: do not wait) for an input event; false when none arrived.
    virtual bool pollEvent(TEvent& event, int timeoutMs) = 0;
    // True when no input can ever arrive again (a scripted test ran out of events): modal loops then end.
    virtual bool inputExhausted() const { return false; }
    virtual void setMouseEnabled(bool enabled) = 0;
    // True once after the terminal changed size; the program then lays itself out again.
    virtual bool consumeResize() { return false; }
    // Gives the terminal to another program (full screen left, modes as they were before the program
    // took it) and answers a descriptor of the terminal for that program, -1 when there is none.
    virtual int suspend() { return -1; }
    // Takes the terminal back; the next flush shows every cell again.
    virtual void resume() {}
};
