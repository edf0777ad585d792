// TListBox: a list viewer over a collection of strings; TListBoxRec carries its data in and out of dialogs.
#pragma once

#include "tv/listviewer.h"

class TCollection;

struct TListBoxRec {
    TCollection* items = nullptr;
    ccIndex selection = 0;
};

// The list box shows a collection it does not own: the caller keeps the collection alive while it is shown
// and frees it after a newList or the list box's end. Items are NUL-terminated strings unless a derived list
// box overrides getText.
class TListBox : public TListViewer {
public:
    TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar);

    std::string getText(ccIndex item, int maxLen) override;
    // Shows aList (may be null), sets the range to its count, focuses the first item and redraws.
    virtual void newList(TCollection* aList);
    TCollection* list() const { return items; }

    // Dialog data: a TListBoxRec.
    size_t dataSize() override { return sizeof(TListBoxRec); }
    void getData(void* rec) override;
    void setData(void* rec) override;

protected:
    TCollection* items = nullptr;
};
