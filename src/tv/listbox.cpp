// TListBox: rows taken from a collection of strings.
#include "tv/listbox.h"

#include "tv/collections.h"

TListBox::TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar) {
    setRange(0);
}

std::string TListBox::getText(ccIndex item, int) {
    if (!items || item < 0 || item >= items->getCount()) return {};
    const auto* text = static_cast<const char*>(items->at(item));
    // The whole text: the viewer cuts by screen cells, which a byte cut here could split.
    return text ? std::string(text) : std::string();
}

void TListBox::newList(TCollection* aList) {
    items = aList;
    setRange(aList ? aList->getCount() : 0);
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
    if (in.selection >= 0 && in.selection < range) focusItem(in.selection);
    drawView();
}
