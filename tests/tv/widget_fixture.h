// A root group on the headless driver's screen for the widget tests.
#pragma once

#include <deque>
#include <gtest/gtest.h>
#include <string>

#include "tv/group.h"
#include "tv/identity_palette_group.h"
#include "tv/headless_driver.h"
#include "tv/screen.h"

// The top of the view tree for the widget tests.
class TestRoot : public IdentityPaletteGroup {
public:
    TestRoot() : IdentityPaletteGroup(TRect(0, 0, 80, 25)) {}
    // Events that views put back (a pressed button's command) come before new input, as in a program.
    void getEvent(TEvent& event) override {
        if (!pending.empty()) {
            event = pending.front();
            pending.pop_front();
        } else if (!TScreen::driver || !TScreen::driver->pollEvent(event, 0)) {
            event.what = evNothing;
        }
    }
    void putEvent(TEvent& event) override { pending.push_back(event); }

    std::deque<TEvent> pending;
};

class WidgetTest : public ::testing::Test {
protected:
    ~WidgetTest() override { root.shutDown(); }

    void key(uint16_t keyCode, uint16_t shift = 0) { driver.postKey(keyCode, shift); }
    void typeText(std::string_view text) { driver.postText(text); }
    void mouse(uint16_t what, int x, int y, uint8_t buttons = mbLeftButton) {
        driver.postMouse(what, {x, y}, buttons);
    }
    void click(int x, int y, uint8_t buttons = mbLeftButton) { driver.postClick({x, y}, buttons); }
    void doubleClick(int x, int y) { driver.postDoubleClick({x, y}); }
    // Makes the inserted views active, as an active window makes its subviews, and draws them.
    void activate() {
        root.setState(sfActive, true);
        root.redraw();
    }
    void run() { driver.pump(root); }
    std::string row(int y, int x = 0, int width = 80) const { return driver.text(x, y, width); }
    uint8_t attr(int x, int y) const { return driver.attrAt(x, y); }

    // Declared first: the root's views draw through it until the root is gone.
    HeadlessDriver driver;
    TestRoot root;
};
