// The reference pane: the places of the focused identifier, keeping the file viewer on the focused one.
#pragma once

#include <string>

#include "tv/listbox.h"
#include "xref/model.h"

class BrowserWindow;

// One identifier's references as rows "<base name> : <line + 1>", resolved against a file list.
class ReferenceListModel : public TListModel {
public:
    ccIndex itemCount() const override;
    std::string itemText(ccIndex item, int maxLen) const override;

    const SourceFileList* files = nullptr;
    const ValueCollection<Reference>* references = nullptr;
};

class ReferenceListBox : public TListBox {
public:
    ReferenceListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar, BrowserWindow& window);

    void handleEvent(TEvent& event) override;
    void focusItem(ccIndex item) override;

    // Shows these references (none for null). With autoFocus set it focuses the first and redraws;
    // without, focus and drawing are left to the caller.
    void newList(const ValueCollection<Reference>* references);
    const ValueCollection<Reference>* shownReferences() const { return rows.references; }

    // The row text of references[index] ("<base name> : <line + 1>", at most maxLen characters),
    // resolved against the window's file list; empty when the index or its file index is out of range.
    std::string referenceRow(const ValueCollection<Reference>& references, std::uint32_t index,
                             int maxLen) const;

    // Cleared by the history pane while it restores a position, so the first reference is not shown first.
    bool autoFocus = true;

private:
    BrowserWindow& window;
    ReferenceListModel rows;
};
