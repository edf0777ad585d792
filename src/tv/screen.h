// The screen the views draw on: a grid of cells with a cursor, shown through the current driver.
#pragma once

#include <cstdint>
#include <vector>

#include "tv/geometry.h"
#include "tv/text.h"

class ScreenDriver;

enum : uint16_t { smBW80 = 0x0002, smCO80 = 0x0003, smMono = 0x0007, smFont8x8 = 0x0100 };

class TScreenBuffer {
public:
    int width() const { return size.x; }
    int height() const { return size.y; }
    void resize(TPoint newSize);
    const TScreenCell& at(int x, int y) const { return cells[static_cast<size_t>(y * size.x + x)]; }
    // Writes count cells at (x, y); the part outside the grid is dropped.
    void write(int x, int y, int count, const TScreenCell* source);

    TPoint cursor;
    bool cursorVisible = false;
    bool cursorInsert = false; // block cursor

private:
    TPoint size;
    std::vector<TScreenCell> cells;
};

// The one screen of the program.
class TScreen {
public:
    static TScreenBuffer buffer;
    static ScreenDriver* driver;
    // smCO80, smBW80 or smMono, possibly with smFont8x8: with it the whole terminal height is used,
    // without it the top 25 rows.
    static uint16_t screenMode;

    // Installs a driver and takes the terminal's size and colours; screenMode gets smFont8x8 when the
    // terminal has more than 25 rows.
    static void setDriver(ScreenDriver* d);
    // Sets the mode and sizes the buffer to it.
    static void setMode(uint16_t mode);
    // The size the current mode gives on the current terminal.
    static TPoint modeSize();
    static void flush();
    // Gives the terminal to another program and takes it back (see ScreenDriver).
    static int suspend();
    static void resume();
};
