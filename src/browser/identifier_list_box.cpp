// The identifier pane: list, typed search (the framework's, over the database's order), word queries.
#include "browser/identifier_list_box.h"

#include <string>

#include "browser/browser_window.h"
#include "browser/pane_gestures.h"
#include "browser/reference_list_box.h"
#include "browser/window_host.h"
#include "viewer/file_viewer.h"
#include "xref/listing.h"
#include "xref/model.h"

ccIndex IdentifierListModel::itemCount() const {
    return database ? static_cast<ccIndex>(database->identifierCount()) : 0;
}

std::string IdentifierListModel::itemText(ccIndex item, int maxLen) const {
    if (!database || item < 0 || static_cast<std::uint32_t>(item) >= database->identifierCount() || maxLen <= 0)
        return {};
    return identifierText(*database->entry(static_cast<std::uint32_t>(item)), withCounts,
                          static_cast<std::size_t>(maxLen));
}

ccIndex IdentifierListModel::firstNotLess(std::string_view text) const {
    std::uint32_t index = 0;
    if (database) database->search(text, index);
    return static_cast<ccIndex>(index);
}

IdentifierListBox::IdentifierListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                                     BrowserWindow& aWindow)
    : TSortedListBox(bounds, numCols, vScrollBar), window(aWindow) {}

void IdentifierListBox::newList(XrefDatabase* aDatabase) {
    database = aDatabase;
    identifiers.database = aDatabase;
    identifiers.withCounts = window.host.diagnosticMode();
    TSortedListBox::newList(aDatabase ? &identifiers : nullptr);
    if (range == 0) window.referencePane->newList(nullptr);
}

void IdentifierListBox::databaseShrank() {
    setRange(identifiers.itemCount());
    if (range > 0)
        focusItem(focused);
    else
        window.referencePane->newList(nullptr);
}

void IdentifierListBox::focusItem(ccIndex item) {
    TSortedListBox::focusItem(item);
    const bool exists = database && item >= 0 && static_cast<std::uint32_t>(item) < database->identifierCount();
    window.referencePane->newList(exists ? &database->entry(static_cast<std::uint32_t>(item))->occurrences
                                         : nullptr);
}

bool IdentifierListBox::findIdentifier(std::string_view word) {
    if (!database) return false;
    std::uint32_t index = 0;
    if (!database->search(word, index)) return false;
    focusItem(static_cast<ccIndex>(index));
    return true;
}

void IdentifierListBox::handleEvent(TEvent& event) {
    // The history takes the position as it stands before the list reacts to the key or the press.
    if (isKey(event, kbEnter) || isRightPress(event)) window.addToHistory();
    if (isKey(event, kbAltD) && database) window.host.showTopLineText(std::to_string(database->identifierCount()));

    TSortedListBox::handleEvent(event);

    if (event.what == evCommand && event.message.command == cmDatabaseChanged) {
        newList(database);
    } else if (event.what == evBroadcast &&
               (event.message.command == cmFindIdentifier || event.message.command == cmFindAndRemember)) {
        const auto* word = static_cast<const std::string*>(event.message.infoPtr);
        if (word && findIdentifier(*word) && event.message.command == cmFindAndRemember) window.addToHistory();
        clearEvent(event);
    }
}
