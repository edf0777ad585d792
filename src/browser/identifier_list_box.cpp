// The identifier pane: list, typed search (the framework's, over the database's order), word queries and
// the name filter.
#include "browser/identifier_list_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "browser/browser_window.h"
#include "browser/name_filter_line.h"
#include "browser/pane_gestures.h"
#include "browser/reference_list_box.h"
#include "browser/window_host.h"
#include "viewer/file_viewer.h"
#include "xref/listing.h"
#include "xref/model.h"
#include "xref/name_filter.h"

namespace {

// The line's note: how many names match, with the word when the line has room for it beside the text.
std::string matchNote(std::uint32_t count, int lineWidth) {
    std::string note(1, ' ');
    note += std::to_string(count);
    const std::string_view word = count == 1 ? " name" : " names";
    // Eight cells for the text, one for each end's arrow.
    if (lineWidth - static_cast<int>(note.size() + word.size()) >= 10) note += word;
    return note;
}

} // namespace

ccIndex IdentifierListModel::itemCount() const {
    if (!database) return 0;
    if (!shown) return static_cast<ccIndex>(database->identifierCount());
    // Damage found after the filter answered may have ended the identifiers before some it found.
    return static_cast<ccIndex>(std::lower_bound(shown->begin(), shown->end(), database->identifierCount()) -
                                shown->begin());
}

std::uint32_t IdentifierListModel::identifierAt(ccIndex item) const {
    return shown ? (*shown)[static_cast<std::size_t>(item)] : static_cast<std::uint32_t>(item);
}

std::string IdentifierListModel::itemText(ccIndex item, int maxLen) const {
    if (item < 0 || item >= itemCount() || maxLen <= 0) return {};
    return identifierText(*database->entry(identifierAt(item)), withCounts, static_cast<std::size_t>(maxLen));
}

std::optional<ccIndex> IdentifierListModel::rowOf(std::uint32_t identifier) const {
    if (!database || identifier >= database->identifierCount()) return std::nullopt;
    if (!shown) return static_cast<ccIndex>(identifier);
    const auto at = std::lower_bound(shown->begin(), shown->end(), identifier);
    if (at == shown->end() || *at != identifier) return std::nullopt;
    return static_cast<ccIndex>(at - shown->begin());
}

ccIndex IdentifierListModel::firstNotLess(std::string_view text) const {
    std::uint32_t index = 0;
    if (database) database->search(text, index);
    if (!shown) return static_cast<ccIndex>(index);
    // The shown positions ascend as the names do, so the first shown at or after the database's answer is
    // the first shown name not less than the text.
    return static_cast<ccIndex>(std::lower_bound(shown->begin(), shown->end(), index) - shown->begin());
}

IdentifierListBox::IdentifierListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar,
                                     BrowserWindow& aWindow)
    : TSortedListBox(bounds, numCols, vScrollBar), window(aWindow), area(bounds) {}

IdentifierListBox::~IdentifierListBox() = default;

void IdentifierListBox::newList(XrefDatabase* aDatabase) {
    database = aDatabase;
    identifiers.database = aDatabase;
    identifiers.withCounts = window.host.diagnosticMode();
    // Positions into the old database name other identifiers now.
    identifiers.shown = nullptr;
    names.reset();
    focusAtOpen.reset();
    if (database && filterOn() && !filterLine->text().empty()) {
        filterChanged(filterLine->text());
    } else {
        showRows(std::nullopt);
    }
}

void IdentifierListBox::showRows(std::optional<std::uint32_t> identifier) {
    searchPos = -1;
    TSortedListBox::newList(database ? &identifiers : nullptr);
    if (range == 0) window.referencePane->newList(nullptr);
    const std::optional<ccIndex> row = identifier ? identifiers.rowOf(*identifier) : std::nullopt;
    if (row && *row != focused) {
        focusItem(*row);
        drawView();
    }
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
    const bool exists = item >= 0 && item < identifiers.itemCount();
    window.referencePane->newList(exists ? &database->entry(identifiers.identifierAt(item))->occurrences
                                         : nullptr);
}

std::optional<std::uint32_t> IdentifierListBox::focusedIdentifier() const {
    if (focused < 0 || focused >= identifiers.itemCount()) return std::nullopt;
    return identifiers.identifierAt(focused);
}

