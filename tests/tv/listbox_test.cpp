// Tests of list boxes: drawing, keys, mouse, and the scroll bar kept in step with the focus.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "tv/collections.h"
#include "tv/listbox.h"
#include "tv/listmodel.h"
#include "tv/program.h"
#include "tv/scrollbar.h"
#include "widget_fixture.h"

namespace {

// Records the broadcasts that reach it.
class BroadcastSpy : public TView {
public:
    // A one-cell view in the bottom-right corner that accepts only broadcasts and counts
    // cmListItemSelected.
    BroadcastSpy() : TView(TRect(79, 24, 80, 25)) { eventMask = evBroadcast; }
    void draw() override {}
    void handleEvent(TEvent& event) override {
        if (event.what == evBroadcast && event.message.command == cmListItemSelected) ++selected;
    }
    int selected = 0;
};

// Heap copies inserted into a sorted collection, which the caller then owns.
TStringCollection* makeStrings(std::initializer_list<const char*> texts) {
    auto* strings = new TStringCollection(10, 10);
    for (const char* text : texts) {
        auto* copy = new char[std::strlen(text) + 1];
        std::strcpy(copy, text);
        strings->insert(copy);
    }
    return strings;
}

class ListBoxTest : public WidgetTest {
protected:
    ListBoxTest() {
        bar = new TScrollBar(TRect(10, 0, 11, 4));
        // A single-column list 10 columns by 4 rows, with its scroll bar in column 10.
        box = new TListBox(TRect(0, 0, 10, 4), 1, bar);
        root.insert(bar);
        root.insert(box);
        root.insert(spy = new BroadcastSpy);
        box->newList(&rows);
        box->select();
        activate();
    }
    // Each row includes column 10, so the scroll bar is shown too.
    std::string shown() const {
        std::string text;
        for (int y = 0; y < 4; ++y)
            text += row(y, 0, 11) + "\n";
        return text;
    }

