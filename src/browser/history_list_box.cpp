// The history pane: remembered positions, restored into the identifier and reference panes on focus.
#include "browser/history_list_box.h"

#include <cstdint>

#include "browser/identifier_list_box.h"
#include "browser/pane_gestures.h"
#include "browser/reference_list_box.h"
#include "xref/model.h"

void HistoryCollection::add(HistoryEntry entry) {
    insert(reinterpret_cast<void*>(static_cast<std::uintptr_t>(entry)));
}

HistoryEntry HistoryCollection::entryAt(ccIndex index) const {
    return static_cast<HistoryEntry>(reinterpret_cast<std::uintptr_t>(at(index)));
}

static_assert(sizeof(std::uintptr_t) >= sizeof(HistoryEntry), "history entries are stored in pointer slots");

HistoryListBox::HistoryListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                               IdentifierListBox* anIdentifierPane, ReferenceListBox* aReferencePane)
    : TListBox(bounds, numCols, vScrollBar), entries(std::make_unique<HistoryCollection>()),
      identifierPane(anIdentifierPane), referencePane(aReferencePane) {}

HistoryListBox::~HistoryListBox() = default;

void HistoryListBox::addEntry(std::uint32_t identifierIndex, std::uint32_t referenceIndex) {
    entries->add(makeHistoryEntry(identifierIndex, referenceIndex));
    newList(entries.get());
}

void HistoryListBox::newList(TCollection* list) {
    items = list;
    setRange(list ? list->getCount() : 0);
    if (range > 0) focusItem(range - 1);
    drawView();
}

namespace {

// The references an entry names, or null when its identifier no longer exists.
ValueCollection<Reference>* referencesOf(const IdentifierListBox& identifiers,
                                         std::uint32_t identifierIndex) {
    const XrefDatabase* database = identifiers.shownDatabase();
    if (!database || identifierIndex >= static_cast<std::uint32_t>(database->getCount())) return nullptr;
    return database->entry(static_cast<ccIndex>(identifierIndex))->references();
}

} // namespace

void HistoryListBox::focusItem(ccIndex item) {
    TListBox::focusItem(item);
    if (item < 0 || item >= entries->getCount() || !identifierPane || !referencePane) return;
    const HistoryEntry entry = entries->entryAt(item);
    const std::uint32_t identifier = historyIdentifier(entry);
    const std::uint32_t reference = historyReference(entry);
    // An entry left behind by later scans names nothing: the other panes stay where they are.
    const ValueCollection<Reference>* references = referencesOf(*identifierPane, identifier);
    if (!references || reference >= references->getCount()) return;
    if (reference == 0) {
        identifierPane->focusItem(static_cast<ccIndex>(identifier));
        return;
    }
    // Without autoFocus the reference pane takes the new list silently, so the viewer loads only the
    // remembered reference's file.
    referencePane->autoFocus = false;
    identifierPane->focusItem(static_cast<ccIndex>(identifier));
    referencePane->autoFocus = true;
    referencePane->focusItem(static_cast<ccIndex>(reference));
}

std::string HistoryListBox::getText(ccIndex item, int maxLen) {
    if (item < 0 || item >= entries->getCount() || !identifierPane || !referencePane || maxLen <= 0)
        return {};
    const HistoryEntry entry = entries->entryAt(item);
    const ValueCollection<Reference>* references = referencesOf(*identifierPane, historyIdentifier(entry));
    if (!references || historyReference(entry) >= references->getCount()) return {};
    std::string text =
        identifierPane->getText(static_cast<ccIndex>(historyIdentifier(entry)), maxLen) + " : ";
    if (text.size() >= static_cast<std::size_t>(maxLen))
        return text.substr(0, static_cast<std::size_t>(maxLen));
    text += referencePane->referenceRow(*references, historyReference(entry),
                                        maxLen - static_cast<int>(text.size()));
    return text;
}

void HistoryListBox::handleEvent(TEvent& event) {
    if ((isKey(event, kbDel) || isRightPress(event)) && entries->getCount() > 0) {
        if (focused >= 0 && focused < entries->getCount()) entries->atRemove(focused);
        newList(entries.get());
    }
    TListBox::handleEvent(event);
}
