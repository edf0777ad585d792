// The terminal driver: ncursesw output on /dev/tty, raw input decoded by KeyDecoder, xterm mouse,
// resize, and the terminal given back on every way out.
#pragma once

#include <memory>
#include <vector>

#include "tv/key_decoder.h"
#include "tv/screen.h"
#include "tv/screen_driver.h"

class NcursesDriver : public ScreenDriver {
public:
    // Takes the terminal through /dev/tty, so standard input and output stay free. Throws
    // std::runtime_error when there is no terminal to take.
    NcursesDriver();
    ~NcursesDriver() override;
    NcursesDriver(const NcursesDriver&) = delete;
    NcursesDriver& operator=(const NcursesDriver&) = delete;

    TPoint size() const override;
    uint16_t colorMode() const override;
    void flush(const TScreenBuffer& screen) override;
    bool pollEvent(TEvent& event, int timeoutMs) override;
    // True after the terminal hung up: no key can come any more.
    bool inputExhausted() const override { return hungUp; }
    void setMouseEnabled(bool enabled) override;
    bool consumeResize() override;
    int suspend() override;
    void resume() override;

private:
    short pairFor(uint8_t attr);
    void readInput(int timeoutMs);

    int ttyFd = -1;
    bool hungUp = false;
    bool mouseOn = false;
    int colors = 0;
    std::vector<short> pairs; // colour pair per attribute, 0 when not made yet
    std::vector<TScreenCell> shown;
    TPoint shownSize;
    KeyDecoder decoder;
};

// Gives the terminal back (leaves the full screen, mouse off, modes restored). Safe to call more than once
// and when no driver ran; the program calls it before it writes to standard output and exits.
void restoreTerminal();
