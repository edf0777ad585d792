// The reference pane: rows of one identifier's references; the focused one is shown in the viewer.
#include "browser/reference_list_box.h"

#include "browser/browser_window.h"
#include "browser/pane_gestures.h"
#include "viewer/file_viewer.h"
#include "xref/listing.h"

namespace {

// The row of references[index], its path fitted to maxLen or its base name cut there; empty when the index
// or its file index is out of range.
std::string rowText(const SourceFileList& files, const ValueCollection<Reference>& references,
                    std::uint32_t index, int maxLen, bool fitted) {
    if (index >= references.getCount() || maxLen <= 0) return {};
    const Reference reference = references.at(index);
    if (fileIndex(reference) >= files.count()) return {};
    const auto length = static_cast<std::size_t>(maxLen);
    return fitted ? fittedReferenceText(files, reference, length) : referenceText(files, reference, length);
}

} // namespace

ccIndex ReferenceListModel::itemCount() const {
    return references ? static_cast<ccIndex>(references->getCount()) : 0;
}

// Bounds are checked here before at(), because focusNextDefinition passes the focused row, which
// may be -1 or past the end when the list is empty.
bool ReferenceListModel::itemEmphasised(ccIndex item) const {
    return references && item >= 0 && static_cast<std::uint32_t>(item) < references->getCount() &&
           isDefinition(references->at(static_cast<std::uint32_t>(item)));
}

std::string ReferenceListModel::itemText(ccIndex item, int maxLen) const {
    // A negative item is rejected before the cast to unsigned would make it huge; rowText rejects
    // indices past the end. A positive fitWidth replaces maxLen: with fitWidth 40, every row is
    // fitted to 40 cells whatever maxLen asks.
    if (!files || !references || item < 0) return {};
    return rowText(*files, *references, static_cast<std::uint32_t>(item), fitWidth > 0 ? fitWidth : maxLen,
                   fitWidth > 0);
}

ReferenceListBox::ReferenceListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                                   BrowserWindow& aWindow)
    : TListBox(bounds, numCols, vScrollBar), window(aWindow) {
    // The model reads the window's file list and the pane reads its rows from `rows`, so both must
    // outlive nothing shorter than this pane.
    rows.files = &window.database.files;
    items = &rows;
}

void ReferenceListBox::newList(const ValueCollection<Reference>* references) {
    rows.references = references;
    // The range is set before focusing so that focusItem(0) falls inside it. An empty list leaves
    // nothing focused but is still redrawn.
    setRange(rows.itemCount());
    if (!autoFocus) return;
    if (range > 0) focusItem(0);
    drawView();
}

void ReferenceListBox::focusItem(ccIndex item) {
    // The list moves its focus first; the viewer then follows only for a row in range whose file
    // the list knows, and otherwise shows what it showed.
    TListBox::focusItem(item);
    const ValueCollection<Reference>* shown = rows.references;
    if (!shown || item < 0 || static_cast<std::uint32_t>(item) >= shown->getCount()) return;
    const Reference reference = shown->at(static_cast<std::uint32_t>(item));
    const SourceFileEntry* file = window.database.files.find(fileIndex(reference));
    if (!file) return;
    // The file is shown before the line is set, so the line applies to the new file.
    window.viewer->showFile(file);
    window.viewer->gotoLine(line(reference));
}

void ReferenceListBox::fitRows(bool fit) {
    rows.fitWidth = fit ? textWidth() : 0;
}

bool ReferenceListBox::focusNextDefinition() {
    const ValueCollection<Reference>* shown = rows.references;
    if (!shown) return false;
    const std::uint32_t count = shown->getCount();
    const bool onDefinition = rows.itemEmphasised(focused);
    // With 5 rows and a definition at row 2 focused, the scan starts at 3 and visits rows 3, 4, 0,
    // 1 and 2. A lone definition therefore refocuses itself, and a count of 0 skips the loop, so
    // the modulo never divides by zero.
    const std::uint32_t from = onDefinition ? static_cast<std::uint32_t>(focused) + 1 : 0;
    for (std::uint32_t step = 0; step < count; ++step) {
        const std::uint32_t item = (from + step) % count;
        if (isDefinition(shown->at(item))) {
            focusItem(static_cast<ccIndex>(item));
            return true;
        }
    }
    return false;
}

std::string ReferenceListBox::referenceRow(const ValueCollection<Reference>& references, std::uint32_t index,
                                           int maxLen) const {
    // This uses the pane's current fitting, so rows written elsewhere match the pane's own.
    return rowText(window.database.files, references, index, maxLen, rows.fitWidth > 0);
}

void ReferenceListBox::handleEvent(TEvent& event) {
    // The history takes the position as it stands before the list reacts to the key or the press.
    if (isKey(event, kbEnter) || isRightPress(event)) window.addToHistory();
    TListBox::handleEvent(event);
}
