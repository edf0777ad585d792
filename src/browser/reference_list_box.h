// The reference pane: the places of the focused identifier, keeping the file viewer on the focused one.
#pragma once

#include <string>

#include "tv/listbox.h"
#include "xref/model.h"

class BrowserWindow;

// One identifier's references as rows "<base name> : <line + 1>", resolved against a file list; the
// definitions stand out.
class ReferenceListModel : public TListModel {
public:
    ccIndex itemCount() const override;
    std::string itemText(ccIndex item, int maxLen) const override;
    bool itemEmphasised(ccIndex item) const override;

    const SourceFileList* files = nullptr;
    const ValueCollection<Reference>* references = nullptr;
    // 0 in the classic 80-column window: rows are cut at maxLen. In a wider window, the cells a row
    // shows: rows then show the file's path, shortened from the left to keep the line number in view.
    int fitWidth = 0;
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

    // Rows fitted to the pane's width (a window wider than the classic one) or cut as the classic window
    // shows them; the window's layout says which after each change of size.
    void fitRows(bool fit);
    // The row text of references[index] in at most maxLen characters, written as this pane writes its
    // rows, resolved against the window's file list; empty when the index or its file index is out of range.
    std::string referenceRow(const ValueCollection<Reference>& references, std::uint32_t index,
                             int maxLen) const;

    // Focuses the first definition after the focused row, or the first of all when the focused row is
    // none, so that pressing again walks through them; false, the focus unchanged, when there is none.
    bool focusNextDefinition();

    // Cleared by the history pane while it restores a position, so the first reference is not shown first.
    bool autoFocus = true;

private:
    BrowserWindow& window;
    ReferenceListModel rows;
};
