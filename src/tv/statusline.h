// The status line: key and mouse bindings to commands, chosen by help context, with an optional hint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/view.h"

// One binding: its text (the part between '~' highlighted; empty text binds the key without showing it).
class TStatusItem {
public:
    TStatusItem(std::string_view aText, uint16_t aKeyCode, uint16_t aCommand, TStatusItem* aNext = nullptr)
        : next(aNext), text(aText), keyCode(aKeyCode), command(aCommand) {}

    TStatusItem* next;
    std::string text;
    uint16_t keyCode;
    uint16_t command;
};

// The items shown while the help context lies in min..max. Owns its items.
class TStatusDef {
public:
    TStatusDef(uint16_t aMin, uint16_t aMax, TStatusItem* someItems = nullptr, TStatusDef* aNext = nullptr)
        : next(aNext), min(aMin), max(aMax), items(someItems) {}
    ~TStatusDef();
    TStatusDef(const TStatusDef&) = delete;
    TStatusDef& operator=(const TStatusDef&) = delete;

    TStatusDef* next;
    uint16_t min;
    uint16_t max;
    TStatusItem* items;
};

// Items go to the last definition of the chain.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2);
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2);

class TStatusLine : public TView {
public:
    TStatusLine(const TRect& bounds, TStatusDef& aDefs);
    ~TStatusLine() override;

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Text shown after the items for a help context; none by default.
    virtual std::string hint(uint16_t aHelpCtx);
    // Follows the help context of the view that has the focus.
    void update();
    // The column after the last item shown: what the line needs to show every item.
    int itemsEnd() const;

    TStatusItem* items = nullptr;
    TStatusDef* defs;

private:
    void findItems();
    void drawSelect(TStatusItem* selected);
    TStatusItem* itemMouseIsIn(TPoint mouse) const;
};
