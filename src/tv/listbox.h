// TListBox: a list viewer over a list model; TListBoxRec carries its data in and out of dialogs.
#pragma once

#include "tv/listmodel.h"
#include "tv/listviewer.h"

struct TListBoxRec {
    TListModel* items = nullptr;
    ccIndex selection = 0;
};

// The list box shows a model it does not own: the caller keeps the model alive while it is shown and
// frees it after a newList or the list box's end.
class TListBox : public TListViewer {
public:
    TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar);

    std::string getText(ccIndex item, int maxLen) override;
    bool isEmphasised(ccIndex item) override;
    // Shows aList (may be null), sets the range to its count, focuses the first item and redraws.
    virtual void newList(TListModel* aList);
    TListModel* list() const { return items; }

    // Dialog data: a TListBoxRec.
    size_t dataSize() override { return sizeof(TListBoxRec); }
    void getData(void* rec) override;
    void setData(void* rec) override;

protected:
    TListModel* items = nullptr;
};