void IdentifierListBox::focusIdentifier(std::uint32_t index) {
    if (!identifiers.rowOf(index)) clearFilter();
    if (const std::optional<ccIndex> row = identifiers.rowOf(index)) focusItem(*row);
}

std::string IdentifierListBox::identifierRow(std::uint32_t index, int maxLen) const {
    if (!database || index >= database->identifierCount() || maxLen <= 0) return {};
    return identifierText(*database->entry(index), identifiers.withCounts, static_cast<std::size_t>(maxLen));
}

bool IdentifierListBox::findIdentifier(std::string_view word) {
    if (!database) return false;
    std::uint32_t index = 0;
    if (!database->search(word, index)) return false;
    focusIdentifier(index);
    return true;
}

bool IdentifierListBox::filterOn() const {
    return filterLine != nullptr && filterLine->getState(sfVisible);
}

std::uint32_t IdentifierListBox::matchCount() const {
    return static_cast<std::uint32_t>(identifiers.itemCount());
}

void IdentifierListBox::openFilter() {
    if (!database) return;
    if (!filterLine) {
        filterLine = new NameFilterLine(TRect(0, 0, size.x, 1), *this);
        // Just after this pane in the Tab order.
        owner->insertBefore(filterLine, this);
    }
    focusAtOpen = focusedIdentifier();
    // The names are folded once, before the first keystroke needs them.
    if (!names) names = std::make_unique<NameFilter>(*database);
    if (!filterOn()) {
        filterLine->setText("");
        showFilterLine(true);
    }
    filterLine->options |= ofSelectable;
    filterLine->select();
}

void IdentifierListBox::filterChanged(std::string_view text) {
    if (!database) return;
    if (text.empty()) {
        // No text, no filter: the whole list, on the name the focus had when the line opened.
        identifiers.shown = nullptr;
        showRows(focusAtOpen);
    } else {
        if (!names) names = std::make_unique<NameFilter>(*database);
        identifiers.shown = &names->find(NamePattern(text));
        showRows(std::nullopt);
    }
    if (filterLine) showMatchCount();
}

void IdentifierListBox::keepFilter() {
    select();
}

void IdentifierListBox::cancelFilter() {
    filterLine->setText("");
    filterChanged("");
    select();
}

void IdentifierListBox::filterLineLeft() {
    if (filterLine->text().empty()) showFilterLine(false);
}

void IdentifierListBox::clearFilter() {
    if (!filterOn()) return;
    const std::optional<std::uint32_t> kept = focusedIdentifier();
    filterLine->setText("");
    showFilterLine(false);
    identifiers.shown = nullptr;
    showRows(kept);
}

void IdentifierListBox::changeBounds(const TRect& bounds) {
    area = bounds;
    TRect rows = bounds;
    if (filterOn()) {
        rows.b.y -= 1;
        filterLine->changeBounds(TRect(rows.a.x, rows.b.y, rows.b.x, bounds.b.y));
        showMatchCount();
    }
    TSortedListBox::changeBounds(rows);
    // The focused row may have stood in a row that went.
    if (focused < range) TSortedListBox::focusItem(focused);
}

void IdentifierListBox::calcBounds(TRect& bounds, TPoint delta) {
    // The grow mode moves the whole area, the filter's row included.
    TSortedListBox::calcBounds(bounds, delta);
    bounds.b.y += area.b.y - getBounds().b.y;
}

void IdentifierListBox::showFilterLine(bool show) {
    if (show == filterOn()) return;
    if (show) {
        filterLine->changeBounds(TRect(area.a.x, area.b.y - 1, area.b.x, area.b.y));
        filterLine->show();
    } else {
        filterLine->hide();
    }
    changeBounds(area);
}

void IdentifierListBox::showMatchCount() {
    filterLine->setNote(matchNote(matchCount(), filterLine->size.x));
}

void IdentifierListBox::handleEvent(TEvent& event) {
    // The history takes the position as it stands before the list reacts to the key or the press.
    if (isKey(event, kbEnter) || isRightPress(event)) window.addToHistory();
    if (isKey(event, kbAltD) && database) window.host.showTopLineText(std::to_string(database->identifierCount()));
    // No name holds a "/", so the typed search never took one.
    if (event.what == evKeyDown && event.keyDown.charScan.charCode == '/') {
        openFilter();
        clearEvent(event);
        return;
    }
    if (isKey(event, kbEsc) && filterOn()) {
        clearFilter();
        clearEvent(event);
        return;
    }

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
