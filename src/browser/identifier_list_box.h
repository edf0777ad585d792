// The identifier pane: every identifier of a database in its byte-wise order, with typed search, driving
// the reference pane and answering the viewer's word queries; a filter narrows it to names by any part.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tv/sortedlistbox.h"

class BrowserWindow;
class NameFilter;
class NameFilterLine;
class XrefDatabase;

// A database's identifiers as a list shows them: the name, and in diagnostic mode its reference count.
// With `shown` set, only the identifiers at those positions (ascending), so the list stays in name order.
class IdentifierListModel : public TSortedListModel {
public:
    ccIndex itemCount() const override;
    std::string itemText(ccIndex item, int maxLen) const override;
    ccIndex firstNotLess(std::string_view text) const override;
    // The database position of row `item` (below itemCount()).
    std::uint32_t identifierAt(ccIndex item) const;
    // The row of the identifier at database position `identifier`; none when no row shows it.
    std::optional<ccIndex> rowOf(std::uint32_t identifier) const;

    const XrefDatabase* database = nullptr;
    bool withCounts = false;
    const std::vector<std::uint32_t>* shown = nullptr;
};

class IdentifierListBox : public TSortedListBox {
public:
    IdentifierListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar, BrowserWindow& window);
    ~IdentifierListBox() override;

    void handleEvent(TEvent& event) override;
    void focusItem(ccIndex item) override;
    // `bounds` is the pane's whole area: while a filter is on, its bottom row is the filter's line.
    void changeBounds(const TRect& bounds) override;
    void calcBounds(TRect& bounds, TPoint delta) override;

    // Shows the database's identifiers (none for null) and focuses the first one; an empty list empties
    // the reference pane too. A filter that is on is applied to the database anew.
    void newList(XrefDatabase* database);
    // The database lost identifiers at its end: the list keeps its focus as far as it can.
    void databaseShrank();
    // Focuses the identifier named exactly `word` (byte-wise); false, and the focus unchanged, when absent.
    bool findIdentifier(std::string_view word);

    XrefDatabase* shownDatabase() const { return database; }
    // The database position of the focused identifier; none when the list is empty.
    std::optional<std::uint32_t> focusedIdentifier() const;
    // Focuses the identifier at database position `index`, clearing a filter that hides it.
    void focusIdentifier(std::uint32_t index);
    // The row of the identifier at database position `index`, whether the filter shows it or not.
    std::string identifierRow(std::uint32_t index, int maxLen) const;

    // The name filter. `/` opens its line below the list; as the text changes (filterChanged) the list
    // shows the names it matches (xref/name_filter.h) with the first focused, and the line counts them.
    // Enter in the line keeps the filter and returns to the list; Esc there clears it and focuses the name
    // that had the focus when the line opened; Esc in the list clears it and keeps the focused name.
    bool filterOn() const;
    std::uint32_t matchCount() const;
    NameFilterLine* nameFilterLine() const { return filterLine; }
    void filterChanged(std::string_view text);
    void keepFilter();
    void cancelFilter();
    // The line lost the focus: an empty filter goes, any other stays on.
    void filterLineLeft();

private:
    void openFilter();
    void clearFilter();
    // Shows or hides the filter's line, giving its row to the list or taking it back.
    void showFilterLine(bool show);
    void showMatchCount();
    // Shows the model's rows again: the first focused, or `identifier` when the rows hold it.
    void showRows(std::optional<std::uint32_t> identifier);

    BrowserWindow& window;
    TRect area;
    XrefDatabase* database = nullptr;
    IdentifierListModel identifiers;
    // Made on the first `/`, and again after the database changed.
    std::unique_ptr<NameFilter> names;
    NameFilterLine* filterLine = nullptr;
    std::optional<std::uint32_t> focusAtOpen;
};
