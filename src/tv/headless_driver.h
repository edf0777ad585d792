// An in-memory terminal for tests: scripted input in, rows of text and attributes out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tv/screen.h"
#include "tv/screen_driver.h"

class TGroup;

class HeadlessDriver : public ScreenDriver {
public:
    // Installs itself as the screen's driver; the previous one comes back when it is destroyed.
    explicit HeadlessDriver(int cols = 80, int rows = 25, uint16_t colorMode = smCO80);
    ~HeadlessDriver() override;

    TPoint size() const override { return terminal; }
    uint16_t colorMode() const override { return colors; }
    void flush(const TScreenBuffer&) override { ++flushCount; }
    bool pollEvent(TEvent& event, int timeoutMs) override;
    // Modal loops that wait for more input than the test posted (and planned) end with cmCancel.
    bool inputExhausted() const override { return queue.empty() && idleSteps.empty(); }
    void setMouseEnabled(bool enabled) override { mouseEnabled = enabled; }
    bool consumeResize() override;
    // Counted, so that a test sees the terminal handed over and taken back.
    int suspend() override {
        ++suspendCount;
        return -1;
    }
    void resume() override { ++resumeCount; }

    // Input. Events are taken in the order posted; events posted before execView are consumed by it.
    void postEvent(const TEvent& event);
    void postKey(uint16_t keyCode, uint16_t controlKeyState = 0);
    // Each character as a key press, as a terminal would deliver typed text.
    void postText(std::string_view utf8);
    void postMouse(uint16_t what, TPoint where, uint8_t buttons = mbLeftButton, bool doubleClick = false);
    // Press and release at one cell.
    void postClick(TPoint where, uint8_t buttons = mbLeftButton);
    void postDoubleClick(TPoint where);
    // Press at from, moves along the way to to, release at to.
    void postDrag(TPoint from, TPoint to);
    void postCommand(uint16_t command, void* infoPtr = nullptr);
    void postBroadcast(uint16_t command, void* infoPtr = nullptr);
    // The terminal takes a new size; the program notices at its next event.
    void resizeTerminal(int cols, int rows);
    bool pending() const { return !queue.empty(); }
    // Runs step once the posted input is used up, wherever the program then waits (also inside a modal
    // dialog or an open menu); the step may look at the screen and post more input. Steps run in order.
    void whenIdle(std::function<void()> step) { idleSteps.push_back(std::move(step)); }

    // Lets root (normally the application) take and handle every queued event, then idle once.
    void pump(TGroup& root);

    // Output: what the screen shows.
    std::string rowText(int y) const;
    // Part of a row: count cells from x.
    std::string text(int x, int y, int count) const;
    std::vector<uint8_t> rowAttrs(int y) const;
    uint8_t attrAt(int x, int y) const;
    // All rows, each ended by '\n'.
    std::string screenText() const;
    TPoint cursorPos() const { return TScreen::buffer.cursor; }
    bool cursorShown() const { return TScreen::buffer.cursorVisible; }

    int flushCount = 0;
    int suspendCount = 0;
    int resumeCount = 0;
    bool mouseEnabled = true;

private:
    ScreenDriver* previous;
    TPoint terminal;
    uint16_t colors;
    bool resized = false;
    std::deque<TEvent> queue;
    std::deque<std::function<void()>> idleSteps;
};
