// Windows on the desktop: frames, numbers, selection, zoom, closing and moving with the mouse.
#include "app_fixture.h"

#include "tv/frame.h"
#include "tv/scrollbar.h"

TEST_F(AppTest, FramedWindowShowsTitleNumberAndBoxesAtItsBounds) {
    openWindow(TRect(2, 1, 32, 6), "Hello", 1);
    // The desktop starts below the menu bar, so the window's top is on row 2.
    EXPECT_EQ(driver.text(2, 2, 30), "╔═[■]══════ Hello ═════1═[↑]═╗");
    EXPECT_EQ(driver.text(2, 3, 30), "║                            ║");
    EXPECT_EQ(driver.text(2, 6, 30), "╚═══════════════════════════─┘");
    EXPECT_EQ(driver.text(0, 3, 2), "░░");
    EXPECT_EQ(driver.attrAt(2, 2), 0x1F);  // active frame: blue window, bright white
    EXPECT_EQ(driver.attrAt(13, 2), 0x1F); // its title
    EXPECT_EQ(driver.attrAt(5, 2), 0x1A);  // close icon
    // Its shadow: two columns at the right from the second row, one row below from the third column.
    EXPECT_EQ(driver.attrAt(32, 2), 0x71);
    EXPECT_EQ(driver.attrAt(32, 3), shadowAttr);
    EXPECT_EQ(driver.attrAt(33, 7), shadowAttr);
    EXPECT_EQ(driver.attrAt(4, 7), shadowAttr);
    EXPECT_EQ(driver.attrAt(3, 7), 0x71);
    EXPECT_EQ(driver.text(32, 3, 2), "░░"); // the characters stay
}

TEST_F(AppTest, PassiveWindowHasSingleLinesAndNoBoxes) {
    openWindow(TRect(0, 0, 30, 5), "One", 1);
    openWindow(TRect(40, 0, 70, 5), "Two", 2);
    EXPECT_EQ(driver.text(0, 1, 30), "┌─────────── One ──────────1─┐");
    EXPECT_EQ(driver.attrAt(0, 1), 0x17);
    EXPECT_EQ(driver.text(40, 1, 5), "╔═[■]");
}

TEST_F(AppTest, WindowCommandsAreEnabledOnlyWhileAWindowIsSelected) {
    for (uint16_t cmd : {cmClose, cmZoom, cmNext, cmPrev, cmResize})
        EXPECT_FALSE(TView::commandEnabled(cmd)) << cmd;
    EXPECT_TRUE(TView::commandEnabled(cmQuit));
    TWindow* w = openWindow(TRect(0, 0, 30, 8), "W", 1);
    for (uint16_t cmd : {cmClose, cmZoom, cmNext, cmPrev, cmResize})
        EXPECT_TRUE(TView::commandEnabled(cmd)) << cmd;
    // The status line shows Alt-F3 Close dimmed without a window and plain with one.
    int closeColumn = static_cast<int>(driver.rowText(24).find("Alt-F3"));
    EXPECT_EQ(driver.attrAt(closeColumn + 7, 24), 0x70);
    message(w, evCommand, cmClose, nullptr);
    run();
    for (uint16_t cmd : {cmClose, cmZoom, cmNext})
        EXPECT_FALSE(TView::commandEnabled(cmd)) << cmd;
    EXPECT_EQ(driver.attrAt(closeColumn + 7, 24), 0x78);
    EXPECT_EQ(driver.text(0, 2, 4), "░░░░");
}

TEST_F(AppTest, AltNumberAndNextBringWindowsToTheFront) {
    TWindow* one = openWindow(TRect(0, 0, 30, 8), "One", 1);
    TWindow* two = openWindow(TRect(5, 2, 35, 10), "Two", 2);
    EXPECT_EQ(deskTop->current, two);
    key(kbAlt1);
    EXPECT_EQ(deskTop->current, one);
    EXPECT_EQ(deskTop->first(), one);
    EXPECT_TRUE(one->frame->getState(sfActive));
    EXPECT_FALSE(two->frame->getState(sfActive));
    key(kbAlt9); // no such window: nothing changes
    EXPECT_EQ(deskTop->current, one);
    driver.postCommand(cmNext);
    run();
    EXPECT_EQ(deskTop->current, two);
    // The front window covers the other one where they overlap.
    EXPECT_EQ(driver.text(5, 3, 1), "╔");
}

