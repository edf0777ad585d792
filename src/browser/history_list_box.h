// The history pane: remembered (identifier, reference) positions that put the other panes back there.
#pragma once

#include <cstdint>
#include <vector>

#include "tv/listbox.h"

class BrowserWindow;

// A remembered position: identifier index in the high 32 bits, reference index in the low 32. Positions,
// not pointers: after sources are added an entry may name something else or nothing.
using HistoryEntry = std::uint64_t;
constexpr HistoryEntry makeHistoryEntry(std::uint32_t identifierIndex, std::uint32_t referenceIndex) {
    return HistoryEntry{identifierIndex} << 32 | referenceIndex;
}
constexpr std::uint32_t historyIdentifier(HistoryEntry e) {
    return static_cast<std::uint32_t>(e >> 32);
}
constexpr std::uint32_t historyReference(HistoryEntry e) {
    return static_cast<std::uint32_t>(e);
}

// The remembered positions in the order added (duplicates allowed), shown as "<identifier row> : <reference
// row>"; an entry that names nothing any more shows empty.
class HistoryListModel : public TListModel {
public:
    explicit HistoryListModel(const BrowserWindow& window) : window(window) {}
    ccIndex itemCount() const override { return static_cast<ccIndex>(entries.size()); }
    std::string itemText(ccIndex item, int maxLen) const override;

    std::vector<HistoryEntry> entries;
    // 0 in the classic 80-column window: rows are cut at maxLen. In a wider window, the cells a row shows:
    // the reference part then fills what the identifier leaves, written as the reference pane writes it.
    int fitWidth = 0;

private:
    const BrowserWindow& window;
};

class HistoryListBox : public TListBox {
public:
    HistoryListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar, BrowserWindow& window);

    void handleEvent(TEvent& event) override;
    void focusItem(ccIndex item) override;

    // Rows fitted to the pane's width (a window wider than the classic one) or cut as the classic window
    // shows them; the window's layout says which after each change of size.
    void fitRows(bool fit);
    // Appends a position and focuses it.
    void addEntry(std::uint32_t identifierIndex, std::uint32_t referenceIndex);
    const std::vector<HistoryEntry>& entries() const { return history.entries; }

private:
    // Shows the entries again and focuses the last (newest) row.
    void showEntries();

    BrowserWindow& window;
    HistoryListModel history;
};
