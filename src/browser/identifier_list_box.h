// The identifier pane: every identifier of a database in its byte-wise order, with typed search, driving
// the reference pane and answering the viewer's word queries.
#pragma once

#include <string>
#include <string_view>

#include "tv/sortedlistbox.h"

class BrowserWindow;
class XrefDatabase;

// A database's identifiers as a list shows them: the name, and in diagnostic mode its reference count.
class IdentifierListModel : public TSortedListModel {
public:
    ccIndex itemCount() const override;
    std::string itemText(ccIndex item, int maxLen) const override;
    ccIndex firstNotLess(std::string_view text) const override;

    const XrefDatabase* database = nullptr;
    bool withCounts = false;
};

class IdentifierListBox : public TSortedListBox {
public:
    IdentifierListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar, BrowserWindow& window);

    void handleEvent(TEvent& event) override;
    void focusItem(ccIndex item) override;

    // Shows the database's identifiers (none for null) and focuses the first one; an empty list empties
    // the reference pane too.
    void newList(XrefDatabase* database);
    // The database lost identifiers at its end: the list keeps its focus as far as it can.
    void databaseShrank();
    // Focuses the identifier named exactly `word` (byte-wise); false, and the focus unchanged, when absent.
    bool findIdentifier(std::string_view word);

    XrefDatabase* shownDatabase() const { return database; }

private:
    BrowserWindow& window;
    XrefDatabase* database = nullptr;
    IdentifierListModel identifiers;
};
