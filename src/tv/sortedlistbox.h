// TSortedListBox: a list box over a sorted collection that finds items as their first letters are typed.
#pragma once

#include <string_view>

#include "tv/listbox.h"

// Typed search: searchPos is the index of the last matched character of the focused row, -1 when no search
// is under way. A typed character extends the focused row's first searchPos + 1 characters and moves to the
// first item not less than that text when its row starts with it (case ignored); otherwise the character is
// refused. Backspace shortens the text, "." jumps the search position to the row's first ".". Letters are
// always consumed; other characters only when they moved the search position. Any focus change made by the
// list's own keys or mouse ends the search.
class TSortedListBox : public TListBox {
public:
    TSortedListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar);

    void draw() override;
    void handleEvent(TEvent& event) override;
    // Shows a sorted model (may be null), as TListBox::newList; the typed search works on it.
    void newList(TSortedListModel* aList);
    // Without the order a model alone cannot give, the typed search finds nothing.
    void newList(TListModel* aList) override;

    int searchPos = -1;

private:
    // The first item whose key is not less than text's key, or range when there is none.
    ccIndex findFirstNotLess(const std::string& text) const;

    void typedSearch(TEvent& event);

    TSortedListModel* sorted = nullptr;
};
