// The reference pane: the places of the focused identifier, keeping the file viewer on the focused one.
#pragma once

#include <string>

#include "tv/listbox.h"
#include "xref/model.h"

class FileViewer;

class ReferenceListBox : public TListBox {
public:
    ReferenceListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar, FileViewer* viewer,
                     SourceFileList* files);

    void handleEvent(TEvent& event) override;
    void focusItem(ccIndex item) override;
    std::string getText(ccIndex item, int maxLen) override;

    // Shows these references (none for null). With autoFocus set it focuses the first and redraws;
    // without, focus and drawing are left to the caller.
    void newList(ValueCollection<Reference>* references);
    ValueCollection<Reference>* shownReferences() const { return shown; }

    // The row text of references[index] ("<base name> : <line + 1>", at most maxLen characters),
    // resolved against this pane's file list; empty when the index or its file index is out of range.
    std::string referenceRow(const ValueCollection<Reference>& references, std::uint32_t index,
                             int maxLen) const;

    // Null: focusing a reference changes nothing outside the pane.
    FileViewer* viewer;
    SourceFileList* files;
    // Cleared by the history pane while it restores a position, so the first reference is not shown first.
    bool autoFocus = true;

private:
    ValueCollection<Reference>* shown = nullptr;
};
