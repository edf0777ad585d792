// The reference pane: rows of one identifier's references; the focused one is shown in the viewer.
#include "browser/reference_list_box.h"

#include <algorithm>
#include <cstring>

#include "browser/browser_window.h"
#include "browser/pane_gestures.h"
#include "viewer/file_viewer.h"
#include "xref/listing.h"

ReferenceListBox::ReferenceListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                                   FileViewer* aViewer, SourceFileList* aFiles)
    : TListBox(bounds, numCols, vScrollBar), viewer(aViewer), files(aFiles) {}

void ReferenceListBox::newList(ValueCollection<Reference>* references) {
    shown = references;
    setRange(references ? static_cast<ccIndex>(references->getCount()) : 0);
    if (!autoFocus) return;
    if (range > 0) focusItem(0);
    drawView();
}

void ReferenceListBox::focusItem(ccIndex item) {
    TListBox::focusItem(item);
    if (!viewer || !shown || !files || item < 0 || static_cast<std::uint32_t>(item) >= shown->getCount())
        return;
    const Reference reference = shown->at(static_cast<std::uint32_t>(item));
    if (fileIndex(reference) >= static_cast<std::uint32_t>(files->getCount())) return;
    viewer->showFile(files->entry(static_cast<ccIndex>(fileIndex(reference))));
    viewer->gotoLine(line(reference));
}

std::string ReferenceListBox::referenceRow(const ValueCollection<Reference>& references, std::uint32_t index,
                                           int maxLen) const {
    if (!files || index >= references.getCount() || maxLen <= 0) return {};
    const std::uint32_t file = fileIndex(references.at(index));
    if (file >= static_cast<std::uint32_t>(files->getCount())) return {};
    // A base name, " : " and a line number of at most ten digits.
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(maxLen),
                                                     std::strlen(files->entry(file)->baseName) + 16);
    std::string text(wanted + 1, '\0');
    // The texts resolve file indexes against the current list. Only for this call: a scan that follows
    // a redraw of another window must still record into the current database's list.
    SourceFileList* const previous = currentFileList;
    currentFileList = files;
    referenceText(references, text.data(), index, wanted);
    currentFileList = previous;
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string ReferenceListBox::getText(ccIndex item, int maxLen) {
    if (!shown || item < 0) return {};
    return referenceRow(*shown, static_cast<std::uint32_t>(item), maxLen);
}

void ReferenceListBox::handleEvent(TEvent& event) {
    // The history takes the position as it stands before the list reacts to the key or the press.
    if ((isKey(event, kbEnter) || isRightPress(event)) && currentWindow) currentWindow->addToHistory();
    TListBox::handleEvent(event);
}
