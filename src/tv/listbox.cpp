// TListBox: rows taken from a list model.
#include "tv/listbox.h"

TListBox::TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar) {
    setRange(0);
}

// Without a model, or for an index outside 0..itemCount()-1, the result is empty text and the
// model is not called.
std::string TListBox::getText(ccIndex item, int maxLen) {
    if (!items || item < 0 || item >= items->itemCount()) return {};
    return items->itemText(item, maxLen);
}

bool TListBox::isEmphasised(ccIndex item) {
    return items && item >= 0 && item < items->itemCount() && items->itemEmphasised(item);
}

void TListBox::newList(TListModel* aList) {
    items = aList;
    setRange(aList ? aList->itemCount() : 0);
    // range now holds the new count, so the first item is focused only when the list is not empty.
    if (range > 0) focusItem(0);
    drawView();
}

void TListBox::getData(void* rec) {
    auto& out = *static_cast<TListBoxRec*>(rec);
    out.items = items;
    out.selection = focused;
}

void TListBox::setData(void* rec) {
    const auto& in = *static_cast<const TListBoxRec*>(rec);
    newList(in.items);
    // A stored selection outside the new list is ignored, and focus stays where newList put it.
    if (in.selection >= 0 && in.selection < range) focusItem(in.selection);
    drawView();
}
