// The identifier pane: list, typed search (the framework's, over the database's order), word queries.
#include "browser/identifier_list_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/app_commands.h"
#include "app/xref_app.h"
#include "browser/browser_window.h"
#include "browser/pane_gestures.h"
#include "browser/reference_list_box.h"
#include "xref/listing.h"
#include "xref/model.h"

IdentifierListBox::IdentifierListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                                     ReferenceListBox* aReferencePane)
    : TSortedListBox(bounds, numCols, vScrollBar), referencePane(aReferencePane) {}

void IdentifierListBox::newList(XrefDatabase* aDatabase) {
    database = aDatabase;
    TSortedListBox::newList(aDatabase);
    if (range == 0 && referencePane) referencePane->newList(nullptr);
}

void IdentifierListBox::focusItem(ccIndex item) {
    TSortedListBox::focusItem(item);
    if (!referencePane) return;
    const bool exists = database && item >= 0 && item < database->getCount();
    referencePane->newList(exists ? database->entry(item)->references() : nullptr);
}

std::string IdentifierListBox::getText(ccIndex item, int maxLen) {
    if (!database || item < 0 || item >= database->getCount() || maxLen <= 0) return {};
    // The typed search asks for "everything"; the text is never longer than the name and a count.
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(maxLen),
                                                     std::strlen(database->entry(item)->name) + 24);
    std::string text(wanted + 1, '\0');
    identifierText(*database, text.data(), item, wanted);
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool IdentifierListBox::findIdentifier(std::string_view word) {
    if (!database) return false;
    const std::string key(word);
    ccIndex index = 0;
    // The collection compares whole NUL-terminated names, so a word holding a NUL cannot match one.
    if (key.find('\0') != std::string::npos || !database->search(key.c_str(), index)) return false;
    focusItem(index);
    return true;
}

void IdentifierListBox::handleEvent(TEvent& event) {
    // The history takes the position as it stands before the list reacts to the key or the press.
    if ((isKey(event, kbEnter) || isRightPress(event)) && currentWindow) currentWindow->addToHistory();
    if (isKey(event, kbAltD) && database) writeTopLineText(std::to_string(database->identifierCount()));

    TSortedListBox::handleEvent(event);

    if (event.what == evCommand && event.message.command == cmDatabaseChanged) {
        newList(database);
    } else if (event.what == evBroadcast &&
               (event.message.command == cmFindIdentifier || event.message.command == cmFindAndRemember)) {
        char* word = static_cast<char*>(event.message.infoPtr);
        const bool remember = event.message.command == cmFindAndRemember;
        if (word && findIdentifier(word) && remember && currentWindow) currentWindow->addToHistory();
        delete[] word;
        // Nobody else may see the freed word.
        clearEvent(event);
    }
}