TEST_F(AppTest, ZoomFillsTheDesktopAndRestores) {
    TWindow* w = openWindow(TRect(10, 3, 40, 12), "Z", 1);
    key(kbF5); // the Window menu's shortcut
    EXPECT_EQ(w->getBounds(), TRect(0, 0, 80, 23));
    EXPECT_EQ(driver.text(75, 1, 5), "[↕]═╗");
    key(kbF5);
    EXPECT_EQ(w->getBounds(), TRect(10, 3, 40, 12));
    // A double click on the title line zooms as well.
    driver.postDoubleClick({20, 4});
    run();
    EXPECT_EQ(w->getBounds(), TRect(0, 0, 80, 23));
}

// A window that a smaller screen shrank or moved once kept that size and place when the screen grew back,
// and a zoomed one stopped filling the desktop.
TEST_F(AppTest, WindowsFollowTheScreenSizeAndGetTheirOwnBoundsBack) {
    TWindow* plain = openWindow(TRect(10, 3, 50, 15), "Plain", 1);
    plain->growMode = 0;
    TWindow* scaled = openWindow(TRect(40, 4, 80, 12), "Scaled", 2); // gfGrowAll | gfGrowRel
    TWindow* zoomed = openWindow(TRect(5, 2, 35, 10), "Zoomed", 3);
    zoomed->zoom();
    struct Step {
        TPoint terminal;
        TRect plain, scaled, zoomed;
    } steps[] = {
        {{30, 10}, TRect(0, 0, 30, 8), TRect(14, 1, 30, 7), TRect(0, 0, 30, 8)},
        {{1, 1}, TRect(0, 0, 16, 6), TRect(0, 0, 16, 6), TRect(0, 0, 16, 6)},
        {{160, 25}, TRect(10, 3, 50, 15), TRect(80, 4, 160, 12), TRect(0, 0, 160, 23)},
        {{70, 20}, TRect(10, 3, 50, 15), TRect(35, 3, 70, 9), TRect(0, 0, 70, 18)},
        {{80, 25}, TRect(10, 3, 50, 15), TRect(40, 4, 80, 12), TRect(0, 0, 80, 23)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.terminal.x << "x" << step.terminal.y);
        driver.resizeTerminal(step.terminal.x, step.terminal.y);
        run();
        EXPECT_EQ(plain->getBounds(), step.plain);
        EXPECT_EQ(scaled->getBounds(), step.scaled);
        EXPECT_EQ(zoomed->getBounds(), step.zoomed);
        EXPECT_TRUE(zoomed->isZoomed());
    }
    zoomed->zoom();
    EXPECT_EQ(zoomed->getBounds(), TRect(5, 2, 35, 10));
    EXPECT_FALSE(zoomed->isZoomed());
}

TEST_F(AppTest, MouseMovesAndSizesTheWindowByItsFrame) {
    TWindow* w = openWindow(TRect(10, 3, 40, 12), "M", 1);
    // Grab the title line (screen row 4) and drag 5 right, 2 down.
    driver.postDrag({20, 4}, {25, 6});
    run();
    EXPECT_EQ(w->getBounds(), TRect(15, 5, 45, 14));
    // Drag the bottom-right corner (screen 44, 14) to make it larger.
    driver.postDrag({44, 14}, {50, 16});
    run();
    EXPECT_EQ(w->getBounds(), TRect(15, 5, 51, 16));
    // Never smaller than the minimum window size.
    driver.postDrag({50, 16}, {16, 6});
    run();
    EXPECT_EQ(w->size, TWindow::minWinSize);
    // The close box closes it.
    driver.postClick({15 + 3, 6});
    run();
    EXPECT_EQ(deskTop->current, nullptr);
}

TEST_F(AppTest, StandardScrollBarsLieOnTheFrame) {
    TWindow* w = openWindow(TRect(0, 0, 30, 10), "S", 1);
    TScrollBar* v = w->standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = w->standardScrollBar(sbHorizontal);
    EXPECT_EQ(v->getBounds(), TRect(29, 1, 30, 9));
    EXPECT_EQ(h->getBounds(), TRect(2, 9, 28, 10));
    EXPECT_TRUE(v->options & ofPostProcess);
    EXPECT_FALSE(h->options & ofPostProcess);
}

TEST_F(AppTest, ResizeCommandMovesAndSizesWithTheKeyboard) {
    TWindow* w = openWindow(TRect(10, 3, 40, 12), "K", 1);
    driver.postCommand(cmResize);
    for (uint16_t k : {kbRight, kbRight, kbDown})
        driver.postKey(k);
    driver.postKey(kbRight, kbShift); // Shift sizes instead of moving
    driver.postKey(kbEnter);
    run();
    EXPECT_EQ(w->getBounds(), TRect(12, 4, 43, 13));
    driver.postCommand(cmResize);
    driver.postKey(kbLeft);
    driver.postKey(kbEsc); // Esc puts it back where it was
    run();
    EXPECT_EQ(w->getBounds(), TRect(12, 4, 43, 13));
}
