// The history pane: remembered (identifier, reference) positions that put the other panes back there.
#pragma once

#include <cstdint>
#include <memory>

#include "tv/collections.h"
#include "tv/listbox.h"

class IdentifierListBox;
class ReferenceListBox;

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

// Entries stored by value in the item slots, in the order added; duplicates allowed, no ceiling.
class HistoryCollection : public TCollection {
public:
    HistoryCollection() : TCollection(50, 50) { shouldDelete = false; }

    void add(HistoryEntry entry);
    HistoryEntry entryAt(ccIndex index) const;

protected:
    void freeItem(void*) override {}
};

class HistoryListBox : public TListBox {
public:
    HistoryListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                   IdentifierListBox* identifierPane, ReferenceListBox* referencePane);
    ~HistoryListBox() override;

    void handleEvent(TEvent& event) override;
    void focusItem(ccIndex item) override;
    std::string getText(ccIndex item, int maxLen) override;
    // Shows the list and focuses its last (newest) row.
    void newList(TCollection* list) override;

    // Appends a position and focuses it.
    void addEntry(std::uint32_t identifierIndex, std::uint32_t referenceIndex);

    std::unique_ptr<HistoryCollection> entries;
    IdentifierListBox* identifierPane;
    ReferenceListBox* referencePane;
};