    // Declared before rows, so the collection exists when rows is built from its pointer.
    std::unique_ptr<TStringCollection> strings{
        makeStrings({"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"})};
    TStringListModel rows{strings.get()};
    TScrollBar* bar;
    TListBox* box;
    BroadcastSpy* spy;
};

TEST_F(ListBoxTest, DrawsRowsWithFocusColourAndBar) {
    // Seven items, four visible; the thumb marks the focus at the top.
    EXPECT_EQ(shown(), " alpha    ▲\n"
                       " bravo    ■\n"
                       " charlie  ▒\n"
                       " delta    ▼\n");
    EXPECT_EQ(attr(0, 0), 0x1B); // focused
    EXPECT_EQ(attr(0, 1), 0x1A); // normal
}

// Strings of which those beginning with 'c' or 'e' stand out.
class EmphasisModel : public TStringListModel {
public:
    using TStringListModel::TStringListModel;
    // Decides emphasis from the first character of the item's text.
    bool itemEmphasised(ccIndex item) const override {
        char first = itemText(item, 1)[0];
        return first == 'c' || first == 'e';
    }
};

TEST_F(ListBoxTest, EmphasisedRowsHaveTheirColourAndWithoutColoursAMark) {
    EmphasisModel emphasis(strings.get());
    box->newList(&emphasis);
    auto rowsShown = [&] {
        std::string text;
        for (int y = 0; y < 4; ++y)
            text += row(y, 0, 10) + "|";
        return text;
    };
    // Two Downs focus charlie at row 2: it is emphasised but keeps the focus colour. The next Down
    // moves the focus to delta, and charlie takes the emphasis colour.
    key(kbDown);
    key(kbDown);
    run();
    // The texts are those without emphasis; a focused row keeps the focus colour.
    EXPECT_EQ(rowsShown(), " alpha    | bravo    | charlie  | delta    |");
    EXPECT_EQ(attr(1, 2), 0x1B);
    key(kbDown);
    run();
    EXPECT_EQ(attr(1, 2), 0x20); // emphasised: palette entry 6
    EXPECT_EQ(attr(1, 1), 0x1A);
    // With the monochrome palette, emphasis shows as a ► mark in column 0 instead of a colour.
    TProgram::appPalette = apMonochrome;
    root.redraw();
    EXPECT_EQ(rowsShown(), " alpha    | bravo    |►charlie  | delta    |");
    // Focusing echo, index 4, scrolls the list by one, so echo lands on row 3.
    key(kbDown); // the mark stays on a focused row
    run();
    EXPECT_EQ(row(3, 0, 10), "►echo     ");
    // appPalette is static and emphasis is a local, so the palette and the list are restored
    // before the test ends.
    TProgram::appPalette = apColor;
    box->newList(&rows);
}

TEST_F(ListBoxTest, KeysMoveFocusAndBarFollows) {
    struct Case {
        uint16_t key;
        ccIndex focused;
        ccIndex topItem;
    } cases[] = {
        {kbDown, 1, 0}, {kbDown, 2, 0}, {kbDown, 3, 0},     {kbDown, 4, 1},
        {kbEnd, 4, 1},  {kbHome, 1, 1}, {kbPgDn, 5, 2},     {kbCtrlPgDn, 6, 3},
        {kbDown, 6, 3}, {kbPgUp, 2, 2}, {kbCtrlPgUp, 0, 0}, {kbUp, 0, 0},
    };
    for (const auto& c : cases) {
        key(c.key);
        run();
        EXPECT_EQ(box->focused, c.focused) << std::hex << c.key;
        EXPECT_EQ(box->topItem, c.topItem) << std::hex << c.key;
        // The bar's value follows the focused index.
        EXPECT_EQ(bar->value, c.focused) << std::hex << c.key;
    }
    key(kbDown);
    key(kbDown);
    key(kbDown);
    key(kbDown);
    run();
    // Four Downs from 0 focus item 4 with bravo at the top.
    EXPECT_EQ(shown(), " bravo    ▲\n"
                       " charlie  ▒\n"
                       " delta    ■\n"
                       " echo     ▼\n");
    EXPECT_EQ(attr(1, 3), 0x1B);
}

TEST_F(ListBoxTest, MouseClickDragAndDoubleClick) {
    // A single click focuses a row without broadcasting a selection.
    click(2, 2);
    run();
    EXPECT_EQ(box->focused, 2);
    EXPECT_EQ(spy->selected, 0);

    // Dragging below the list focuses each row passed.
    mouse(evMouseDown, 2, 0);
    mouse(evMouseMove, 2, 3);
    mouse(evMouseUp, 2, 3, 0);
    run();
    EXPECT_EQ(box->focused, 3);

    // A double click arrives after the single click that focused the row.
    click(2, 1);
    // Only the double click broadcasts cmListItemSelected, once.
    doubleClick(2, 1);
    run();
    EXPECT_EQ(box->focused, 1);
    EXPECT_EQ(spy->selected, 1);
}

TEST_F(ListBoxTest, ScrollBarClicksMoveFocus) {
    click(10, 3); // down arrow
    run();
    EXPECT_EQ(box->focused, 1);
    // The page area moves the focus from 1 to 4 and scrolls the top to 1; the up arrow then moves
    // it back by one.
    click(10, 2); // page area below the thumb
    run();
    EXPECT_EQ(box->focused, 4);
    EXPECT_EQ(box->topItem, 1);
    click(10, 0); // up arrow
    run();
    EXPECT_EQ(box->focused, 3);
}

TEST_F(ListBoxTest, EmptyAndReplacedLists) {
    // A null list draws "<empty>", and Down leaves the focus at 0.
    box->newList(nullptr);
    root.redraw();
    EXPECT_EQ(row(0, 0, 10), " <empty>  ");
    key(kbDown);
    run();
    EXPECT_EQ(box->focused, 0);

    std::unique_ptr<TStringCollection> other(makeStrings({"x", "y"}));
    TStringListModel otherRows(other.get());
    // Carries the list and the selection; getData returns the same model pointer and the same
    // index.
    TListBoxRec rec{&otherRows, 1};
    box->setData(&rec);
    TListBoxRec back;
    box->getData(&back);
    EXPECT_EQ(back.items, &otherRows);
    EXPECT_EQ(back.selection, 1);
    EXPECT_EQ(box->getText(0, 10), "x");
    // otherRows is a local, so the fixture's list is restored before it goes away.
    box->newList(&rows);
}

} // namespace
