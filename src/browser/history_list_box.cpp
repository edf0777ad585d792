// The history pane: remembered positions, restored into the identifier and reference panes on focus.
#include "browser/history_list_box.h"

#include "browser/browser_window.h"
#include "browser/identifier_list_box.h"
#include "browser/pane_gestures.h"
#include "browser/reference_list_box.h"
#include "xref/model.h"

namespace {

// The references an entry names, or null when its identifier no longer exists.
const ValueCollection<Reference>* referencesOf(const BrowserWindow& window, std::uint32_t identifierIndex) {
    const XrefDatabase* database = window.identifierPane->shownDatabase();
    if (!database || identifierIndex >= database->identifierCount()) return nullptr;
    return &database->entry(identifierIndex)->occurrences;
}

} // namespace

std::string HistoryListModel::itemText(ccIndex item, int maxLen) const {
    // In a window wider than the classic one, fitWidth replaces the caller's maxLen, so a row is
    // laid out for the pane's whole text width rather than cut.
    if (fitWidth > 0) maxLen = fitWidth;
    if (item < 0 || static_cast<std::size_t>(item) >= entries.size() || maxLen <= 0) return {};
    const HistoryEntry entry = entries[static_cast<std::size_t>(item)];
    const ValueCollection<Reference>* references = referencesOf(window, historyIdentifier(entry));
    // An entry that later scans left behind (identifier gone, or reference index past its
    // occurrences) shows as an empty row rather than text about something else.
    if (!references || historyReference(entry) >= references->getCount()) return {};
    std::string text = window.identifierPane->identifierRow(historyIdentifier(entry), maxLen) + " : ";
    // When the identifier part and " : " already fill maxLen, the row is cut there; otherwise the
    // reference row gets what is left, e.g. maxLen 33 with a 12-cell prefix leaves 21 cells.
    if (text.size() >= static_cast<std::size_t>(maxLen)) return text.substr(0, static_cast<std::size_t>(maxLen));
    return text + window.referencePane->referenceRow(*references, historyReference(entry),
                                                     maxLen - static_cast<int>(text.size()));
}

HistoryListBox::HistoryListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar, BrowserWindow& aWindow)
    : TListBox(bounds, numCols, vScrollBar), window(aWindow), history(aWindow) {
    // The list box reads its rows through the history model held in this same object, so the
    // pointer lives exactly as long as the pane.
    items = &history;
}

void HistoryListBox::fitRows(bool fit) {
    // Called after each change of size, so the fit width follows textWidth(); 0 brings back the
    // classic cutting at maxLen.
    history.fitWidth = fit ? textWidth() : 0;
}

void HistoryListBox::addEntry(std::uint32_t identifierIndex, std::uint32_t referenceIndex) {
    // Duplicates are kept; the newest entry is always last.
    history.entries.push_back(makeHistoryEntry(identifierIndex, referenceIndex));
    showEntries();
}

void HistoryListBox::showEntries() {
    setRange(history.itemCount());
    // Focusing the newest row goes through focusItem below, so the identifier and reference panes
    // move to that entry too.
    if (range > 0) focusItem(range - 1);
    drawView();
}

void HistoryListBox::focusItem(ccIndex item) {
    TListBox::focusItem(item);
    if (item < 0 || static_cast<std::size_t>(item) >= history.entries.size()) return;
    const HistoryEntry entry = history.entries[static_cast<std::size_t>(item)];
    const std::uint32_t identifier = historyIdentifier(entry);
    const std::uint32_t reference = historyReference(entry);
    // An entry left behind by later scans names nothing: the other panes stay where they are.
    const ValueCollection<Reference>* references = referencesOf(window, identifier);
    if (!references || reference >= references->getCount()) return;
    // Reference 0 is restored by focusing the identifier alone, with the reference pane's
    // autoFocus left on.
    if (reference == 0) {
        window.identifierPane->focusIdentifier(identifier);
        return;
    }
    // Without autoFocus the reference pane takes the new list silently, so the viewer loads only the
    // remembered reference's file.
    window.referencePane->autoFocus = false;
    window.identifierPane->focusIdentifier(identifier);
    window.referencePane->autoFocus = true;
    window.referencePane->focusItem(static_cast<ccIndex>(reference));
}

void HistoryListBox::handleEvent(TEvent& event) {
    if ((isKey(event, kbDel) || isRightPress(event)) && !history.entries.empty()) {
        if (focused >= 0 && static_cast<std::size_t>(focused) < history.entries.size())
            history.entries.erase(history.entries.begin() + focused);
        // After a deletion the newest row is focused again, e.g. deleting row 1 of 4 leaves 3 rows
        // with row 2 focused; the event still goes on to TListBox.
        showEntries();
    }
    TListBox::handleEvent(event);
}
