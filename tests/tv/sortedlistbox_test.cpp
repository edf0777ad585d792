// Tests of the typed search of sorted list boxes.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "tv/collections.h"
#include "tv/scrollbar.h"
#include "tv/listmodel.h"
#include "tv/sortedlistbox.h"
#include "widget_fixture.h"

namespace {

class SortedListBoxTest : public WidgetTest {
protected:
    SortedListBoxTest() {
        for (const char* name : {"abd", "_x", "Abc", "x.y"}) {
            auto* copy = new char[std::strlen(name) + 1];
            std::strcpy(copy, name);
            names->insert(copy);
        }
        box = new TSortedListBox(TRect(0, 0, 12, 3), 1, nullptr);
        root.insert(box);
        box->newList(&rows);
        box->select();
        activate();
    }
    // Hands one key to the list box; true when it consumed the key.
    bool press(uint16_t keyCode) {
        TEvent e;
        e.what = evKeyDown;
        e.keyDown.keyCode = keyCode;
        e.keyDown.controlKeyState = 0;
        e.keyDown.codePoint = 0;
        box->handleEvent(e);
        return e.what == evNothing;
    }

    std::unique_ptr<TStringCollection> names = std::make_unique<TStringCollection>(4, 4);
    TSortedStringListModel rows{names.get()};
    TSortedListBox* box;
};

TEST_F(SortedListBoxTest, TypedKeysFollowByteOrderAndAcceptIgnoringCase) {
    // Sorted by bytes: Abc, _x, abd, x.y.
    struct Case {
        const char* typed;
        ccIndex focused;
        int searchPos;
        bool lastConsumed;
    } cases[] = {
        {"a", 2, 0, true},   // small a lands on abd
        {"A", 0, 0, true},   // capital A on Abc
        {"z", 0, -1, true},  // no match: refused, but a letter is always consumed
        {"AB", 0, 1, true},  // AB lands on Abc, which starts with AB ignoring case
        {"ABx", 0, 1, true}, // no name starts with ABx: refused, focus stays
        {"_", 1, 0, true},   // a character that moved the search is consumed
        {"1", 0, -1, false}, // one that did not passes on
        {"a.", 2, -1, true}, // no dot in abd: the search ends, the focus stays
        {"x.", 3, 1, true},  // the search position jumps to the dot
        {"x.y", 3, 2, true},
    };
    for (const auto& c : cases) {
        box->focusItem(0);
        box->searchPos = -1;
        bool consumed = false;
        for (const char* p = c.typed; *p; ++p)
            consumed = press(keyCodeOf(*p));
        EXPECT_EQ(box->focused, c.focused) << c.typed;
        EXPECT_EQ(box->searchPos, c.searchPos) << c.typed;
        EXPECT_EQ(consumed, c.lastConsumed) << c.typed;
    }
}

TEST_F(SortedListBoxTest, CursorStandsAfterTheMatchedCharacters) {
    press(keyCodeOf('A'));
    press(keyCodeOf('b'));
    EXPECT_EQ(box->cursor.x, 3);
    EXPECT_EQ(box->cursor.y, 0);
    press(kbBack);
    EXPECT_EQ(box->searchPos, 0);
    EXPECT_EQ(box->cursor.x, 2);
}

TEST_F(SortedListBoxTest, BackspaceShortensTheSearchAndDoesNothingAfterAnArrow) {
    press(keyCodeOf('a'));
    EXPECT_EQ(box->focused, 2);
    EXPECT_TRUE(press(kbBack));
    // The empty text finds the first name.
    EXPECT_EQ(box->searchPos, -1);
    EXPECT_EQ(box->focused, 0);

    press(keyCodeOf('a'));
    EXPECT_TRUE(press(kbUp));
    EXPECT_EQ(box->focused, 1);
    EXPECT_EQ(box->searchPos, -1);
    EXPECT_FALSE(press(kbBack));
    EXPECT_EQ(box->focused, 1);
}

TEST_F(SortedListBoxTest, TabEnterAndEscPassOn) {
    for (uint16_t keyCode : {kbTab, kbEnter, kbEsc})
        EXPECT_FALSE(press(keyCode)) << std::hex << keyCode;
    EXPECT_EQ(box->focused, 0);
}

} // namespace
