// Tests of a scroller driven by post-process scroll bars.
#include <gtest/gtest.h>

#include "tv/scrollbar.h"
#include "tv/scroller.h"
#include "widget_fixture.h"

namespace {

// Shows "r<line>c<column>" in each row, so the screen tells where the view stands.
class NumberedScroller : public TScroller {
public:
    using TScroller::TScroller;
    // Row y shows the content line at delta.y + y and the column delta.x, so with delta (1, 1) row
    // 4 reads "r5c1".
    void draw() override {
        TDrawBuffer b;
        for (int y = 0; y < size.y; ++y) {
            // Blanks the whole row first, so a shorter label leaves no characters from an earlier
            // draw behind it.
            b.moveChar(0, ' ', mapColor(1), size.x);
            b.moveStr(0, "r" + std::to_string(delta.y + y) + "c" + std::to_string(delta.x), mapColor(1));
            writeLine(0, y, size.x, 1, b);
        }
    }
};

class ScrollerTest : public WidgetTest {
protected:
    ScrollerTest() {
        hBar = new TScrollBar(TRect(0, 5, 10, 6));
        vBar = new TScrollBar(TRect(10, 0, 11, 5));
        // With ofPostProcess the bars see a key only after the focused scroller has left it
        // unhandled, which is what the key test relies on.
        hBar->options |= ofPostProcess;
        vBar->options |= ofPostProcess;
        scroller = new NumberedScroller(TRect(0, 0, 10, 5), hBar, vBar);
        root.insert(hBar);
        root.insert(vBar);
        root.insert(scroller);
        // In a 10×5 view this gives the bars maxima of 100 - 5 = 95 and 30 - 10 = 20, as checked
        // below.
        scroller->setLimit(30, 100);
        scroller->select();
        activate();
    }
    TScrollBar* hBar;
    TScrollBar* vBar;
    NumberedScroller* scroller;
};

TEST_F(ScrollerTest, KeysTheScrollerLeavesMoveTheView) {
    EXPECT_EQ(vBar->maxVal, 95);
    EXPECT_EQ(hBar->maxVal, 20);
    // The cases run in order and each delta is the total after all keys so far: PgDn moves 4 lines
    // (1 to 5), PgDn at 95 stays clamped, and Home resets only x.
    struct Case {
        uint16_t key;
        TPoint delta;
    } cases[] = {
        {kbDown, {0, 1}},   {kbPgDn, {0, 5}},  {kbUp, {0, 4}},    {kbCtrlPgDn, {0, 95}}, {kbPgDn, {0, 95}},
        {kbRight, {1, 95}}, {kbEnd, {20, 95}}, {kbHome, {0, 95}}, {kbCtrlPgUp, {0, 0}},  {kbLeft, {0, 0}},
    };
    for (const auto& c : cases) {
        key(c.key);
        run();
        EXPECT_EQ(scroller->delta, c.delta) << std::hex << c.key;
    }
    // From (0, 0) these give (1, 1), so the five rows read r1c1 through r5c1.
    key(kbDown);
    key(kbRight);
    run();
    EXPECT_EQ(row(0, 0, 10), "r1c1      ");
    EXPECT_EQ(row(4, 0, 10), "r5c1      ");
}

TEST_F(ScrollerTest, ScrollToAndLimitAreBoundedByTheBars) {
    // The y of 500 is clamped to the bar's maximum of 95.
    scroller->scrollTo(3, 500);
    EXPECT_EQ(scroller->delta, (TPoint{3, 95}));
    // The new maxima are 12 - 10 = 2 and 20 - 5 = 15, so delta is pulled in from (3, 95) to (2,
    // 15).
    scroller->setLimit(12, 20);
    EXPECT_EQ(scroller->delta, (TPoint{2, 15}));
    EXPECT_EQ(row(0, 0, 10), "r15c2     ");
    // The thumb stands at the bottom; dragging it to the top shows the first page and back the last.
    driver.postDrag({10, 3}, {10, 1});
    run();
    EXPECT_EQ(scroller->delta.y, 0);
    driver.postDrag({10, 1}, {10, 3});
    run();
    EXPECT_EQ(scroller->delta.y, 15);
}

TEST_F(ScrollerTest, BarsShowOnlyWhileTheScrollerIsActiveAndSelected) {
    EXPECT_TRUE(vBar->getState(sfVisible));
    // Turning off sfActive on the root hides both bars.
    root.setState(sfActive, false);
    EXPECT_FALSE(vBar->getState(sfVisible));
    EXPECT_FALSE(hBar->getState(sfVisible));
}

} // namespace
