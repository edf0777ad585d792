// Views and groups drawn on an in-memory screen: clipping, palettes, insertion order and focus.
#include <gtest/gtest.h>

#include "tv/group.h"
#include "tv/headless_driver.h"

namespace {

// A view that fills itself with one letter in its colour 1.
class Letter : public TView {
public:
    Letter(const TRect& r, char c) : TView(r), letter(c) {}
    void draw() override {
        // Row 0 gets size.x letters, or none for an empty view, and the comma then runs fill for
        // the remaining rows.
        writeChar(0, 0, static_cast<uint8_t>(letter), 1, size.x * size.y > 0 ? size.x : 0), fill();
    }
    void fill() {
        // Starts at 1 because draw has already written row 0.
        for (int y = 1; y < size.y; ++y)
            writeChar(0, y, static_cast<uint8_t>(letter), 1, size.x);
    }
    char letter;
};

// A root group on the screen, as the application is.
struct Screen : TGroup {
    // Sets sfExposed on itself because it has no owner to do so, so drawing through it reaches the
    // driver's screen.
    Screen() : TGroup(TRect(0, 0, 12, 4)) { setState(sfExposed, true); }
    TPalette& getPalette() const override {
        // Colour 1 maps to 0x1F and colour 2 to 0x2E.
        static TPalette p("\x1F\x2E", 2);
        return p;
    }
};

} // namespace

TEST(View, FrontViewsClipTheOnesBehind) {
    HeadlessDriver driver(12, 4);
    Screen root;
    root.insert(new Letter(TRect(0, 0, 12, 4), '.'));
    // Each insert goes in front of the earlier views: 'a' covers columns 2-5 of rows 1-2, and 'b'
    // covers columns 4-8 of rows 2-3, over 'a' at columns 4-5 of row 2.
    root.insert(new Letter(TRect(2, 1, 6, 3), 'a'));
    root.insert(new Letter(TRect(4, 2, 9, 4), 'b'));
    root.drawView();
    EXPECT_EQ(driver.screenText(), "............\n"
                                   "..aaaa......\n"
                                   "..aabbbbb...\n"
                                   "....bbbbb...\n");
    // The one behind redraws itself without touching the one in front.
    static_cast<Letter*>(root.at(1))->letter = 'c';
    // Index 0 is the front view ('b') and index 1 is 'a', so the redraw fills only the cells 'b'
    // leaves uncovered.
    root.at(1)->drawView();
    EXPECT_EQ(driver.rowText(2), "..ccbbbbb...");
    // Hiding 'b' shows the rest of 'c' and the background where 'b' stood.
    root.at(0)->hide();
    EXPECT_EQ(driver.rowText(2), "..cccc......");
}

TEST(View, ColoursMapUpTheOwnerChain) {
    HeadlessDriver driver(12, 4);
    Screen root;
    struct Mapped : Letter {
        using Letter::Letter;
        TPalette& getPalette() const override {
            // Colours 1, 2 and 3 map to the owner's 2, 1 and 5; 5 lies beyond the owner's two
            // entries.
            static TPalette p("\x02\x01\x05", 3);
            return p;
        }
    };
    auto* v = new Mapped(TRect(0, 0, 3, 1), 'x');
    root.insert(v);
    EXPECT_EQ(v->mapColor(1), 0x2E);
    EXPECT_EQ(v->mapColor(2), 0x1F);
    EXPECT_EQ(v->mapColor(3), errorAttr); // beyond the owner's palette
    EXPECT_EQ(v->mapColor(4), errorAttr); // beyond its own
    // Each byte maps on its own: low 01 gives 0x2E and high 02 gives 0x1F.
    EXPECT_EQ(v->getColor(0x0201), 0x1F2E);
    root.drawView();
    EXPECT_EQ(driver.attrAt(0, 0), 0x2E);
}

TEST(Group, TabOrderFollowsInsertionAndSkipsDisabledViews) {
    HeadlessDriver driver(12, 4);
    Screen root;
    // The root holds the focus, so the view it selects gets sfFocused as well as sfSelected.
    root.setState(sfFocused, true);
    TView* views[4];
    for (int i = 0; i < 4; ++i) {
        views[i] = new Letter(TRect(i, 0, i + 1, 1), static_cast<char>('a' + i));
        views[i]->options |= ofSelectable;
        root.insert(views[i]);
    }
    // Disabled, so focusNext skips it: 1 goes to 3, 3 wraps to 0, and backwards from 0 reaches 3.
    views[2]->setState(sfDisabled, true);
    root.selectNext(false);
    EXPECT_EQ(root.current, views[0]);
    EXPECT_TRUE(views[0]->getState(sfFocused | sfSelected));
    root.focusNext(false);
    EXPECT_EQ(root.current, views[1]);
    root.focusNext(false);
    EXPECT_EQ(root.current, views[3]);
    root.focusNext(false);
    EXPECT_EQ(root.current, views[0]);
    root.focusNext(true);
    EXPECT_EQ(root.current, views[3]);
    EXPECT_FALSE(views[0]->getState(sfFocused));
}

TEST(View, CommandEnableRule) {
    TCommandSet saved;
    // The command set is static and shared by every test, so it is saved here and put back at the
    // end.
    TView::getCommands(saved);
    EXPECT_FALSE(TView::commandEnabled(cmClose));
    EXPECT_FALSE(TView::commandEnabled(cmNext));
    EXPECT_TRUE(TView::commandEnabled(cmQuit));
    TView::disableCommand(200);
    TView::disableCommand(300);
    EXPECT_FALSE(TView::commandEnabled(200));
    EXPECT_TRUE(TView::commandEnabled(300)); // above 255 always enabled
    // Set by the disableCommand(200) call above.
    EXPECT_TRUE(TView::commandSetChanged);
    TView::setCommands(saved);
}
