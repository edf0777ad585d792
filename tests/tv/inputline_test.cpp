// Tests of the input line: editing, selection, scrolling, length limit and dialog data.
#include <gtest/gtest.h>

#include "tv/inputline.h"
#include "tv/label.h"
#include "widget_fixture.h"

namespace {

class InputLineTest : public WidgetTest {
protected:
    InputLineTest() {
        // Eight columns wide, holding at most 12 characters.
        line = new TInputLine(TRect(0, 0, 8, 1), 12);
        root.insert(line);
        line->select();
        activate();
    }
    TInputLine* line;
};

// Trace: two Lefts put the cursor after "hel", so X gives "helXlo". Home then Del drops 'h'; End
// then Back drops 'o'. Two Shift-Lefts select "Xl", which Q replaces. Ins switches to overwrite,
// so "ab" replaces "el". Ctrl-Y clears the line. A single Back removes the multi-byte é whole.
TEST_F(InputLineTest, EditingKeys) {
    struct Step {
        const char* typed;
        uint16_t key;
        uint16_t shift;
        const char* expected;
    } steps[] = {
        {"hello", 0, 0, "hello"},
        {nullptr, kbLeft, 0, "hello"},
        {nullptr, kbLeft, 0, "hello"},
        {"X", 0, 0, "helXlo"},
        {nullptr, kbHome, 0, "helXlo"},
        {nullptr, kbDel, 0, "elXlo"},
        {nullptr, kbEnd, 0, "elXlo"},
        {nullptr, kbBack, 0, "elXl"},
        {nullptr, kbLeft, kbShift, "elXl"},
        {nullptr, kbLeft, kbShift, "elXl"},
        {"Q", 0, 0, "elQ"},
        {nullptr, kbHome, 0, "elQ"},
        {nullptr, kbIns, 0, "elQ"},
        {"ab", 0, 0, "abQ"},
        {nullptr, kbCtrlY, 0, ""},
        {"é", 0, 0, "é"},
        {nullptr, kbBack, 0, ""},
    };
    for (const auto& s : steps) {
        if (s.typed)
            typeText(s.typed);
        else
            key(s.key, s.shift);
        run();
        EXPECT_EQ(line->text(), s.expected) << (s.typed ? s.typed : "key");
    }
}

TEST_F(InputLineTest, LongTextScrollsAndStopsAtMaxLen) {
    typeText("abcdefghijklmnop");
    run();
    // Typing stops at the 12-character limit.
    EXPECT_EQ(line->text(), "abcdefghijkl");
    // The cursor after the last character may take the right arrow's column.
    EXPECT_EQ(row(0, 0, 8), "◄ghijkl ");
    EXPECT_EQ(line->cursor.x, 7);
    key(kbHome);
    run();
    // At Home the start shows, with a right arrow because more text lies past the edge.
    EXPECT_EQ(row(0, 0, 8), " abcdef►");
}

TEST_F(InputLineTest, ANoteKeepsTheRightEndAndTheTextScrollsLeftOfIt) {
    line->setNote("12");
    typeText("abcdef");
    run();
    // The note "12" takes the last two columns, leaving four for text between the arrow cells.
    EXPECT_EQ(row(0, 0, 8), "◄cdef 12");
    key(kbHome);
    run();
    EXPECT_EQ(row(0, 0, 8), " abcd►12");
    line->setNote("");
    // Clearing the note redraws at full width without a run().
    EXPECT_EQ(row(0, 0, 8), " abcdef ");
}

TEST_F(InputLineTest, FocusSelectsAllSoTypingReplaces) {
    // setText selects all eight characters, so the first keystroke replaces them.
    line->setText("old name");
    EXPECT_EQ(line->selStart, 0);
    EXPECT_EQ(line->selEnd, 8);
    typeText("n");
    run();
    EXPECT_EQ(line->text(), "n");
}

TEST_F(InputLineTest, MouseDragSelects) {
    line->setText("abcdef");
    // Column 0 is the margin, so screen columns 2 to 4 select text positions 1 to 3, "bc".
    mouse(evMouseDown, 2, 0);
    mouse(evMouseMove, 4, 0);
    mouse(evMouseUp, 4, 0, 0);
    run();
    EXPECT_EQ(line->selStart, 1);
    EXPECT_EQ(line->selEnd, 3);
    key(kbDel);
    run();
    EXPECT_EQ(line->text(), "adef");
}

TEST_F(InputLineTest, DataRoundTripCutsAtMaxLen) {
    // dataSize is the maximum of 12 characters plus the terminator; setData cuts the 16 characters
    // to 12.
    ASSERT_EQ(line->dataSize(), 13u);
    char in[] = "0123456789abcdef";
    line->setData(in);
    char out[13];
    line->getData(out);
    EXPECT_STREQ(out, "0123456789ab");
}

} // namespace

namespace {

class LabelTest : public WidgetTest {
protected:
    LabelTest() {
        name = new TInputLine(TRect(10, 0, 20, 1), 20);
        other = new TInputLine(TRect(10, 2, 20, 3), 20);
        // The label is linked to name, while other starts with the focus, so any later focus on
        // name comes through the label.
        label = new TLabel(TRect(0, 0, 8, 1), "~N~ame", name);
        root.insert(name);
        root.insert(other);
        root.insert(label);
        other->select();
        activate();
    }
    TInputLine* name;
    TInputLine* other;
    TLabel* label;
};

TEST_F(LabelTest, HotKeyAndClickFocusTheLinkAndLightTheLabel) {
    EXPECT_EQ(row(0, 0, 8), " Name   ");
    EXPECT_EQ(attr(1, 0), 0x09); // hot letter
    EXPECT_EQ(attr(2, 0), 0x07);
    // Alt-N, the hot key of "~N~ame", focuses the linked line and lights the label.
    key(kbAltN);
    run();
    EXPECT_TRUE(name->getState(sfFocused));
    EXPECT_TRUE(label->light);
    EXPECT_EQ(attr(2, 0), 0x08);

    // Moving the focus elsewhere turns the light off; clicking the label then focuses its link
    // again.
    other->select();
    run();
    EXPECT_FALSE(label->light);
    click(3, 0);
    run();
    EXPECT_TRUE(name->getState(sfFocused));
}

} // namespace
