// TSortedListBox: the typed search.
#include "tv/sortedlistbox.h"

#include <cctype>
#include <climits>

namespace {

// True when text begins with prefix, ASCII letters compared without regard to case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // A shorter text cannot start with the prefix. The unsigned char casts keep tolower's argument
    // in its defined range.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

} // namespace

TSortedListBox::TSortedListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar)
    : TListBox(bounds, aNumCols, aScrollBar) {
    showCursor();
    setCursor(1, 0);
}

void TSortedListBox::newList(TSortedListModel* aList) {
    sorted = aList;
    TListBox::newList(aList);
}

void TSortedListBox::newList(TListModel* aList) {
    // Clearing sorted makes findFirstNotLess answer range, which typedSearch rejects, so no typed
    // key moves the focus.
    sorted = nullptr;
    TListBox::newList(aList);
}

ccIndex TSortedListBox::findFirstNotLess(const std::string& text) const {
    return sorted ? sorted->firstNotLess(text) : range;
}

void TSortedListBox::draw() {
    TListBox::draw();
    // The cursor stands after the characters matched so far.
    const ccIndex shown = focused - topItem;
    // Columns are size.x / numCols + 1 cells wide and size.y rows high. The +2 skips the row's
    // leading cell and the last matched character. Size.x 39, two columns, size.y 10, shown 12 and
    // searchPos 3 give column 20 + 3 + 2 = 25, row 2.
    if (searchPos >= 0 && range > 0 && shown >= 0 && getState(sfSelected | sfActive))
        setCursor(static_cast<int>(shown / size.y) * (size.x / numCols + 1) + searchPos + 2,
                  static_cast<int>(shown % size.y));
}

void TSortedListBox::handleEvent(TEvent& event) {
    const ccIndex oldFocused = focused;
    TListBox::handleEvent(event);
    // The focus is compared with its value from before the list's own handling. The focusItem that
    // typedSearch makes afterwards therefore does not end the search it belongs to.
    if (focused != oldFocused) searchPos = -1;
    if (event.what == evKeyDown && event.keyDown.charScan.charCode != 0) typedSearch(event);
}

void TSortedListBox::typedSearch(TEvent& event) {
    const uint8_t typed = event.keyDown.charScan.charCode;
    std::string text = focused < range ? getText(focused, INT_MAX) : std::string();
    const int oldPos = searchPos;
    if (event.keyDown.keyCode == kbBack) {
        if (searchPos == -1) return;
        --searchPos;
        // Keeps the first searchPos + 1 characters. From searchPos 0 the text becomes empty, and
        // every row starts with that.
        text.resize(static_cast<size_t>(searchPos + 1));
    } else if (typed == '.') {
        // Only the search position moves, to the row's first dot; the focus stays.
        const auto dot = text.find('.');
        searchPos = dot == std::string::npos ? -1 : static_cast<int>(dot);
        if (searchPos != oldPos) {
            drawView();
            clearEvent(event);
        }
        return;
    } else {
        ++searchPos;
        // With the focused row "Apple" and searchPos 0, typing 'r' gives searchPos 1 and the text
        // "Ar".
        text.resize(static_cast<size_t>(searchPos));
        text.push_back(static_cast<char>(typed));
    }
    const ccIndex found = findFirstNotLess(text);
    if (found >= 0 && found < range && startsWithIgnoringCase(getText(found, INT_MAX), text)) {
        if (found != focused) focusItem(found);
        drawView();
    } else {
        searchPos = oldPos;
    }
    if (searchPos != oldPos || std::isalpha(typed)) clearEvent(event);
}
