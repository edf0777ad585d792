// The identifier pane: every identifier of a database in its byte-wise order, with typed search, driving
// the reference pane and answering the viewer's word queries.
#pragma once

#include <string>
#include <string_view>

#include "tv/sortedlistbox.h"

class ReferenceListBox;
class XrefDatabase;

class IdentifierListBox : public TSortedListBox {
public:
    IdentifierListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                      ReferenceListBox* referencePane);

    void handleEvent(TEvent& event) override;
    void focusItem(ccIndex item) override;
    std::string getText(ccIndex item, int maxLen) override;

    // Shows the database's identifiers (none for null) and focuses the first one; an empty list empties
    // the reference pane too.
    virtual void newList(XrefDatabase* database);
    // Focuses the identifier named exactly `word` (byte-wise); false, and the focus unchanged, when absent.
    bool findIdentifier(std::string_view word);

    XrefDatabase* shownDatabase() const { return database; }

    ReferenceListBox* referencePane;

private:
    XrefDatabase* database = nullptr;
};
