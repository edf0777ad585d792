// What a list box shows: a number of items and the text of each, kept by whoever owns the items.
#pragma once

#include <string>
#include <string_view>

#include "tv/collections.h"

class TListModel {
public:
    virtual ~TListModel() = default;
    virtual ccIndex itemCount() const = 0;
    // The text of an item below itemCount(); at most maxLen characters are shown, so a longer text may be
    // cut there (or given whole: the viewer cuts by screen cells).
    virtual std::string itemText(ccIndex item, int maxLen) const = 0;
    // Whether an item below itemCount() is drawn apart from the others (see TListViewer::isEmphasised).
    virtual bool itemEmphasised(ccIndex) const { return false; }
};

// Items in ascending order of a key that typed text can be compared with, as the typed search needs.
class TSortedListModel : public TListModel {
public:
    // The first item whose key is not less than `text`'s, or itemCount() when there is none.
    virtual ccIndex firstNotLess(std::string_view text) const = 0;
};

// The NUL-terminated strings of a collection the model does not own.
class TStringListModel : public TListModel {
public:
    explicit TStringListModel(const TCollection* strings = nullptr) : strings(strings) {}
    ccIndex itemCount() const override;
    std::string itemText(ccIndex item, int maxLen) const override;

    const TCollection* strings;
};

// The strings of a sorted string collection the model does not own.
class TSortedStringListModel : public TSortedListModel {
public:
    explicit TSortedStringListModel(const TStringCollection* strings = nullptr) : strings(strings) {}
    ccIndex itemCount() const override;
    std::string itemText(ccIndex item, int maxLen) const override;
    ccIndex firstNotLess(std::string_view text) const override;

    const TStringCollection* strings;
};
