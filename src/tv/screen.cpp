// The screen buffer and its mode.
#include "tv/screen.h"

#include <algorithm>

#include "tv/screen_driver.h"

TScreenBuffer TScreen::buffer;
ScreenDriver* TScreen::driver = nullptr;
uint16_t TScreen::screenMode = smCO80;

void TScreenBuffer::resize(TPoint newSize) {
    // Negative sizes become 0, and every cell is reset, so the old contents are lost even when the
    // size is unchanged.
    size = {std::max(newSize.x, 0), std::max(newSize.y, 0)};
    cells.assign(static_cast<size_t>(size.x * size.y), TScreenCell{});
}

void TScreenBuffer::write(int x, int y, int count, const TScreenCell* source) {
    if (y < 0 || y >= size.y) return;
    // Clips to the grid: with x = -2, count = 5 and width 80, the range is 0 to 3, and it copies
    // source[2] to source[4].
    int from = std::max(x, 0);
    int to = std::min(x + count, size.x);
    for (int i = from; i < to; ++i)
        cells[static_cast<size_t>(y * size.x + i)] = source[i - x];
}

void TScreen::setDriver(ScreenDriver* d) {
    driver = d;
    if (!d) return;
    uint16_t mode = d->colorMode();
    // More than 25 rows turns on the full-height mode.
    if (d->size().y > 25) mode |= smFont8x8;
    setMode(mode);
}

TPoint TScreen::modeSize() {
    // With no driver the size is a fixed 80x25.
    TPoint terminal = driver ? driver->size() : TPoint{80, 25};
    if (!(screenMode & smFont8x8)) terminal.y = std::min(terminal.y, 25);
    return terminal;
}

void TScreen::setMode(uint16_t mode) {
    screenMode = mode;
    buffer.resize(modeSize());
}

void TScreen::flush() {
    if (driver) driver->flush(buffer);
}

int TScreen::suspend() {
    return driver ? driver->suspend() : -1;
}

void TScreen::resume() {
    if (driver) driver->resume();
}
